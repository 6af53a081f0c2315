// The program bank: the fresh record, the factory presets and the rules for program names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/ParamIndex.h"
#include "params/ProgramRecord.h"

inline constexpr size_t kProgramNameSize = sizeof(ProgramRecord::name);  // 24 characters, no room reserved for a zero

// One factory preset: its name (at most 24 characters) and its 23 normalised values.
struct FactoryProgram {
    const char* name;
    float values[kNumParams];
};

extern const FactoryProgram factoryBank[kNumPrograms];

// A record as it is right after allocation: every initial value of the parameter table, "Program".
void makeFreshRecord(ProgramRecord& record);

// Writes the factory presets over the 32 records of `bank` (nothing for a null bank).
void writeFactoryBank(ProgramRecord* bank);

// Stores `text` as the record's name: at most 24 characters, zero-terminated only when shorter.
// A null text stores an empty name.
void storeProgramName(ProgramRecord& record, const char* text);

// Writes the record's name (the characters up to the first zero or the end of the 24-byte field)
// and a terminator into text, so at most 25 bytes.
void copyProgramName(const ProgramRecord& record, char* text);
