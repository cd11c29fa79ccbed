// Numbers as text, the same on every system and in every locale (a host may have set a
// locale whose decimal mark is a comma): what printf's "%.<decimals>f" gives in the C locale.
#pragma once

#include <cstddef>

// Writes at most size bytes with the terminating zero; false (and "" when size > 0) if the
// text does not fit or size is 0.
bool formatFixed(double value, int decimals, char* text, std::size_t size);
