// Our VST 3 interface layer: the edit-controller side (IEditController and the host's
// IComponentHandler), program lists (IUnitInfo), MIDI controller mapping (IMidiMapping) and the
// messages between separate objects (IConnectionPoint, IMessage, IAttributeList).
#pragma once

#include "vst3/Processor.h"

namespace v3 {

using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;

// Describes one parameter to the host, which passes the record to getParameterInfo for the
// controller to fill. The host reads it by offset, so fields cannot be moved or resized.
struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        // The bits jump from 4 to 15 here, so new values cannot simply continue the sequence. An
        // automatable bypass is 1 + 65536 = 65537.
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16
    };
    // The parameter's lasting identity. Apart from getParameterInfo, which takes a position, the
    // controller's parameter calls use this id.
    ParamID id;
    // Holds 128 UTF-16 units including the terminating zero, so at most 127 units of text.
    String128 title;
    String128 shortTitle;
    String128 units;
    // The number of steps, not of states: 0 is continuous, 1 is a switch and 4 gives five states,
    // where state 2 has the normalized value 2 / 4 = 0.5.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
// The 4-byte id and two 256-byte strings put units at 516; another 256 puts stepCount at 772. The
// double then falls on 776, a multiple of 8, so no padding arises.
static_assert(offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, flags) == 788 &&
              sizeof(ParameterInfo) == 792);

// The host's side of the controller: edits and announcements of changed values.
class IComponentHandler : public FUnknown {
public:
    // The values are bits for restartComponent and may be combined: changed values plus changed
    // latency is 4 + 8 = 12.
    enum RestartFlags : int32 {
        kReloadComponent = 1 << 0,
        kIoChanged = 1 << 1,
        kParamValuesChanged = 1 << 2,
        kLatencyChanged = 1 << 3,
        kParamTitlesChanged = 1 << 4,
        kMidiCCAssignmentChanged = 1 << 5
    };
    // Starts a gesture on one parameter. The performEdit calls for the same id follow, and endEdit
    // closes it, so the host can treat the whole movement as one edit.
    virtual tresult KELTO_VST3_CALL beginEdit(ParamID id) = 0;
    // Takes the normalized value from 0 to 1, not the plain one shown to the user.
    virtual tresult KELTO_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult KELTO_VST3_CALL endEdit(ParamID id) = 0;
    virtual tresult KELTO_VST3_CALL restartComponent(int32 flags) = 0;
    // Hides the iid inherited from FUnknown, so IComponentHandler::iid names this interface.
    // queryInterface callers match all 16 bytes, so a changed digit makes the interface impossible
    // to find.
    static constexpr Uid iid = Uid::make(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

protected:
    // Being protected, it makes a delete through an interface pointer fail to compile; release is
    // the way to let go of the object.
    ~IComponentHandler() = default;
};

// A declaration is enough, since createView only returns a pointer to it.
class IPlugView;

// The controller half of a plug-in: parameter descriptions, conversions, current values and the
// editor view. These methods take the vtable slots after IPluginBase's in exactly this order;
// inserting or swapping one would make the host call the wrong function.
class IEditController : public IPluginBase {
public:
    // Receives the state saved by the processing component, so the controller can show matching
    // values. setState and getState carry the controller's own data instead.
    virtual tresult KELTO_VST3_CALL setComponentState(IBStream* state) = 0;
    virtual tresult KELTO_VST3_CALL setState(IBStream* state) = 0;
    virtual tresult KELTO_VST3_CALL getState(IBStream* state) = 0;
    virtual int32 KELTO_VST3_CALL getParameterCount() = 0;
    virtual tresult KELTO_VST3_CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // As a parameter, String128 decays to a pointer: sizeof gives the pointer's size, and the
    // writer must itself stay within 128 units.
    virtual tresult KELTO_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                          String128 string) = 0;
    virtual tresult KELTO_VST3_CALL getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Converts between the 0 to 1 scale and the parameter's own units; on a linear range from -60
    // to 0, 0.5 becomes -30. plainParamToNormalized is the inverse.
    virtual ParamValue KELTO_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue KELTO_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue KELTO_VST3_CALL getParamNormalized(ParamID id) = 0;
    // Brings a value from the host to the controller. User edits go the other way, through
    // IComponentHandler::performEdit.
    virtual tresult KELTO_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
    // A controller that keeps the handler takes its own reference with addRef, and releases it
    // when the handler is replaced.
    virtual tresult KELTO_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
    // The caller receives a reference it must release, or null when no view of that name is
    // offered.
    virtual IPlugView* KELTO_VST3_CALL createView(FIDString name) = 0;
    static constexpr Uid iid = Uid::make(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

protected:
    ~IEditController() = default;
};

// The view name createView is asked for.
constexpr const char* kEditorViewName = "editor";

constexpr UnitID kRootUnitId = 0;
// Marks the top of the unit tree: the root unit has this as its parentUnitId.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

// One node of the unit tree; programListId is kNoProgramListId for a unit without programs.
struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
// Two 4-byte ids and a 256-byte name put programListId at 264, for 268 in all.
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

// Lets the host discover units and program lists by position, then address them by the ids found
// in the filled records.
class IUnitInfo : public FUnknown {
public:
    virtual int32 KELTO_VST3_CALL getUnitCount() = 0;
    virtual tresult KELTO_VST3_CALL getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 KELTO_VST3_CALL getProgramListCount() = 0;
    virtual tresult KELTO_VST3_CALL getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    // Takes the list's id, not its position in getProgramListInfo; only the program is given by
    // index.
    virtual tresult KELTO_VST3_CALL getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult KELTO_VST3_CALL getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                                   String128 attributeValue) = 0;
    virtual tresult KELTO_VST3_CALL hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult KELTO_VST3_CALL getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                        String128 name) = 0;
    virtual UnitID KELTO_VST3_CALL getSelectedUnit() = 0;
    virtual tresult KELTO_VST3_CALL selectUnit(UnitID unitId) = 0;
    virtual tresult KELTO_VST3_CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                                 UnitID& unitId) = 0;
    virtual tresult KELTO_VST3_CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
    static constexpr Uid iid = Uid::make(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

protected:
    ~IUnitInfo() = default;
};

// Controller numbers past the 128 control changes.
constexpr CtrlNumber kAfterTouch = 128;
constexpr CtrlNumber kPitchBend = 129;
// A count, not a controller: 0 to 127 are control changes, then come 128 and 129, so a table of
// this size has a slot for each.
constexpr CtrlNumber kCountCtrlNumber = 130;

// Tells the host which parameter a MIDI controller drives, so that it can deliver controller
// movements as parameter changes.
class IMidiMapping : public FUnknown {
public:
    // The id is meaningful only when the result is kResultTrue; an unassigned controller is
    // answered with kResultFalse.
    virtual tresult KELTO_VST3_CALL getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                                CtrlNumber midiControllerNumber, ParamID& id) = 0;
    static constexpr Uid iid = Uid::make(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

protected:
    ~IMidiMapping() = default;
};

using AttrID = const char*;

// Typed values stored under string keys, used as the payload of an IMessage.
class IAttributeList : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL setInt(AttrID id, int64 value) = 0;
    virtual tresult KELTO_VST3_CALL getInt(AttrID id, int64& value) = 0;
    virtual tresult KELTO_VST3_CALL setFloat(AttrID id, double value) = 0;
    virtual tresult KELTO_VST3_CALL getFloat(AttrID id, double& value) = 0;
    virtual tresult KELTO_VST3_CALL setString(AttrID id, const TChar* string) = 0;
    // The size is in bytes, not characters: a full String128 buffer is 256.
    virtual tresult KELTO_VST3_CALL getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult KELTO_VST3_CALL setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // Hands back a pointer and a size instead of filling a caller's buffer, so copy the bytes if
    // they must outlive the list.
    virtual tresult KELTO_VST3_CALL getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
    static constexpr Uid iid = Uid::make(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

protected:
    ~IAttributeList() = default;
};

class IMessage : public FUnknown {
public:
    virtual FIDString KELTO_VST3_CALL getMessageID() = 0;
    virtual void KELTO_VST3_CALL setMessageID(FIDString id) = 0;
    virtual IAttributeList* KELTO_VST3_CALL getAttributes() = 0;
    static constexpr Uid iid = Uid::make(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);

protected:
    ~IMessage() = default;
};

// Links the processor and controller so they can exchange messages without knowing each other's
// class. The host may place its own object in between, so the peer passed to connect must not be
// cast to a concrete type.
class IConnectionPoint : public FUnknown {
public:
    virtual tresult KELTO_VST3_CALL connect(IConnectionPoint* other) = 0;
    virtual tresult KELTO_VST3_CALL disconnect(IConnectionPoint* other) = 0;
    virtual tresult KELTO_VST3_CALL notify(IMessage* message) = 0;
    static constexpr Uid iid = Uid::make(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

protected:
    ~IConnectionPoint() = default;
};

}  // namespace v3
