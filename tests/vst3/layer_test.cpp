// Our interface layer on its own: identifier byte order, result codes, queryInterface's answer and
// the 16-bit text helpers.
#include <gtest/gtest.h>

#include <string>

#include "vst3/Controller.h"
#include "vst3/Object.h"
#include "vst3/View.h"

namespace {

TEST(Vst3Layer, IdentifiersLieInThePlatformsByteOrder) {
    const v3::Uid id = v3::Uid::make(0x01234567, 0x89ABCDEF, 0x02468ACE, 0x13579BDF);
#if defined(_WIN32)
    // The first word is stored lowest byte first. The second is stored as two 16-bit halves, each
    // lowest byte first, so 0x89ABCDEF becomes AB 89 EF CD. The last eight bytes keep their
    // written order.
    const uint8_t expected[16] = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                  0x02, 0x46, 0x8A, 0xCE, 0x13, 0x57, 0x9B, 0xDF};
#else
    // Here all four words are stored highest byte first, so memory reads like the printed
    // identifier.
    const uint8_t expected[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                  0x02, 0x46, 0x8A, 0xCE, 0x13, 0x57, 0x9B, 0xDF};
#endif
    for (int i = 0; i < 16; ++i) EXPECT_EQ(id.bytes[i], expected[i]) << "byte " << i;
    // FUnknown's identifier is COM's IUnknown on Windows: bytes C0 and 46 at 8 and 15 either way.
    EXPECT_EQ(v3::FUnknown::iid.bytes[8], 0xC0);
    EXPECT_EQ(v3::FUnknown::iid.bytes[15], 0x46);
}

TEST(Vst3Layer, ResultCodesAreThePlatformsOwn) {
#if defined(_WIN32)
    // Windows failure codes have the top bit set and are negative as signed 32-bit values; the
    // cast lets them be compared with their usual hex form.
    EXPECT_EQ(static_cast<uint32_t>(v3::kNoInterface), 0x80004002u);
    EXPECT_EQ(static_cast<uint32_t>(v3::kNotImplemented), 0x80004001u);
    EXPECT_EQ(static_cast<uint32_t>(v3::kInvalidArgument), 0x80070057u);
#else
    EXPECT_EQ(v3::kNoInterface, -1);
    EXPECT_EQ(v3::kInvalidArgument, 2);
    EXPECT_EQ(v3::kNotImplemented, 3);
#endif
    EXPECT_EQ(v3::kResultOk, 0);
    EXPECT_EQ(v3::kResultFalse, 1);
}

// Every interface identifier differs from every other (a copied line would repeat one).
TEST(Vst3Layer, InterfaceIdentifiersAreDistinct) {
    // An interface is only checked if it is listed here, so a new one needs its own entry.
    const v3::Uid* ids[] = {&v3::FUnknown::iid,         &v3::IBStream::iid,          &v3::IPluginFactory::iid,
                            &v3::IPluginFactory2::iid,  &v3::IPluginFactory3::iid,   &v3::IPluginBase::iid,
                            &v3::IHostApplication::iid, &v3::IComponent::iid,        &v3::IAudioProcessor::iid,
                            &v3::IParamValueQueue::iid, &v3::IParameterChanges::iid, &v3::IEventList::iid,
                            &v3::IComponentHandler::iid, &v3::IEditController::iid,  &v3::IUnitInfo::iid,
                            &v3::IMidiMapping::iid,     &v3::IAttributeList::iid,    &v3::IMessage::iid,
                            &v3::IConnectionPoint::iid, &v3::IPlugView::iid,         &v3::IPlugFrame::iid,
                            &v3::IPlugViewContentScaleSupport::iid, &v3::IEventHandler::iid,
                            &v3::ITimerHandler::iid,    &v3::IRunLoop::iid};
    const size_t n = sizeof(ids) / sizeof(ids[0]);
    // Starting j after i compares each pair once and no identifier with itself: 25 entries make
    // 300 pairs.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) EXPECT_FALSE(ids[i]->equals(ids[j]->bytes)) << i << " and " << j;
}

// A minimal object to try answerQuery and RefCount on, without a plug-in instance behind them.
class Probe final : public v3::IBStream {
public:
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override {
        // Pairs each offered identifier with the pointer to hand out for it; an identifier outside
        // this table is refused.
        return v3::answerQuery(iid, obj, {{v3::FUnknown::iid, this}, {v3::IBStream::iid, this}});
    }
    v3::uint32 KELTO_VST3_CALL addRef() override { return refs.add(); }
    // Only counts down and deletes nothing, because the test keeps its Probe on the stack.
    v3::uint32 KELTO_VST3_CALL release() override { return refs.drop(); }
    // The four stream calls exist only because the interface demands them; the test never calls
    // them.
    v3::tresult KELTO_VST3_CALL read(void*, v3::int32, v3::int32*) override { return v3::kResultFalse; }
    v3::tresult KELTO_VST3_CALL write(void*, v3::int32, v3::int32*) override { return v3::kResultFalse; }
    v3::tresult KELTO_VST3_CALL seek(v3::int64, v3::int32, v3::int64*) override { return v3::kResultFalse; }
    v3::tresult KELTO_VST3_CALL tell(v3::int64*) override { return v3::kResultFalse; }
    v3::RefCount refs;
};

TEST(Vst3Layer, QueryAnswersOfferedInterfacesOnlyAndCountsThem) {
    Probe probe;
    void* obj = &probe;
    EXPECT_EQ(probe.queryInterface(v3::IBStream::iid.data(), &obj), v3::kResultOk);
    EXPECT_EQ(obj, static_cast<v3::IBStream*>(&probe));
    // The count starts at one for the creator, and the successful query added one for the pointer
    // it gave out.
    EXPECT_EQ(probe.refs.value(), 2u);
    // obj still holds the pointer from the first query, so the null expected next shows that a
    // refusal clears it.
    EXPECT_EQ(probe.queryInterface(v3::IPlugView::iid.data(), &obj), v3::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // A refused query must not take a reference, since the caller has no pointer through which to
    // release it.
    EXPECT_EQ(probe.refs.value(), 2u);
    EXPECT_EQ(probe.queryInterface(nullptr, &obj), v3::kInvalidArgument);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(probe.queryInterface(v3::IBStream::iid.data(), nullptr), v3::kInvalidArgument);
}

struct TextCase {
    const char* text;
    // Counted in 16-bit units with the terminator included: a capacity of 4 leaves "Fre" of
    // "Frequency".
    size_t capacity;
    // Each byte outside ASCII comes back as its own question mark, so the two-byte last letter of
    // the fourth case gives two.
    const char* back;  // through 16 bits and back into 64 bytes
};

TEST(Vst3Layer, TextCrossesSixteenBitStringsCutAndTerminated) {
    const TextCase cases[] = {
        {"Kelto", 128, "Kelto"},
        {"", 128, ""},
        {"Frequency", 4, "Fre"},
        {"caf\xc3\xa9", 128, "caf??"},
    };
    for (const TextCase& c : cases) {
        v3::char16 wide[128];
        // Filled with a visible mark, so that a zero found later was written by the copy and not
        // left over in the array.
        for (auto& w : wide) w = u'#';
        v3::copyToString16(wide, c.capacity, c.text);
        char narrow[64];
        v3::copyFromString16(narrow, sizeof(narrow), wide);
        EXPECT_STREQ(narrow, c.back) << c.text;
        // The terminator must directly follow the last unit kept, at index 3 for "Fre", the last
        // place its capacity of 4 allows.
        EXPECT_EQ(wide[std::string(c.back).size()], 0) << "terminated: " << c.text;
    }
    // Reading back into a small buffer cuts and says so.
    v3::char16 wide[16];
    v3::copyToString16(wide, 16, "Feedback");
    char small[5];
    // Five bytes hold four characters and the terminator, so the text is cut, still terminated,
    // and the result is false.
    EXPECT_FALSE(v3::copyFromString16(small, sizeof(small), wide));
    EXPECT_STREQ(small, "Feed");
    char enough[16];
    // The eight characters and their terminator need 9 of the 16 bytes, so nothing is cut and the
    // result is true.
    EXPECT_TRUE(v3::copyFromString16(enough, sizeof(enough), wide));
}

}  // namespace
