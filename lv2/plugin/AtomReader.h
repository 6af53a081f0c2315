// Bounds-checked walking of the atoms a host hands over: sequences, objects and their properties, numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lv2/atom/atom.h"
#include "lv2/urid/urid.h"

// Nothing here trusts a size field: each atom is read only when its header and its whole body
// lie inside the bytes the enclosing atom claims, and those inside the buffer the host gave.
namespace atoms {

// One event of a sequence: its time stamp in frames (or in beats, then `frames` is 0) and its atom,
// whose body is known to lie inside the sequence.
struct Event {
    int64_t frames;
    const LV2_Atom* body;
};

// A sequence's events in order. `capacity` is the most bytes the buffer may hold, the header
// included; a sequence claiming more, or not being an atom:Sequence, yields no events.
class SequenceReader {
public:
    SequenceReader(const LV2_Atom_Sequence* sequence, size_t capacity, LV2_URID sequenceType, LV2_URID beatTime);
    // False when no event is left (or the rest is damaged).
    bool next(Event& event);

private:
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    bool beats_ = false;
};

// One property of an object, its value inside the object.
struct Property {
    LV2_URID key;
    const LV2_Atom* value;
};

// An atom:Object's (or atom:Blank's) properties. `atom` must lie whole inside its sequence (an
// Event's body does); any other atom yields no properties and objectType() 0.
class ObjectReader {
public:
    ObjectReader(const LV2_Atom* atom, LV2_URID objectType, LV2_URID blankType);
    LV2_URID objectType() const { return otype_; }
    bool next(Property& property);

private:
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    LV2_URID otype_ = 0;
};

// The URIDs of the number types a value may come in.
struct NumberTypes {
    LV2_URID intType, longType, floatType, doubleType, boolType;
};

// An Int, Long, Float, Double or Bool atom whose body is large enough, as a double. False for
// anything else.
bool readNumber(const LV2_Atom* atom, const NumberTypes& types, double& value);

// A message's number as the float a parameter takes: beyond the float range it is infinite, as
// IEEE rounding has it, without the conversion that the language leaves undefined there.
float toFloat(double value);

// The keys of the fields that the messages between Kelto's UI and plug-in carry (lv2/KeltoUris.h).
struct MessageKeys {
    LV2_URID on, index, value;
};

// Those fields of one message, each as a number and whether it was there as one.
struct MessageFields {
    bool hasOn = false, hasIndex = false, hasValue = false;
    double on = 0.0, index = 0.0, value = 0.0;
};

// Reads the object's remaining properties; the last of each key counts, other keys are passed over.
MessageFields readMessageFields(ObjectReader& object, const MessageKeys& keys, const NumberTypes& types);

}  // namespace atoms
