// Text display drawing: the background, then the converter's text centred in the rectangle.
#include "gui/CParamDisplay.h"

#include <cstdio>
#include <cstring>

#include "gui/CBitmap.h"
#include "gui/CDrawContext.h"

// Builds its text anew from the value at each draw and prints it over the background. Setting one
// kind of converter clears the other, so makeText has at most one to call; without any, 0.5 reads
// "0.50". It has no listener, so it reports to nobody.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), style(style) {}

void CParamDisplay::setStringConvert(CParamDisplayConvert newConvert) {
    convert = newConvert;
    convertContext = nullptr;
    context = nullptr;
    // A new converter leaves the value as it was, so only this mark brings the repaint.
    setDirty();
}

void CParamDisplay::setStringConvert(CParamDisplayConvertContext newConvert, void* newContext) {
    convert = nullptr;
    convertContext = newConvert;
    context = newContext;
    setDirty();
}

void CParamDisplay::makeText(char* text) const {
    std::memset(text, 0, kTextSize);
    const float v = getValue();
    if (convertContext)
        convertContext(v, text, context);
    else if (convert)
        convert(v, text);
    else
        std::snprintf(text, kTextSize, "%2.2f", static_cast<double>(v));
    // Ends the text even if the converter filled the whole buffer.
    text[kTextSize - 1] = 0;
}

void CParamDisplay::draw(CDrawContext* context) {
    if (background && background->isLoaded()) context->drawBitmap(*background, size, size.left, size.top);
    char text[kTextSize];
    makeText(text);
    if (text[0]) context->drawText(text, size, fontDesc, fontColor);
}
