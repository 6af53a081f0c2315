// Setting one parameter: the stored value and every engine, LFO and display value derived from it.
#pragma once

#include <cstdint>

#include "mod/LfoState.h"
#include "params/ParamState.h"
#include "params/ProgramRecord.h"

// The first four steps of the effect's setParameter (the editor is told by the caller):
//  - an index outside 0-22 changes nothing;
//  - an LFO bank value is replaced by its quantised form 0, 0.5 or 1;
//  - the value goes into currentRecord (skipped when null; an atomic store, as the record is
//    plain) and then into paramValues, unchanged otherwise, also when it lies outside [0, 1] or
//    is not a number;
//  - the derived values follow in a fixed order, each one relaxed store.
// Values outside [0, 1] flow through the formulas; only the integers are kept defined: a rate or
// delay step outside its table gives 1.0, notchCount is held to 0-32, the combined wave index to
// 0-95, and NaN reads as 0 for those two and as outside the table for the lookups.
// `lfo` points to the two LFO records (null: only the LFO fields are skipped); phaseFactor
// converts hertz into a per-frame increment.
// Runs on whichever thread calls setParameter.
void setParameterValue(ParamState& state, LfoState* lfo, double phaseFactor, ProgramRecord* currentRecord,
                       int32_t index, float value);
