// The factory presets and the fresh program record.
#include "params/ProgramBank.h"

#include <bit>
#include <cstring>

#include "params/ParamTable.h"

namespace {

// A stored value given by its bits: the presets' six-decimal values are exact only as these floats.
constexpr float bits(uint32_t pattern) { return std::bit_cast<float>(pattern); }

// Seven characters, so a fresh record's name field holds these and then 17 zero bytes. Every fresh
// record gets this same name, with no number added.
constexpr const char* kFreshName = "Program";

}  // namespace

// Rows and values are matched by position alone. Row p becomes program p in writeFactoryBank, and
// value i belongs to the parameter that paramTable[i] describes, so reordering the parameters
// means reordering every row. A row with too few values still compiles and ends in zeros, and a
// missing row would become a null name with all values zero; only too many are rejected. The table
// is const yet visible to other sources because the header declares it extern first.
const FactoryProgram factoryBank[kNumPrograms] = {
    {"Rodudi Rovar", {0.5f, 1.0f, 0.0f, 0.8f, 0.1f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.111f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2775f, 0.4725f, 1.0f, 0.75f}},
    {"Vanilla Shift Up", {0.6f, 1.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Vanilla Shift Down", {0.4f, 1.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Left Up, Right Down", {0.6f, 1.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Shift With Fdbk delays", {0.6f, 1.0f, 0.0f, 0.75f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.41f, 0.3125f, 1.0f, 0.0f}},
    {"32-Bar Sweep", {0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, bits(0x3E0AAAC1), 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Sample & Hold Shift", {0.5f, 1.0f, 0.0f, 0.0f, bits(0x3F22AAB0), 0.5f, bits(0x3EB55561), 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Circulation", {0.5f, 1.0f, 0.0f, bits(0x3EAAAA9F), 0.375f, 0.0f, bits(0x3E955561), 1.0f, 0.0f, 1.0f, bits(0x3ECAAA9F), 0.0f, 0.15625f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.15f, 0.1025f, 1.0f, 0.0f}},
    {"Atmos", {0.45f, 0.5f, 0.065f, 1.0f, 0.3f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, bits(0x3EA55561), 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0775f, 0.285f, 1.0f, 1.0f}},
    {"Arkham Asylum", {0.5f, 1.0f, 0.7275f, 1.0f, 0.40625f, 0.25f, bits(0x3EE55561), 0.5f, 0.0f, 1.0f, 0.4f, 0.25f, bits(0x3EE55561), 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.1f, 1.0f, 0.0f}},
    {"Barberpole Phaser-1", {0.6375f, 0.5f, 0.775f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Barberpole Phaser-2", {0.335f, 0.5f, 0.9f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Gamelanifier", {0.15f, 1.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Cascade", {0.3225f, 1.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.13f, 0.1425f, 1.0f, 0.0f}},
    {"Vapour Trail", {0.5f, 0.5f, 1.0f, 1.0f, 0.5625f, 0.5f, bits(0x3EB55561), 0.5f, 0.0f, 0.0f, bits(0x3EF55561), 0.5f, 0.34375f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
    {"To Infinity And Beyond!", {0.605f, 0.5f, 0.05f, 0.9f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Alternator", {0.5f, 1.0f, 0.0f, 0.0f, 0.4f, 0.3125f, bits(0x3E55553F), 0.5f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Springer", {0.5f, 1.0f, 0.0f, 0.0f, bits(0x3F22AAB0), 0.5f, bits(0x3DAAAA7E), 0.5f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Black Light", {0.4125f, 1.0f, 0.0f, 1.0f, 0.375f, 0.25f, bits(0x3F62AAB0), 0.0f, 0.0f, 1.0f, 0.4f, 0.25f, bits(0x3F6AAAB0), 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1525f, 0.16f, 1.0f, 0.0f}},
    {"Kelto Show", {0.5f, 1.0f, 0.33f, 0.0f, 0.4f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f, 0.4f, 0.5f, 0.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"C-quence", {0.5f, 1.0f, 0.0f, bits(0x3F3FC969), 0.4f, 0.0f, bits(0x3EA55561), 1.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.1925f, 0.3f, 1.0f, 1.0f}},
    {"Spaced Invaders", {0.5f, bits(0x3F580FAA), 0.0f, 0.4875f, bits(0x3F12AAB0), bits(0x3EFAAA9F), bits(0x3F4AAAB0), 0.0f, 0.0f, 1.0f, bits(0x3F31A35D), bits(0x3F4DA598), bits(0x3F07250B), 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.12f, bits(0x3DDA3D2E), 1.0f, 0.0f}},
    {"Subtle Stereo Motion", {0.675f, 1.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Flange + Phase = Flaze", {0.5f, 0.5f, 0.5f, 1.0f, 0.4f, 0.5f, bits(0x3EBAAA9F), 0.5f, 0.0f, 0.0f, 0.4f, 0.5f, bits(0x3EBAAA9F), 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
    {"Seascape", {0.5f, 1.0f, 0.0f, 1.0f, bits(0x3F22AAB0), 0.25f, bits(0x3EC55561), 0.5f, 0.0f, 1.0f, bits(0x3F2AAAB0), 0.25f, 0.375f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.51f, 0.2925f, 1.0f, 1.0f}},
    {"Random Warp", {bits(0x3EB45565), 0.8f, 0.0f, 0.5f, bits(0x3D90E12F), bits(0x3F2101E2), bits(0x3EC6659D), 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, bits(0x3F06846A), bits(0x3F136E93), 1.0f, 0.0f}},
    {"Background Detail", {0.17f, bits(0x3EAAAA9F), bits(0x3F0C111B), 0.285f, 0.5f, bits(0x3EA354C1), bits(0x3EABA14D), 0.0f, 0.0f, 1.0f, bits(0x3EE55561), bits(0x3E855561), 0.21875f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, bits(0x3F7D87F9), bits(0x3E4319C6), 0.0f, 1.0f}},
    {"Modem", {0.5f, 1.0f, 0.0f, 0.0f, 0.4f, bits(0x3EAAAA9F), bits(0x3EF441DD), 0.5f, 0.0f, 1.0f, 0.4f, bits(0x3EAAAA9F), bits(0x3EF441DD), 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, bits(0x3EA47FBB), 0.235f, 1.0f, 0.0f}},
    {"X-Feedback u, d, u, d...", {bits(0x3EAAAA9F), 1.0f, 0.0f, 0.7f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, bits(0x3EC5C769), 0.0675f, 1.0f, 1.0f}},
    {"Vibrato-1", {0.5f, 1.0f, 0.0f, 0.0f, 0.71875f, 0.125f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Vibrato-2", {0.5f, 1.0f, 0.0f, 0.0f, 0.6f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Vibrato-3", {0.5f, 1.0f, 0.0f, 1.0f, bits(0x3F355550), 0.11f, 0.0f, 0.0f, 0.0f, 0.0f, bits(0x3F4AAAB0), 0.11f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0425f, 0.04f, 1.0f, 1.0f}},
};

// Sets all the values and all the name bytes, so the record may be uninitialised on entry and
// nothing of an earlier program survives.
void makeFreshRecord(ProgramRecord& record) {
    // The same index i serves paramTable and values, which fixes the order of the stored values to
    // that of the parameter table.
    for (int32_t i = 0; i < kNumParams; ++i) record.values[i] = paramTable[i].initial;
    storeProgramName(record, kFreshName);
}

// The bank must have room for kNumPrograms records, since only a null pointer is checked. Each
// record is overwritten whole, values and name, so edits made to it are lost.
void writeFactoryBank(ProgramRecord* bank) {
    if (!bank) return;
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        // The size is that of the destination array, 23 floats or 92 bytes, and the preset's array
        // is declared with the same kNumParams. Copying bytes keeps the exact bit patterns that
        // bits() put in the table.
        std::memcpy(bank[p].values, factoryBank[p].values, sizeof bank[p].values);
        // "X-Feedback u, d, u, d..." has exactly 24 characters, so it fills the field and leaves
        // no terminator; "Cascade" takes 7 bytes and is followed by 17 zeros.
        storeProgramName(bank[p], factoryBank[p].name);
    }
}

// Clears the field first and then copies the text over it. Because of that order, text must not
// point into record.name: it would be wiped before it is read.
void storeProgramName(ProgramRecord& record, const char* text) {
    // The rest of the field is zeroed, so a shorter name is always terminated.
    std::memset(record.name, 0, kProgramNameSize);
    // Comes after the clearing, so a null text leaves an empty name and not the previous one.
    if (!text) return;
    // strnlen looks at no more than 24 bytes, which both cuts a longer text to the field and lets
    // text come from another full, unterminated 24-byte field.
    std::memcpy(record.name, text, strnlen(text, kProgramNameSize));
}

// The counterpart of storeProgramName, turning the fixed field into an ordinary C string. The
// caller must provide kProgramNameSize + 1 = 25 bytes, as no size is passed in to check against.
void copyProgramName(const ProgramRecord& record, char* text) {
    if (!text) return;
    // The bound matters for a full 24-character name: it has no zero, and a plain strlen would
    // read on past the field.
    const size_t length = strnlen(record.name, kProgramNameSize);
    std::memcpy(text, record.name, length);
    // The length is at most 24, so the terminator lands at text[24] at the latest. Bytes of text
    // after it are left as they were.
    text[length] = 0;
}
