/*
 * Shows a value as text over a bitmap or a plain fill, the text coming from the convert callback
 * if one is set and from formatToFit otherwise.
 */
#include "platform/gui/CParamDisplay.h"

#include <cstring>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/TextFormat.h"

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int style)
    : CControl(size, nullptr, 0, background), style(style)
{
}

void CParamDisplay::getDisplayText(char* text) const
{
    if (text == nullptr) {
        return;
    }
    // Leaves an empty string should convert write nothing. The caller's buffer must hold
    // kParamDisplayTextSize characters.
    text[0] = '\0';
    if (convert != nullptr) {
        convert(getValue(), text);
        // Ends the text within the buffer if convert filled it without a terminator.
        text[kParamDisplayTextSize - 1] = '\0';
        return;
    }
    // "%2.2f" (the width of 2 never pads) where it fits the box with a margin, else shorter.
    formatToFit(getValue(), size.width() - 2 * kParamDisplayMargin, text, kParamDisplayTextSize);
}

void CParamDisplay::draw(CDrawContext* context)
{
    if (context == nullptr) {
        return;
    }
    if (background != nullptr) {
        context->drawBitmap(*background, size, {});
    } else {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    char text[kParamDisplayTextSize];
    getDisplayText(text);
    context->setFont(font);
    context->setFontColor(fontColor);
    context->drawString(text, size, horiAlign);
}
