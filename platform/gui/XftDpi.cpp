/*
 * Walks the resource text line by line and turns the last Xft.dpi entry into a factor of 96 dpi.
 */
#include "platform/gui/XftDpi.h"

#include <charconv>
#include <cmath>
#include <cstring>

double xftDpiScale(const char* resources)
{
    if (resources == nullptr) {
        return 0.0;
    }
    double factor = 0.0;
    // One resource a line, "name:\tvalue"; the last setting of a name counts.
    for (const char* line = resources; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) {
            end = line + std::strlen(line);
        }
        constexpr char kName[] = "Xft.dpi:";
        // The bound is strict, so a line that ends at the colon does not count as a setting.
        if (static_cast<std::size_t>(end - line) > sizeof kName - 1 &&
            std::strncmp(line, kName, sizeof kName - 1) == 0) {
            const char* value = line + sizeof kName - 1;
            while (value < end && (*value == ' ' || *value == '\t')) {
                ++value;
            }
            const char* stop = end;
            while (stop > value && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r')) {
                --stop;
            }
            double dpi = 0.0;
            const auto [last, code] = std::from_chars(value, stop, dpi);
            // The whole trimmed value must parse: "144" gives 1.5, but "144x" stops before its end
            // and gives 0, replacing what an earlier line set.
            factor = (code == std::errc() && last == stop && std::isfinite(dpi) && dpi > 0.0) ? dpi / 96.0 : 0.0;
        }
        line = *end == '\0' ? end : end + 1;
    }
    return factor;
}
