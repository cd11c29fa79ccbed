// Shows its value as text on a filled box: centred by default, in the small font. The text
// is "%2.2f" of the value where that fits the box, a shorter form of it where not
// (formatToFit), or what the installed text function writes (at most kParamDisplayTextSize
// bytes with the terminating zero).
#pragma once

#include "platform/gui/CControl.h"

constexpr int kParamDisplayTextSize = 256;
// Pixels kept clear left and right of the text.
constexpr int kParamDisplayMargin = 2;

using CParamDisplayConvert = void (*)(float value, char* text);

class CParamDisplay : public CControl
{
public:
    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int style = 0);

    void setFont(CFont font) { this->font = font; }
    CFont getFont() const { return font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    CColor getBackColor() const { return backColor; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }
    void setStringConvert(CParamDisplayConvert convert) { this->convert = convert; }

    // The text the display shows for its present value.
    void getDisplayText(char* text) const;

    void draw(CDrawContext* context) override;

protected:
    CFont font = kNormalFontSmall;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    CParamDisplayConvert convert = nullptr;
    int style;
};
