// Parameter information and texts: the host's records from the tables, value texts equal to the
// VST2 module's display, texts read back, and plain values of stepped parameters.
#include <gtest/gtest.h>

#include "params/ParamMetadata.h"
#include "params/ParamTable.h"
#include "tests/vst3/RenderCompare.h"

using namespace vst3test;

namespace {

TEST(Vst3Parameters, RecordsComeFromTheTables) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    v3::IEditController* c = instance->controller();
    // The index order is fixed: 0 to 22 from the table, 23 the program, 24 bypass, and 25 to 152
    // the 128 controllers, 153 in all.
    ASSERT_EQ(c->getParameterCount(), 23 + 2 + 128);
    for (v3::int32 i = 0; i < c->getParameterCount(); ++i) {
        // A fresh record each time, so a field left unwritten cannot pass on the previous
        // parameter's content.
        v3::ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), v3::kResultOk);
        using F = v3::ParameterInfo;
        if (i < 23) {
            EXPECT_EQ(info.id, static_cast<v3::ParamID>(i));
            EXPECT_EQ(vst3host::narrow(info.title), paramLongName(i));
            EXPECT_EQ(vst3host::narrow(info.shortTitle), paramTable[i].name);
            EXPECT_EQ(vst3host::narrow(info.units), paramUnit(i));
            EXPECT_EQ(info.stepCount, paramStepCount(i));
            // The table holds a float, and widening it to double is exact, so equality without a
            // tolerance is right.
            EXPECT_EQ(info.defaultNormalizedValue, static_cast<double>(paramTable[i].initial));
            // Flags are compared whole, so an additional flag fails as surely as a missing one. A
            // step count of 0 means continuous, and such a parameter is not a list.
            EXPECT_EQ(info.flags, F::kCanAutomate | (paramStepCount(i) > 0 ? F::kIsList : 0)) << i;
        } else if (i == 23) {
            EXPECT_EQ(info.id, kProgramId);
            // Steps count the intervals between values, so 32 programs have 31 steps, as on and
            // off have 1.
            EXPECT_EQ(info.stepCount, 31);
            EXPECT_EQ(info.flags, F::kCanAutomate | F::kIsList | F::kIsProgramChange);
        } else if (i == 24) {
            EXPECT_EQ(info.id, kBypassId);
            EXPECT_EQ(info.stepCount, 1);
            EXPECT_EQ(info.flags, F::kCanAutomate | F::kIsList | F::kIsBypass);
        } else {
            // Index 25 maps to controller 0 and index 152 to controller 127. Hidden is their sole
            // flag, so a host is not offered them for automation.
            EXPECT_EQ(info.id, kControllerBase + static_cast<v3::ParamID>(i - 25));
            EXPECT_EQ(info.flags, F::kIsHidden);
        }
        EXPECT_EQ(info.unitId, v3::kRootUnitId);
    }
    v3::ParameterInfo info{};
    // The two indices just outside the range, one at either end, must be refused.
    EXPECT_NE(c->getParameterInfo(-1, info), v3::kResultOk);
    EXPECT_NE(c->getParameterInfo(c->getParameterCount(), info), v3::kResultOk);
}

// Each table parameter's text of a value equals the VST2 module's display with that value set.
TEST(Vst3Parameters, ValueTextsAreTheVst2Modules) {
    auto instance = newInstance();
    auto fx = testing_support::newInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(fx, nullptr);
    // Both ends, round values and near neighbours such as 0.5 and 0.5001, where a difference in
    // rounding between the two modules would show.
    const double values[] = {0.0, 0.013, 0.25, 0.4, 0.5, 0.5001, 0.77, 0.999, 1.0};
    for (VstInt32 p = 0; p < 23; ++p) {
        for (double v : values) {
            // The VST2 interface takes floats, so its side gets the value narrowed while valueText
            // gets the double. The texts must agree all the same.
            fx->setParameter(p, static_cast<float>(v));
            EXPECT_EQ(instance->valueText(static_cast<v3::ParamID>(p), v), fx->parameterDisplay(p)) << p << " " << v;
            // Goes back to the table's initial value, so that no display read later can depend on
            // the last value tried here.
            fx->setParameter(p, paramTable[p].initial);
        }
    }
}

// A text given back reads as a value whose text is the same.
TEST(Vst3Parameters, TextsReadBack) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    std::vector<v3::ParamID> ids;
    for (v3::ParamID id = 0; id < 25; ++id) ids.push_back(id);
    ids.push_back(kControllerBase + 7);
    for (v3::ParamID id : ids) {
        for (double v : {0.0, 0.2, 0.5, 0.8, 1.0}) {
            const std::string text = instance->valueText(id, v);
            // Starts outside 0 to 1, so a successful return that wrote nothing does not look like
            // a plausible value.
            double back = -1.0;
            ASSERT_TRUE(instance->textValue(id, text, back)) << id << " '" << text << "'";
            // Texts are compared and not values, because a text can stand for a range of values:
            // 0.2 on the program parameter is 0.2 * 31 = 6.2 steps, between two programs, and
            // cannot come back as 0.2.
            EXPECT_EQ(instance->valueText(id, back), text) << id;
        }
    }
    double value = 0.5;
    EXPECT_FALSE(instance->textValue(0, "lots", value));
    EXPECT_FALSE(instance->textValue(kProgramId, "No Such Program", value));
    // Controller values run from 0 to 127, so 128 is the first number to refuse.
    EXPECT_FALSE(instance->textValue(kControllerBase, "128", value));
    // Three refused texts must leave the caller's value alone.
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(instance->valueText(kBypassId, 1.0), "ON");
    EXPECT_EQ(instance->valueText(kBypassId, 0.0), "OFF");
    EXPECT_EQ(instance->valueText(kControllerBase + 3, 64 / 127.0), "64");
    EXPECT_EQ(instance->valueText(999, 0.5), "<none>");
}

// The programs: names through IUnitInfo and the program parameter's texts, as the VST2 module
// names them.
TEST(Vst3Parameters, ProgramsAreTheVst2Modules) {
    auto instance = newInstance();
    auto fx = testing_support::newInstance();
    ASSERT_NE(instance, nullptr);
    auto units = v3::query<v3::IUnitInfo>(instance->controller());
    ASSERT_TRUE(units);
    ASSERT_EQ(units->getProgramListCount(), 1);
    v3::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), v3::kResultOk);
    EXPECT_EQ(list.programCount, 32);
    v3::UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), v3::kResultOk);
    // The root unit has to name the list's id, since that link is how a host connects the program
    // parameter to its names.
    EXPECT_EQ(unit.programListId, list.id);
    for (v3::int32 p = 0; p < 32; ++p) {
        const std::string name = fx->programNameIndexed(p);
        EXPECT_EQ(instance->programName(p), name) << p;
        EXPECT_EQ(instance->valueText(kProgramId, p / 31.0), name) << p;
    }
    v3::String128 text{};
    // Program 32 is one past the last, and list 1 does not exist beside the single list 0.
    EXPECT_NE(units->getProgramName(0, 32, text), v3::kResultOk);
    EXPECT_NE(units->getProgramName(1, 0, text), v3::kResultOk);
}

// A pair of equivalent values, checked in both directions.
struct PlainCase {
    v3::ParamID id;
    double normalized;
    double plain;
};

TEST(Vst3Parameters, SteppedParametersHavePlainSteps) {
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    // Parameter 2 has 32 steps, so 0.5 is step 16. Parameter 0 is continuous and its plain value
    // equals the normalized one, 0.3 for 0.3.
    const PlainCase cases[] = {
        {2, 0.5, 16}, {2, 1.0, 32}, {kProgramId, 5 / 31.0, 5}, {kProgramId, 1.0, 31}, {kBypassId, 1.0, 1},
        {0, 0.3, 0.3}, {9, 1.0, 1},
    };
    for (const PlainCase& c : cases) {
        EXPECT_EQ(instance->controller()->normalizedParamToPlain(c.id, c.normalized), c.plain) << c.id;
        // The way back divides by the step count, as in 5/31, so it gets a small tolerance where
        // the plain value must be exact.
        EXPECT_NEAR(instance->controller()->plainParamToNormalized(c.id, c.plain), c.normalized, 1e-12) << c.id;
    }
}

// Set while switched off, a value reaches the instance at once; a program is selected without
// the host being asked to restart (a deadlock in hosts that hold a lock around the set).
TEST(Vst3Parameters, SetWhileSwitchedOffWithoutRestart) {
    // start() is not called here, so the values have to take effect without any processing call to
    // carry them.
    auto instance = newInstance();
    ASSERT_NE(instance, nullptr);
    v3::IEditController* c = instance->controller();
    EXPECT_EQ(c->setParamNormalized(1, 0.25), v3::kResultOk);
    EXPECT_EQ(static_cast<float>(c->getParamNormalized(1)), 0.25f);
    EXPECT_EQ(c->setParamNormalized(kProgramId, 11 / 31.0), v3::kResultOk);
    EXPECT_NEAR(c->getParamNormalized(kProgramId), 11 / 31.0, 1e-12);
    auto fx = testing_support::newInstance();
    fx->setProgram(11);
    // Selecting the program must bring all 23 of its values, parameter 1 included, whose 0.25 was
    // set before the change. A VST2 instance on program 11 supplies the expected ones.
    for (VstInt32 p = 0; p < 23; ++p) EXPECT_EQ(static_cast<float>(c->getParamNormalized(p)), fx->getParameter(p)) << p;
    for (const auto& call : instance->handler().calls()) EXPECT_NE(call.kind, vst3host::ComponentHandler::Call::restart);
    // An id that belongs to no parameter is refused as an invalid argument.
    EXPECT_EQ(c->setParamNormalized(4711, 0.5), v3::kInvalidArgument);
}

}  // namespace
