// Drawing of a vertical frame strip.
#include "gui/CMovieBitmap.h"

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

// Shows one frame by shifting the whole strip up behind a clip frameHeight tall: frame 3 of height
// 40 at top 10 puts the strip at y -110.
CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t frameCount,
                           int32_t frameHeight, CBitmap* strip)
    : CControl(size, listener, tag, strip), frameCount(frameCount), frameHeight(frameHeight) {}

void CMovieBitmap::draw(CDrawContext* context) {
    // stripFrame would answer 0 for an empty strip.
    if (!background || !background->isLoaded() || frameCount <= 0) return;
    context->drawBitmap(*background, CRect{size.left, size.top, size.right, size.top + frameHeight}, size.left,
                        size.top - currentFrame() * frameHeight);
}
