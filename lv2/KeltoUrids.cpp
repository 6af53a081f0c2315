// The URI behind each URID the plug-in and its UI use.
#include "lv2/KeltoUrids.h"

#include "lv2/KeltoUris.h"
#include "lv2/atom/atom.h"
#include "lv2/midi/midi.h"
#include "lv2/time/time.h"

namespace {

// Fills a KeltoUrids by asking the host's map for the number behind each URI in a constant table
// that pairs a member with its URI. The plug-in compares these numbers with the types and keys of
// incoming atoms, and stamps them on what it sends.
struct UridRow {
    // A pointer to member names a field without an object, so one constant table serves every
    // instance.
    LV2_URID KeltoUrids::*field;
    const char* uri;
};

// Row order is free, but a field without a row would stay uninitialised after the mapping
// constructor.
constexpr UridRow kUridTable[] = {
    {&KeltoUrids::atomSequence, LV2_ATOM__Sequence},
    {&KeltoUrids::atomObject, LV2_ATOM__Object},
    {&KeltoUrids::atomBlank, LV2_ATOM__Blank},
    {&KeltoUrids::atomInt, LV2_ATOM__Int},
    {&KeltoUrids::atomLong, LV2_ATOM__Long},
    {&KeltoUrids::atomFloat, LV2_ATOM__Float},
    {&KeltoUrids::atomDouble, LV2_ATOM__Double},
    {&KeltoUrids::atomBool, LV2_ATOM__Bool},
    {&KeltoUrids::atomBeatTime, LV2_ATOM__beatTime},
    {&KeltoUrids::atomEventTransfer, LV2_ATOM__eventTransfer},
    {&KeltoUrids::atomChunk, LV2_ATOM__Chunk},
    {&KeltoUrids::midiEvent, LV2_MIDI__MidiEvent},
    {&KeltoUrids::timePosition, LV2_TIME__Position},
    {&KeltoUrids::timeBar, LV2_TIME__bar},
    {&KeltoUrids::timeBarBeat, LV2_TIME__barBeat},
    {&KeltoUrids::timeBeatsPerBar, LV2_TIME__beatsPerBar},
    {&KeltoUrids::timeBeat, LV2_TIME__beat},
    {&KeltoUrids::timeBeatUnit, LV2_TIME__beatUnit},
    {&KeltoUrids::timeBeatsPerMinute, LV2_TIME__beatsPerMinute},
    {&KeltoUrids::timeSpeed, LV2_TIME__speed},
    {&KeltoUrids::learnMode, KELTO__LearnMode},
    {&KeltoUrids::learnAim, KELTO__LearnAim},
    {&KeltoUrids::stateRequest, KELTO__StateRequest},
    {&KeltoUrids::parameterValue, KELTO__ParameterValue},
    {&KeltoUrids::learnState, KELTO__LearnState},
    {&KeltoUrids::keyOn, KELTO__on},
    {&KeltoUrids::keyIndex, KELTO__index},
    {&KeltoUrids::keyValue, KELTO__value},
    {&KeltoUrids::stateBlob, KELTO__state},
};

}  // namespace

// Calls map.map unchecked, so the caller must first make sure it is not null, as KeltoLv2 does.
KeltoUrids::KeltoUrids(const LV2_URID_Map& map) {
    for (const UridRow& row : kUridTable) this->*row.field = map.map(map.handle, row.uri);
}
