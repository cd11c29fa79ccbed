#include "platform/gui/TextFormat.h"

#include <charconv>

bool formatFixed(double value, int decimals, char* text, std::size_t size)
{
    if (text == nullptr || size == 0) {
        return false;
    }
    const std::to_chars_result result =
        std::to_chars(text, text + (size - 1), value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc{}) {
        text[0] = '\0';
        return false;
    }
    *result.ptr = '\0';
    return true;
}
