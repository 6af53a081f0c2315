// The message reading that the LV2 plug-in and its UI share: numbers turned into floats, and the
// fields of one message.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "lv2/plugin/AtomReader.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Halfway between the largest float and 2^128: from here on round-to-nearest gives infinity.
constexpr double kHalfway = static_cast<double>(FLT_MAX) + 0x1p103;

struct FloatCase {
    const char* name;
    double in;
    float out;
};

const FloatCase kFloatCases[] = {
    {"half", 0.5, 0.5f},
    {"rounds_to_nearest", 0.1, 0.1f},
    {"largest", FLT_MAX, FLT_MAX},
    {"just_below_halfway", kHalfway - 0x1p75, FLT_MAX},
    {"halfway_ties_to_infinity", kHalfway, kInf},
    {"far_past", 1e300, kInf},
    {"negative_just_below_halfway", -(kHalfway - 0x1p75), -FLT_MAX},
    {"negative_far_past", -1e300, -kInf},
    {"infinite", std::numeric_limits<double>::infinity(), kInf},
    {"smallest_denormal_rounds_to_zero", 0x1p-160, 0.0f},
};

TEST(AtomNumbers, ToFloatRoundsAsTheProcessorDoes) {
    for (const FloatCase& c : kFloatCases) EXPECT_EQ(atoms::toFloat(c.in), c.out) << c.name;
    EXPECT_TRUE(std::isnan(atoms::toFloat(std::nan(""))));
}

// A small URID map of our own: each distinct URI gets the next number.
struct Map {
    const char* uris[32] = {};
    LV2_URID count = 0;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                         Map& m = *static_cast<Map*>(h);
                         for (LV2_URID i = 0; i < m.count; ++i)
                             if (std::string_view(m.uris[i]) == uri) return i + 1;
                         m.uris[m.count] = uri;
                         return ++m.count;
                     }};
    LV2_URID operator()(const char* uri) { return map.map(this, uri); }
};

TEST(AtomNumbers, MessageFieldsTakeAnyNumberTypeAndTheLastOfEachKey) {
    Map map;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map.map);
    alignas(8) uint8_t buffer[512];
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    const LV2_URID on = map("urn:test#on"), index = map("urn:test#index"), value = map("urn:test#value");
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, map("urn:test#Message"));
    lv2_atom_forge_key(&forge, index);
    lv2_atom_forge_int(&forge, 3);
    lv2_atom_forge_key(&forge, map("urn:test#other"));
    lv2_atom_forge_float(&forge, 9.0f);
    lv2_atom_forge_key(&forge, value);
    lv2_atom_forge_string(&forge, "0.25", 4);  // not a number: leaves the key absent
    lv2_atom_forge_key(&forge, index);
    lv2_atom_forge_long(&forge, 7);  // the last of a key counts
    lv2_atom_forge_key(&forge, on);
    lv2_atom_forge_bool(&forge, true);
    lv2_atom_forge_pop(&forge, &frame);

    const atoms::NumberTypes numbers{forge.Int, forge.Long, forge.Float, forge.Double, forge.Bool};
    atoms::ObjectReader object(reinterpret_cast<const LV2_Atom*>(buffer), forge.Object, map(LV2_ATOM__Blank));
    const atoms::MessageFields m = atoms::readMessageFields(object, {on, index, value}, numbers);
    EXPECT_TRUE(m.hasIndex);
    EXPECT_EQ(m.index, 7.0);
    EXPECT_FALSE(m.hasValue);
    EXPECT_TRUE(m.hasOn);
    EXPECT_EQ(m.on, 1.0);
}

}  // namespace
