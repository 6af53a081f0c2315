// The URIDs the plug-in and its UI read and write, mapped from one table.
#pragma once

#include "lv2/plugin/AtomReader.h"
#include "lv2/urid/urid.h"

// Mapped once at instantiation (all 0 where the host gave no map).
struct KeltoUrids {
    LV2_URID atomSequence, atomObject, atomBlank, atomInt, atomLong, atomFloat, atomDouble, atomBool, atomBeatTime;
    LV2_URID atomEventTransfer, atomChunk;
    LV2_URID midiEvent;
    LV2_URID timePosition, timeBar, timeBarBeat, timeBeatsPerBar, timeBeat, timeBeatUnit, timeBeatsPerMinute, timeSpeed;
    LV2_URID learnMode, learnAim, stateRequest, parameterValue, learnState, keyOn, keyIndex, keyValue;
    LV2_URID stateBlob;

    KeltoUrids() = default;
    explicit KeltoUrids(const LV2_URID_Map& map);

    // The number types a message's value may come in, and the keys of the messages' fields.
    atoms::NumberTypes numberTypes() const { return {atomInt, atomLong, atomFloat, atomDouble, atomBool}; }
    atoms::MessageKeys messageKeys() const { return {keyOn, keyIndex, keyValue}; }
};
