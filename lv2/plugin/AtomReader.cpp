// Bounds-checked walking of sequences and objects, and reading of number atoms.
#include "lv2/plugin/AtomReader.h"

#include <cstring>
#include <limits>

namespace atoms {

namespace {

// Sizes are padded to 8 bytes between events and properties.
constexpr size_t padded(size_t size) { return (size + 7u) & ~size_t{7}; }

constexpr size_t kEventHeader = sizeof(LV2_Atom_Event);          // time stamp and atom header
constexpr size_t kPropertyHeader = sizeof(LV2_Atom_Property_Body);  // key, context and atom header

size_t remaining(const uint8_t* at, const uint8_t* end) { return at < end ? static_cast<size_t>(end - at) : 0; }

// A number atom's body as a double, when the atom holds a whole T. memcpy: a damaged sequence may
// leave a body unaligned for its type.
template <typename T>
bool readBody(const LV2_Atom* atom, double& value) {
    if (atom->size < sizeof(T)) return false;
    T v;
    std::memcpy(&v, atom + 1, sizeof v);
    value = static_cast<double>(v);
    return true;
}

}  // namespace

SequenceReader::SequenceReader(const LV2_Atom_Sequence* sequence, size_t capacity, LV2_URID sequenceType,
                               LV2_URID beatTime) {
    if (!sequence || capacity < sizeof(LV2_Atom_Sequence) || sequence->atom.type != sequenceType) return;
    const size_t body = sequence->atom.size;
    if (body < sizeof(LV2_Atom_Sequence_Body) || body > capacity - sizeof(LV2_Atom)) return;
    const auto* base = reinterpret_cast<const uint8_t*>(&sequence->body);
    at_ = base + sizeof(LV2_Atom_Sequence_Body);
    end_ = base + body;
    beats_ = beatTime != 0 && sequence->body.unit == beatTime;
}

bool SequenceReader::next(Event& event) {
    if (remaining(at_, end_) < kEventHeader) return false;
    const auto* header = reinterpret_cast<const LV2_Atom_Event*>(at_);
    const size_t size = header->body.size;
    if (size > remaining(at_, end_) - kEventHeader) {
        at_ = end_;  // a damaged event: the rest of the sequence cannot be found
        return false;
    }
    event.frames = beats_ ? 0 : header->time.frames;
    event.body = &header->body;
    const size_t step = padded(kEventHeader + size);
    at_ = step < remaining(at_, end_) ? at_ + step : end_;
    return true;
}

ObjectReader::ObjectReader(const LV2_Atom* atom, LV2_URID objectType, LV2_URID blankType) {
    if (!atom || (atom->type != objectType && atom->type != blankType) || atom->size < sizeof(LV2_Atom_Object_Body))
        return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    otype_ = object->body.otype;
    const auto* base = reinterpret_cast<const uint8_t*>(&object->body);
    at_ = base + sizeof(LV2_Atom_Object_Body);
    end_ = base + atom->size;
}

bool ObjectReader::next(Property& property) {
    if (remaining(at_, end_) < kPropertyHeader) return false;
    const auto* header = reinterpret_cast<const LV2_Atom_Property_Body*>(at_);
    const size_t size = header->value.size;
    if (size > remaining(at_, end_) - kPropertyHeader) {
        at_ = end_;
        return false;
    }
    property.key = header->key;
    property.value = &header->value;
    const size_t step = padded(kPropertyHeader + size);
    at_ = step < remaining(at_, end_) ? at_ + step : end_;
    return true;
}

bool readNumber(const LV2_Atom* atom, const NumberTypes& types, double& value) {
    if (!atom) return false;
    if (atom->type == types.intType || atom->type == types.boolType) return readBody<int32_t>(atom, value);
    if (atom->type == types.longType) return readBody<int64_t>(atom, value);
    if (atom->type == types.floatType) return readBody<float>(atom, value);
    if (atom->type == types.doubleType) return readBody<double>(atom, value);
    return false;
}

float toFloat(double value) {
    // Round to nearest, ties to even: from halfway between the largest float and 2^128 on, the
    // result is infinite; below that, the largest float.
    constexpr double kLargest = std::numeric_limits<float>::max();
    constexpr double kHalfway = kLargest + 0x1p103;
    const double magnitude = value < 0.0 ? -value : value;
    if (magnitude > kLargest) {
        const float rounded = magnitude >= kHalfway ? std::numeric_limits<float>::infinity() : static_cast<float>(kLargest);
        return value < 0.0 ? -rounded : rounded;
    }
    return static_cast<float>(value);
}

MessageFields readMessageFields(ObjectReader& object, const MessageKeys& keys, const NumberTypes& types) {
    MessageFields fields;
    Property property;
    while (object.next(property)) {
        if (property.key == keys.on) fields.hasOn = readNumber(property.value, types, fields.on);
        if (property.key == keys.index) fields.hasIndex = readNumber(property.value, types, fields.index);
        if (property.key == keys.value) fields.hasValue = readNumber(property.value, types, fields.value);
    }
    return fields;
}

}  // namespace atoms
