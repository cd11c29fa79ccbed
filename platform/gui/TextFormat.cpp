/*
 * Writes numbers with std::to_chars, which ignores the locale, and measures text by adding up
 * glyph advances. formatToFit builds candidates with formatFixed and then formatScientific,
 * measures each with smallFontTextWidth, and copies out the first that fits or else the narrowest.
 */
#include "platform/gui/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gui/SmallFont.h"

bool formatFixed(double value, int decimals, char* text, std::size_t size)
{
    if (text == nullptr || size == 0) {
        return false;
    }
    // One byte is held back because to_chars writes no terminating zero.
    const std::to_chars_result result =
        std::to_chars(text, text + (size - 1), value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc{}) {
        text[0] = '\0';
        return false;
    }
    *result.ptr = '\0';
    return true;
}

int smallFontTextWidth(const char* text)
{
    const SmallFontData& font = smallFontData(100);
    int width = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        // The cast keeps bytes above 127 from turning negative where char is signed; they are then
        // measured as '?'.
        int code = static_cast<unsigned char>(*p);
        if (code < kSmallFontFirstChar || code > kSmallFontLastChar) {
            code = '?';
        }
        width += font.glyphs[code - kSmallFontFirstChar].advance;
    }
    return width;
}

namespace {

// "7.30e5": the mantissa with its decimals, the exponent without sign or zeros it needs not.
bool formatScientific(double value, int decimals, char* text, std::size_t size)
{
    char digits[48];
    const std::to_chars_result result =
        std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::scientific, decimals);
    if (result.ec != std::errc{}) {
        return false;
    }
    *result.ptr = '\0';
    char* e = std::strchr(digits, 'e');
    if (e == nullptr) {
        return false;
    }
    // Read before the sign is overwritten below. The exponent has a sign and at least two digits,
    // so "7.30e-04" splits into "7.30e", "-" and "4"; the last digit is kept even when it is zero.
    const bool negative = e[1] == '-';
    const char* exponent = e + 2;
    while (exponent[0] == '0' && exponent[1] != '\0') {
        ++exponent;
    }
    e[1] = '\0';
    const int written = std::snprintf(text, size, "%s%s%s", digits, negative ? "-" : "", exponent);
    return written > 0 && static_cast<std::size_t>(written) < size;
}

} // namespace

bool formatToFit(double value, int width, char* text, std::size_t size)
{
    if (text == nullptr || size == 0) {
        return false;
    }
    if (!std::isfinite(value)) {
        const char* word = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
        return std::snprintf(text, size, "%s", word) > 0 && std::strlen(word) < size;
    }
    char candidate[64];
    char narrowest[64] = "";
    int narrowestWidth = 0;
    const auto tryForm = [&](bool made) {
        // A form that overflowed candidate is passed over, as 1e100 in fixed notation does.
        if (!made) {
            return false;
        }
        const int w = smallFontTextWidth(candidate);
        // On equal widths the earlier form stays, which has more decimals.
        if (narrowest[0] == '\0' || w < narrowestWidth) {
            std::memcpy(narrowest, candidate, sizeof narrowest);
            narrowestWidth = w;
        }
        return w <= width;
    };
    const double magnitude = std::fabs(value);
    bool fits = false;
    if (magnitude >= 0.01 || value == 0.0) {
        fits = tryForm(formatFixed(value, 2, candidate, sizeof candidate));
        // A whole number too long for its decimals reads better whole than in powers of ten.
        if (!fits && magnitude >= 1.0) {
            fits = tryForm(formatFixed(value, 0, candidate, sizeof candidate));
        }
    }
    // Stops as soon as a form fits, so candidate still holds that form afterwards. For 730000 the
    // order is "730000.00", "730000", "7.30e5", "7.3e5", "7e5".
    for (int decimals = 2; decimals >= 0 && !fits; --decimals) {
        fits = tryForm(formatScientific(value, decimals, candidate, sizeof candidate));
    }
    const char* chosen = fits ? candidate : narrowest;
    const std::size_t length = std::strlen(chosen);
    // Gives an empty text rather than a cut one, since a number missing digits would read as
    // another value.
    if (length >= size) {
        text[0] = '\0';
        return false;
    }
    std::memcpy(text, chosen, length + 1);
    return true;
}
