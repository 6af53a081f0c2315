// A text display: a background picture with the value's text centred over it.
#pragma once

#include "gui/CControl.h"

// Converters write the text for a value into a zero-filled 256-byte buffer.
using CParamDisplayConvert = void (*)(float value, char* text);
using CParamDisplayConvertContext = void (*)(float value, char* text, void* context);

class CParamDisplay : public CControl {
public:
    static constexpr int kTextSize = 256;

    // The style is kept for callers that pass one; the text is always centred.
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    int32_t getStyle() const { return style; }

    void setFont(const CFontDesc& font) { fontDesc = font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    void setStringConvert(CParamDisplayConvert convert);
    // The context is read again at every redraw, so a change of it shows after setDirty.
    void setStringConvert(CParamDisplayConvertContext convert, void* context);

    // The text of the current value (what draw prints), into a buffer of kTextSize bytes.
    void makeText(char* text) const;
    void draw(CDrawContext* context) override;

private:
    CFontDesc fontDesc;
    CColor fontColor{0, 0, 0, 255};
    int32_t style;
    CParamDisplayConvert convert = nullptr;
    CParamDisplayConvertContext convertContext = nullptr;
    void* context = nullptr;
};
