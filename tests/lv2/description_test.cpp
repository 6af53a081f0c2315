// Kelto.lv2 as a host's scan finds it: the plug-in, its ports and symbols, defaults, scale points and presets.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>
#include <string>

#include "params/ParamDisplay.h"
#include "params/ParamTable.h"
#include "params/ProgramBank.h"
#include "params/Stepping.h"
#include "tests/lv2/Lv2Host.h"

namespace {

using lv2_test::Node;
using lv2_test::World;

// Sessions store these symbols: they are written out here, not derived, so a change shows.
const char* const kSymbols[kNumPorts] = {
    "in_l",     "in_r",     "out_l",    "out_r",    "freq",     "mix",      "notches",  "feedback",
    "lfo1rate", "lfo1amnt", "lfo1wave", "lfo1bank", "lfo1phse", "lfo1sync", "lfo2rate", "lfo2amnt",
    "lfo2wave", "lfo2bank", "lfo2phse", "lfo2sync", "range",    "r_invert", "l_r_lock", "d_time_l",
    "d_time_r", "d_mix",    "d_xfade",  "control",  "notify",   "time",
};

// A port carries its direction and its kind as separate classes, so each is asked for on its own:
// in_l answers yes to both InputPort and AudioPort.
bool isA(const LilvPort* port, const char* classUri) {
    Node cls(World::get().uri(classUri));
    return lilv_port_is_a(World::get().plugin, port, cls.get());
}

// Floats compared as bit patterns, which is stricter than ==: 0.0f and -0.0f are equal as floats
// but differ here, and a value one rounding step off fails instead of passing within a tolerance.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

TEST(Description, TheScanFindsThePluginInItsBundleWithItsBinary) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    EXPECT_EQ(lilv_plugins_size(lilv_world_get_all_plugins(w.world)), 1u) << "only the bundle is on LV2_PATH";
    // lilv hands out the name as a new node the caller owns, hence the Node; the library and
    // bundle URIs below belong to the plug-in and must not be freed.
    Node name(lilv_plugin_get_name(w.plugin));
    EXPECT_STREQ(lilv_node_as_string(name.get()), "Kelto");
    const std::string binary = lilv_node_as_uri(lilv_plugin_get_library_uri(w.plugin));
    // The slash stays in the compared text, so the whole file name has to match and not just its
    // ending.
    EXPECT_EQ(binary.substr(binary.rfind('/')), "/Kelto_dsp.so");
    const std::string bundle = lilv_node_as_uri(lilv_plugin_get_bundle_uri(w.plugin));
    // "Kelto.lv2/" is 10 characters with the slash that ends a bundle URI; another bundle name
    // needs another count here.
    EXPECT_EQ(bundle.substr(bundle.size() - 10), "Kelto.lv2/");
    EXPECT_TRUE(lilv_plugin_verify(w.plugin));

    // Nothing is required, so batch renderers that offer no features load it too.
    LilvNodes* required = lilv_plugin_get_required_features(w.plugin);
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    // Both feature lists are new collections that the caller frees; the nodes inside go with them,
    // so a URI has to be read before its list is freed.
    lilv_nodes_free(required);
    LilvNodes* optional = lilv_plugin_get_optional_features(w.plugin);
    bool mapOffered = false;
    LILV_FOREACH (nodes, i, optional)
        mapOffered |= std::string(lilv_node_as_uri(lilv_nodes_get(optional, i))) == LV2_URID__map;
    EXPECT_TRUE(mapOffered);
    lilv_nodes_free(optional);
}

TEST(Description, PortsComeInTheirOrderWithStableSymbolsAndKinds) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    // The count is asserted before the loop because i also indexes kSymbols, which has kNumPorts
    // entries.
    ASSERT_EQ(lilv_plugin_get_num_ports(w.plugin), static_cast<uint32_t>(kNumPorts));
    for (uint32_t i = 0; i < kNumPorts; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, i);
        ASSERT_NE(port, nullptr) << i;
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(w.plugin, port)), kSymbols[i]) << i;
        // What remains as outputs is the audio pair after the inputs, then notify, which sits
        // between the two atom inputs control and time. A port added elsewhere needs its place in
        // this expression.
        const bool input = i <= kPortInputRight || (i >= kPortFirstParameter && i <= kPortControl) || i == kPortTime;
        EXPECT_EQ(isA(port, LV2_CORE__InputPort), input) << i;
        // Both directions are checked against the same flag, so a port declared as both or as
        // neither fails.
        EXPECT_EQ(isA(port, LV2_CORE__OutputPort), !input) << i;
        const bool audio = i < kPortFirstParameter;
        // The kinds follow from position alone: audio below kPortFirstParameter, atoms from
        // kPortControl on, and control ports in between.
        const bool atom = i >= kPortControl;
        EXPECT_EQ(isA(port, LV2_CORE__AudioPort), audio) << i;
        EXPECT_EQ(isA(port, LV2_ATOM__AtomPort), atom) << i;
        EXPECT_EQ(isA(port, LV2_CORE__ControlPort), !audio && !atom) << i;
    }
    // The control input takes MIDI and the time position, and is the host's control port.
    const LilvPort* control = lilv_plugin_get_port_by_index(w.plugin, kPortControl);
    Node midi(w.uri(LV2_MIDI__MidiEvent)), position(w.uri(LV2_TIME__Position));
    EXPECT_TRUE(lilv_port_supports_event(w.plugin, control, midi.get()));
    EXPECT_TRUE(lilv_port_supports_event(w.plugin, control, position.get()));
    Node controlDesignation(w.uri(LV2_CORE__control)), inputClass(w.uri(LV2_CORE__InputPort));
    // The lookup searches the input ports for the designation and returns the plug-in's own
    // LilvPort, so equal pointers mean the same port that index kPortControl gives.
    EXPECT_EQ(lilv_plugin_get_port_by_designation(w.plugin, inputClass.get(), controlDesignation.get()), control);
    // The time input takes the position and no MIDI: Ardour feeds such a port on an audio track,
    // where the MIDI input gets nothing. It is no control port, so UI messages keep their input.
    const LilvPort* time = lilv_plugin_get_port_by_index(w.plugin, kPortTime);
    EXPECT_TRUE(lilv_port_supports_event(w.plugin, time, position.get()));
    EXPECT_FALSE(lilv_port_supports_event(w.plugin, time, midi.get()));
    // With this property a host may leave the port unconnected, as one without atom support does.
    Node optional(w.uri(LV2_CORE__connectionOptional));
    for (uint32_t port : {kPortControl, kPortNotify, kPortTime})
        EXPECT_TRUE(lilv_port_has_property(w.plugin, lilv_plugin_get_port_by_index(w.plugin, port), optional.get()))
            << kSymbols[port];
}

TEST(Description, ControlPortsCarryTheNormalisedValueWithTheFreshRecordAsDefault) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    for (int32_t k = 0; k < kNumParams; ++k) {
        const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, parameterPort(k));
        Node name(lilv_port_get_name(w.plugin, port));
        EXPECT_STREQ(lilv_node_as_string(name.get()), paramTable[k].name);
        // lilv_port_get_range fills these with new nodes that are freed below. One the description
        // lacks stays null, so all three are tested before they are read.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(w.plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max) << k;
        // The default stands in the description as decimal text, so this also fails when it was
        // written with too few digits to read back as the same float.
        EXPECT_EQ(bits(lilv_node_as_float(def)), bits(paramTable[k].initial)) << paramTable[k].name;
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
}

// Every value a scale point gives steps to its own step, and the label is the host's text for it.
TEST(Description, SteppedParametersHaveAScalePointPerStepLabelledWithItsValueText) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    Node enumeration(w.uri(LV2_CORE__enumeration));
    int32_t withPoints = 0;
    for (int32_t k = 0; k < kNumParams; ++k) {
        const ParamRow& row = paramTable[k];
        const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, parameterPort(k));
        LilvScalePoints* points = lilv_port_get_scale_points(w.plugin, port);
        // The enumeration property tells a host that the scale points are the only values worth
        // setting. A syncedSteps row has points too but must not carry the property, so the values
        // between its points stay within reach.
        const bool stepped = row.stepping == Stepping::stepped || row.stepping == Stepping::bank;
        const bool marked = stepped || row.stepping == Stepping::syncedSteps;
        EXPECT_EQ(lilv_port_has_property(w.plugin, port, enumeration.get()), stepped) << row.name;
        // Null and an empty collection both count as having no points.
        if (!marked) {
            EXPECT_TRUE(!points || lilv_scale_points_size(points) == 0) << row.name;
            lilv_scale_points_free(points);
            continue;
        }
        // Counted so that a row whose stepping kind changes in the table, and which would then
        // take the branch above, still shows in the total at the end.
        ++withPoints;
        ASSERT_NE(points, nullptr) << row.name;
        EXPECT_EQ(lilv_scale_points_size(points), static_cast<unsigned>(row.steps)) << row.name;
        // With as many points as steps, this set proves that each step is hit once: for 3 steps
        // the points must give {0, 1, 2}, while a doubled step such as 0, 0, 2 leaves a size of 2.
        std::set<int32_t> steps;
        LILV_FOREACH (scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            const float value = lilv_node_as_float(lilv_scale_point_get_value(point));
            const std::string label = lilv_node_as_string(lilv_scale_point_get_label(point));
            const int32_t step = stepIndex(value, row.steps);
            steps.insert(step);
            // The text the host shows for the value, with what the text depends on: the sync switch
            // on for a rate, the first bank for a wave (whose label names all three banks' shapes).
            ParamState state;
            if (row.shows == Shows::rate) state.paramValues[row.partner].store(1.0f);
            state.paramValues[k].store(value);
            char text[kParamDisplaySize] = {};
            formatParameterDisplay(state, k, text);
            // The cut is at the first " / " with its spaces: "SINE / RECT-1 / OCTAVE 1" gives
            // "SINE". The spaces matter, since a shape's own name can hold a slash, as 1/F does.
            if (row.shows == Shows::wave)
                EXPECT_EQ(label.substr(0, label.find(" / ")), text) << row.name << " " << value;
            else
                EXPECT_EQ(label, text) << row.name << " " << value;
        }
        EXPECT_EQ(steps.size(), static_cast<size_t>(row.steps)) << row.name << ": every step once";
        EXPECT_EQ(*steps.begin(), 0);
        EXPECT_EQ(*steps.rbegin(), row.steps - 1);
        lilv_scale_points_free(points);
    }
    // The sum is 1 + 2 x 4 + 1 + 1 + 1 + 2 = 14.
    EXPECT_EQ(withPoints, 14) << "notches, 2 x (rate, wave, bank, sync), range, invert, lock, 2 x delay time";
}

// Named labels as users see them in a generic control; the wave names each bank's shape.
TEST(Description, ScalePointLabelsNameShapesStepsAndSwitches) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    struct Expected {
        int32_t index;
        float value;
        const char* label;
    };
    // The labels are spelled out here, where the test above takes its texts from
    // formatParameterDisplay; a change made to formatter and description alike passes there and
    // fails here.
    const Expected cases[] = {
        {kLfo1Wave, 0.0f, "SINE / RECT-1 / OCTAVE 1"},
        {kLfo2Wave, 1.0f, "ENV / 1/F / DRONE 4"},
        {kLfo1Rate, 0.0f, "128"},
        {kLfo2Rate, 1.0f, "1/64"},
        {kDelayTimeL, 1.0f, "4"},
        {kNotches, 0.0f, "OFF"},
        {kNotches, 1.0f, "32"},
        {kLfo1Sync, 1.0f, "ON"},
        {kRange, 1.0f, "LOW"},
        {kRInvert, 1.0f, "OPPOSITE"},
        {kRInvert, 0.0f, "EQUAL"},
        {kLfo1Bank, 0.5f, "2"},
    };
    for (const Expected& c : cases) {
        const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, parameterPort(c.index));
        LilvScalePoints* points = lilv_port_get_scale_points(w.plugin, port);
        std::string found;
        LILV_FOREACH (scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            // Exact comparison works because 0, 0.5 and 1 have exact float forms. Without a
            // matching point, found stays empty and the check below fails.
            if (lilv_node_as_float(lilv_scale_point_get_value(point)) == c.value)
                found = lilv_node_as_string(lilv_scale_point_get_label(point));
        }
        // Freeing the points is fine at this stage, as found holds its own copy of the label.
        lilv_scale_points_free(points);
        EXPECT_EQ(found, c.label) << paramTable[c.index].name << " at " << c.value;
    }
}

// The 32 presets: named as the programs, each value the factory bank's float, bit for bit.
TEST(Description, ThePresetsAreTheFactoryBankBitForBit) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    Node presetClass(w.uri(LV2_PRESETS__Preset));
    // These are the resources of class Preset that say they apply to this plug-in.
    LilvNodes* presets = lilv_plugin_get_related(w.plugin, presetClass.get());
    ASSERT_EQ(lilv_nodes_size(presets), static_cast<unsigned>(kNumPrograms));
    std::map<std::string, int> byName;
    // Programs are found again by name, so names must be unique: two alike would share one entry,
    // and seen would end up short of kNumPrograms.
    for (int p = 0; p < kNumPrograms; ++p) byName[factoryBank[p].name] = p;
    std::set<int> seen;
    Node label(w.uri(LILV_NS_RDFS "label"));
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // The scan reads the bundle's manifest; a preset's own file is read when it is loaded
        // here, so this comes before its label is asked for.
        lilv_world_load_resource(w.world, preset);
        LilvNode* name = lilv_world_get(w.world, preset, label.get(), nullptr);
        ASSERT_NE(name, nullptr);
        const auto it = byName.find(lilv_node_as_string(name));
        // The iterator points into byName and not at the node, so it stays valid after this.
        lilv_node_free(name);
        ASSERT_NE(it, byName.end()) << lilv_node_as_uri(preset);
        const int program = it->second;
        seen.insert(program);
        EXPECT_EQ(lilv_node_as_uri(preset), lv2_test::presetUri(program));

        lv2_test::Instance fx;
        ASSERT_TRUE(fx.ok());
        // -1 lies outside the ports' range of 0 to 1, so a parameter the preset leaves out keeps
        // it and fails the comparison below.
        for (int32_t k = 0; k < kNumParams; ++k) fx.control(k) = -1.0f;
        fx.applyPreset(lilv_node_as_uri(preset));
        for (int32_t k = 0; k < kNumParams; ++k)
            EXPECT_EQ(bits(fx.control(k)), bits(factoryBank[program].values[k]))
                << factoryBank[program].name << " " << paramTable[k].name;
    }
    // Together with the count asserted at the start, this means each program has exactly one
    // preset.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kNumPrograms));
    lilv_nodes_free(presets);
}

}  // namespace
