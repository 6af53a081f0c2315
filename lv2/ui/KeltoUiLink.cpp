// The LV2 UI's editor link: port writes inside touch gestures, learn messages, the parameter mirror.
#include "lv2/ui/KeltoUiLink.h"

#include <cmath>

#include "editor/KeltoEditor.h"
#include "lv2/KeltoPorts.h"
#include "lv2/plugin/AtomReader.h"
#include "params/ParamDerivation.h"
#include "params/ParamTable.h"
#include "params/ProgramBank.h"

// The host hands over a buffer it owns for the call: the atom is read only when it lies whole
// inside it, and its properties only as far as the object's own size says.
KeltoUiMessage readKeltoUiMessage(const KeltoUrids& urids, const void* buffer, uint32_t size) {
    const KeltoUiMessage none;
    if (!buffer || size < sizeof(LV2_Atom)) return none;
    const LV2_Atom* atom = static_cast<const LV2_Atom*>(buffer);
    if (atom->size > size - sizeof(LV2_Atom)) return none;
    atoms::ObjectReader object(atom, urids.atomObject, urids.atomBlank);
    const atoms::MessageFields m = atoms::readMessageFields(object, urids.messageKeys(), urids.numberTypes());

    KeltoUiMessage message;
    // A whole number of a parameter only; NaN fails every comparison.
    const bool parameter =
        m.hasIndex && m.index >= 0.0 && m.index < static_cast<double>(kNumParams) && m.index == std::floor(m.index);
    if (object.objectType() == urids.parameterValue && parameter && m.hasValue) {
        message.kind = KeltoUiMessage::kParameterValue;
        message.index = static_cast<int32_t>(m.index);
        message.value = atoms::toFloat(m.value);
    } else if (object.objectType() == urids.learnState && m.hasOn) {
        message.kind = KeltoUiMessage::kLearnState;
        message.on = m.on != 0.0;
    }
    return message;
}

KeltoUiLink::KeltoUiLink(const KeltoUiHost& given, LV2_URID_Map& map) : host(given), urids(map) {
    lv2_atom_forge_init(&forge, &map);
    // Until the host and the plug-in tell otherwise, the values of a fresh program.
    ProgramRecord fresh;
    makeFreshRecord(fresh);
    for (int32_t index = 0; index < kNumParams; ++index)
        setParameterValue(mirror, nullptr, 0.0, nullptr, index, fresh.values[index]);
}

float KeltoUiLink::parameterValue(int32_t index) {
    return isParamIndex(index) ? mirror.paramValues[index].load(std::memory_order_relaxed) : 0.0f;
}

void KeltoUiLink::store(int32_t index, float value) {
    if (!isParamIndex(index)) return;
    setParameterValue(mirror, nullptr, 0.0, nullptr, index, value);
    if (editor) editor->setParameter(index, parameterValue(index));
}

void KeltoUiLink::beginGesture(int32_t index) {
    if (host.touch && isParamIndex(index)) host.touch->touch(host.touch->handle, parameterPort(index), true);
}

void KeltoUiLink::endGesture(int32_t index) {
    if (host.touch && isParamIndex(index)) host.touch->touch(host.touch->handle, parameterPort(index), false);
}

// The host forwards the port's new value to the plug-in, which takes it up as a setParameter.
void KeltoUiLink::setFromEditor(int32_t index, float value) {
    if (!isParamIndex(index)) return;
    host.write(host.controller, parameterPort(index), sizeof value, 0, &value);
    store(index, value);
}

void KeltoUiLink::beginMessage(LV2_URID type, LV2_Atom_Forge_Frame& frame) {
    lv2_atom_forge_set_buffer(&forge, message, sizeof message);
    lv2_atom_forge_object(&forge, &frame, 0, type);
}

void KeltoUiLink::sendMessage(LV2_Atom_Forge_Frame& frame) {
    lv2_atom_forge_pop(&forge, &frame);
    const LV2_Atom* atom = reinterpret_cast<const LV2_Atom*>(message);
    host.write(host.controller, kPortControl, lv2_atom_total_size(atom), urids.atomEventTransfer, atom);
}

void KeltoUiLink::setLearnMode(bool on) {
    LV2_Atom_Forge_Frame frame;
    beginMessage(urids.learnMode, frame);
    lv2_atom_forge_key(&forge, urids.keyOn);
    lv2_atom_forge_bool(&forge, on);
    sendMessage(frame);
}

// The port is not written: the host is not told, as the value only aims the next learned controller.
void KeltoUiLink::aimLearn(int32_t index, float value) {
    if (!isParamIndex(index)) return;
    LV2_Atom_Forge_Frame frame;
    beginMessage(urids.learnAim, frame);
    lv2_atom_forge_key(&forge, urids.keyIndex);
    lv2_atom_forge_int(&forge, index);
    lv2_atom_forge_key(&forge, urids.keyValue);
    lv2_atom_forge_float(&forge, value);
    sendMessage(frame);
    store(index, value);
}

void KeltoUiLink::requestState() {
    LV2_Atom_Forge_Frame frame;
    beginMessage(urids.stateRequest, frame);
    sendMessage(frame);
}

bool KeltoUiLink::requestWindowSize(int32_t width, int32_t height) {
    ++sizeRequests;
    return host.resize && width > 0 && height > 0 && host.resize->ui_resize(host.resize->handle, width, height) == 0;
}

void KeltoUiLink::portValue(uint32_t port, float value) {
    if (port < kPortFirstParameter || port >= kPortControl) return;
    store(static_cast<int32_t>(port - kPortFirstParameter), value);
}

void KeltoUiLink::notifyAtom(const void* atom, uint32_t size) {
    const KeltoUiMessage message = readKeltoUiMessage(urids, atom, size);
    switch (message.kind) {
    case KeltoUiMessage::kParameterValue: store(message.index, message.value); break;
    case KeltoUiMessage::kLearnState:
        if (editor) editor->showLearnState(message.on);
        break;
    case KeltoUiMessage::kNone: break;
    }
}
