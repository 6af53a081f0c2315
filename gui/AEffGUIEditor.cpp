// The toolkit's editor base: the frame's lifetime, its idle processing and the host's scale.
#include "gui/AEffGUIEditor.h"

#include "gui/CFrame.h"

namespace {

// A content scale above this is no host's real one (the choice of scale draws the same line).
constexpr double kLargestHostScale = 16.0;

}  // namespace

AEffGUIEditor::AEffGUIEditor(CEditorHost& editorHost) : host(editorHost) {}

AEffGUIEditor::~AEffGUIEditor() { delete frame; }

bool AEffGUIEditor::setHostScale(double scale) {
    if (!(scale >= 0.0 && scale <= kLargestHostScale)) return false;  // NaN too
    hostScale = scale;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
    parent = parentWindow;
    return true;
}

void AEffGUIEditor::close() {
    deleteFrame();
    parent = nullptr;
    session.disconnect();
}

void AEffGUIEditor::deleteFrame() {
    delete frame;
    frame = nullptr;
}

bool AEffGUIEditor::isOpen() const { return frame && frame->isOpen(); }

void AEffGUIEditor::idle() {
    if (!frame || inIdle) return;
    inIdle = true;
    frame->idle();
    inIdle = false;
}

int AEffGUIEditor::getEventFd() const { return frame ? session.connectionFd() : -1; }

uintptr_t AEffGUIEditor::getWindow() const { return frame ? frame->getWindow() : 0; }

bool AEffGUIEditor::setKnobMode(int32_t mode) {
    knobMode = mode;
    return true;
}
