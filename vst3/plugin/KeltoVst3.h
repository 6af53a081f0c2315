// Kelto as one VST 3 object: the audio component and its edit controller in one instance around
// one KeltoCore, so the controller reads the values, programs and texts the processor uses.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KeltoCore.h"
#include "vst3/Controller.h"
#include "vst3/Object.h"

namespace vst3shell {

class EditorSide;

class KeltoVst3 final : public v3::IComponent,
                        public v3::IAudioProcessor,
                        public v3::IEditController,
                        public v3::IUnitInfo,
                        public v3::IMidiMapping {
public:
    KeltoVst3();

    // ---- FUnknown (any thread) ----
    v3::tresult KELTO_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override;
    v3::uint32 KELTO_VST3_CALL addRef() override;
    v3::uint32 KELTO_VST3_CALL release() override;

    // ---- IPluginBase (user-interface thread) ----
    v3::tresult KELTO_VST3_CALL initialize(v3::FUnknown* context) override;
    v3::tresult KELTO_VST3_CALL terminate() override;

    // ---- IComponent (user-interface thread; the state calls also while audio runs) ----
    v3::tresult KELTO_VST3_CALL getControllerClassId(v3::TUID classId) override;
    v3::tresult KELTO_VST3_CALL setIoMode(v3::IoMode mode) override;
    v3::int32 KELTO_VST3_CALL getBusCount(v3::MediaType type, v3::BusDirection dir) override;
    v3::tresult KELTO_VST3_CALL getBusInfo(v3::MediaType type, v3::BusDirection dir, v3::int32 index,
                                           v3::BusInfo& bus) override;
    v3::tresult KELTO_VST3_CALL getRoutingInfo(v3::RoutingInfo& inInfo, v3::RoutingInfo& outInfo) override;
    v3::tresult KELTO_VST3_CALL activateBus(v3::MediaType type, v3::BusDirection dir, v3::int32 index,
                                            v3::TBool state) override;
    v3::tresult KELTO_VST3_CALL setActive(v3::TBool state) override;
    v3::tresult KELTO_VST3_CALL setState(v3::IBStream* state) override;
    v3::tresult KELTO_VST3_CALL getState(v3::IBStream* state) override;

    // ---- IAudioProcessor (process on the audio thread, the others on the user-interface thread) ----
    v3::tresult KELTO_VST3_CALL setBusArrangements(v3::SpeakerArrangement* inputs, v3::int32 numIns,
                                                   v3::SpeakerArrangement* outputs, v3::int32 numOuts) override;
    v3::tresult KELTO_VST3_CALL getBusArrangement(v3::BusDirection dir, v3::int32 index,
                                                  v3::SpeakerArrangement& arr) override;
    v3::tresult KELTO_VST3_CALL canProcessSampleSize(v3::int32 symbolicSampleSize) override;
    v3::uint32 KELTO_VST3_CALL getLatencySamples() override;
    v3::tresult KELTO_VST3_CALL setupProcessing(v3::ProcessSetup& setup) override;
    v3::tresult KELTO_VST3_CALL setProcessing(v3::TBool state) override;
    v3::tresult KELTO_VST3_CALL process(v3::ProcessData& data) override;
    v3::uint32 KELTO_VST3_CALL getTailSamples() override;

    // ---- IEditController (user-interface thread) ----
    v3::tresult KELTO_VST3_CALL setComponentState(v3::IBStream* state) override;
    v3::int32 KELTO_VST3_CALL getParameterCount() override;
    v3::tresult KELTO_VST3_CALL getParameterInfo(v3::int32 paramIndex, v3::ParameterInfo& info) override;
    v3::tresult KELTO_VST3_CALL getParamStringByValue(v3::ParamID id, v3::ParamValue valueNormalized,
                                                      v3::String128 string) override;
    v3::tresult KELTO_VST3_CALL getParamValueByString(v3::ParamID id, v3::TChar* string,
                                                      v3::ParamValue& valueNormalized) override;
    v3::ParamValue KELTO_VST3_CALL normalizedParamToPlain(v3::ParamID id, v3::ParamValue valueNormalized) override;
    v3::ParamValue KELTO_VST3_CALL plainParamToNormalized(v3::ParamID id, v3::ParamValue plainValue) override;
    v3::ParamValue KELTO_VST3_CALL getParamNormalized(v3::ParamID id) override;
    v3::tresult KELTO_VST3_CALL setParamNormalized(v3::ParamID id, v3::ParamValue value) override;
    v3::tresult KELTO_VST3_CALL setComponentHandler(v3::IComponentHandler* handler) override;
    v3::IPlugView* KELTO_VST3_CALL createView(v3::FIDString name) override;

    // ---- IUnitInfo (user-interface thread): one root unit with the list of 32 programs ----
    v3::int32 KELTO_VST3_CALL getUnitCount() override;
    v3::tresult KELTO_VST3_CALL getUnitInfo(v3::int32 unitIndex, v3::UnitInfo& info) override;
    v3::int32 KELTO_VST3_CALL getProgramListCount() override;
    v3::tresult KELTO_VST3_CALL getProgramListInfo(v3::int32 listIndex, v3::ProgramListInfo& info) override;
    v3::tresult KELTO_VST3_CALL getProgramName(v3::ProgramListID listId, v3::int32 programIndex,
                                               v3::String128 name) override;
    v3::tresult KELTO_VST3_CALL getProgramInfo(v3::ProgramListID listId, v3::int32 programIndex,
                                               v3::CString attributeId, v3::String128 attributeValue) override;
    v3::tresult KELTO_VST3_CALL hasProgramPitchNames(v3::ProgramListID listId, v3::int32 programIndex) override;
    v3::tresult KELTO_VST3_CALL getProgramPitchName(v3::ProgramListID listId, v3::int32 programIndex,
                                                    v3::int16 midiPitch, v3::String128 name) override;
    v3::UnitID KELTO_VST3_CALL getSelectedUnit() override;
    v3::tresult KELTO_VST3_CALL selectUnit(v3::UnitID unitId) override;
    v3::tresult KELTO_VST3_CALL getUnitByBus(v3::MediaType type, v3::BusDirection dir, v3::int32 busIndex,
                                             v3::int32 channel, v3::UnitID& unitId) override;
    v3::tresult KELTO_VST3_CALL setUnitProgramData(v3::int32 listOrUnitId, v3::int32 programIndex,
                                                   v3::IBStream* data) override;

    // ---- IMidiMapping (user-interface thread) ----
    v3::tresult KELTO_VST3_CALL getMidiControllerAssignment(v3::int32 busIndex, v3::int16 channel,
                                                            v3::CtrlNumber midiControllerNumber,
                                                            v3::ParamID& id) override;

    KeltoCore& core() { return core_; }
    v3::IComponentHandler* componentHandler() const { return handler_; }
    // Whether the host has audio running (setProcessing); any thread.
    bool processing() const { return processing_.load(std::memory_order_relaxed); }

private:
    ~KeltoVst3();

    // The core's blob from a stream: a blob equal to the current state changes nothing, so the
    // host's usual sequence (component, then controller, each given the same blob) loads it once.
    v3::tresult readState(v3::IBStream* stream);

    // Audio thread: one parameter point at frame `offset`; changes the host must hear of go to
    // `out` at the same frame.
    void applyPoint(v3::ParamID id, v3::ParamValue value, v3::int32 offset, v3::IParameterChanges* out);
    void reportHostChanges(v3::int32 offset, v3::IParameterChanges* out);
    void renderSpan(v3::ProcessData& data, v3::int32 from, v3::int32 to);
    static void reportTransport(void* context, HostTransport& transport);

    v3::RefCount refs_;
    KeltoCore core_;
    EditorSide* editorSide_ = nullptr;  // after the core: it observes the core's sets
    v3::FUnknown* hostContext_ = nullptr;
    v3::IComponentHandler* handler_ = nullptr;

    bool active_ = false;
    std::atomic<bool> processing_{false};
    v3::int32 maxBlock_ = 0;
    std::vector<float> silence_;  // the input of a block that comes without one (sized at setup)
    double setupRate_ = 44100.0;
    // Audio thread: the host's context of the current block as the engine reads it (null without
    // one), and the last finite tempo and position it gave, which stand in for fields it flags
    // valid but sends as no finite number.
    void holdTime(const v3::ProcessContext* host);
    void advanceHeldPosition(v3::int32 frames);
    const v3::ProcessContext* context_ = nullptr;
    v3::ProcessContext blockContext_{};
    double heldTempo_ = 0.0;
    double heldQuarters_ = 0.0;
    bool tempoHeld_ = false;
    bool quartersHeld_ = false;
    v3::int32 spanStart_ = 0;                      // the frame the span being rendered starts at
    std::atomic<float> controllerValues_[128];     // the last value of each controller parameter

    // Queues of one process call in parameter-id order, with each queue's next point (audio
    // thread; sized for every parameter a host may send, so nothing is allocated while processing).
    struct Cursor {
        v3::IParamValueQueue* queue;
        v3::ParamID id;
        v3::int32 next;
        v3::int32 count;
    };
    std::vector<Cursor> cursors_;
    std::vector<uint8_t> stateBuffer_;  // user-interface thread: a state blob being read or written
};

}  // namespace vst3shell
