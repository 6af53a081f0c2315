// The X11 toolkit's editor session: the drawing libraries stay loaded; nothing else to start.
#include "gui/GuiSession.h"
#include "gui/x11/LibraryPins.h"

CGuiSession::CGuiSession() { keepDrawingLibrariesLoaded(); }

CGuiSession::~CGuiSession() = default;
