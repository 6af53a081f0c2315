// The URIs that name the LV2 plug-in, its UI and the messages between the two.
#pragma once

#define KELTO_URI "urn:qelplugins:kelto"
#define KELTO_UI_URI KELTO_URI "#ui"
// The same editor as a GTK 3 widget, for GTK 3 hosts that cannot wrap an X11 UI. Hosts take the
// first UI they can show in URI order, so this one must sort before KELTO_UI_URI.
#define KELTO_GTK_UI_URI KELTO_URI "#gtkui"

// UI to plug-in, on the control port, as atom:Object bodies:
//   LearnMode  { on: atom:Bool }                       the MIDI LEARN button switched
//   LearnAim   { index: atom:Int, value: atom:Float }  a control moved while learning
//   StateRequest {}                                    the UI opened: send every value and the learn state
// Plug-in to UI, on the notify port:
//   ParameterValue { index: atom:Int, value: atom:Float }  a parameter the ports do not show (MIDI, learn)
//   LearnState { on: atom:Bool }                           learning is on or off
// The instance's state, saved through state:interface: the core's state blob as one atom:Chunk.
#define KELTO__state KELTO_URI "#state"

#define KELTO__LearnMode KELTO_URI "#LearnMode"
#define KELTO__LearnAim KELTO_URI "#LearnAim"
#define KELTO__StateRequest KELTO_URI "#StateRequest"
#define KELTO__ParameterValue KELTO_URI "#ParameterValue"
#define KELTO__LearnState KELTO_URI "#LearnState"
#define KELTO__on KELTO_URI "#on"
#define KELTO__index KELTO_URI "#index"
#define KELTO__value KELTO_URI "#value"
