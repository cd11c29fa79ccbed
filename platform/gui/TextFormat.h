// Numbers as text, the same on every system and in every locale (a host may have set a
// locale whose decimal mark is a comma): what printf's "%.<decimals>f" gives in the C locale.
#pragma once

#include <cstddef>

// Writes at most size bytes with the terminating zero; false (and "" when size > 0) if the
// text does not fit or size is 0.
bool formatFixed(double value, int decimals, char* text, std::size_t size);

// The value in the small font within width pixels (at 100 %): "%.2f" where it fits and shows
// the value (not for a non-zero value below 0.01, which it would show as 0.00); else a whole
// number without decimals; else in the short scientific form "7.30e5", "5.0e-4", "1e38"; the
// first of these that fits, or the narrowest. "inf", "-inf" and "nan" as printf writes them.
bool formatToFit(double value, int width, char* text, std::size_t size);

// The width of a text in the small font at 100 %, as the display draws it.
int smallFontTextWidth(const char* text);
