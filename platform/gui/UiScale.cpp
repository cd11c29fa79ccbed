/*
 * Settles on one drawn scale: chooseUiScale takes the first source that says something, and
 * uiScaleForFactor rounds its factor to the nearest entry of kUiScales.
 */
#include "platform/gui/UiScale.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

int uiScaleForFactor(double factor)
{
    if (!std::isfinite(factor) || factor <= 0.0) {
        return 100;
    }
    int best = kUiScales[0];
    for (const int scale : kUiScales) {
        // The strict comparison over ascending scales keeps the smaller on a tie: 1.25 is 25 away
        // from both 100 and 150 and gives 100.
        if (std::fabs(factor * 100.0 - scale) < std::fabs(factor * 100.0 - best)) {
            best = scale;
        }
    }
    return best;
}

bool parseScaleFactor(const char* text, double& factor)
{
    if (text == nullptr) {
        return false;
    }
    const char* end = text + std::strlen(text);
    double value = 0.0;
    const auto [stop, code] = std::from_chars(text, end, value);
    // Trailing characters fail too, as in "1.5x", and factor is then left untouched.
    if (stop == text || code != std::errc() || stop != end) {
        return false;
    }
    factor = value;
    return true;
}

int chooseUiScale(const UiScaleSources& sources)
{
    // A negative or NaN factor also ends the search here, giving 100.
    if (sources.host != 0.0) {
        return uiScaleForFactor(sources.host);
    }
    if (sources.system != 0.0) {
        return uiScaleForFactor(sources.system);
    }
    if (sources.user != nullptr && sources.user[0] != '\0') {
        double factor = 0.0;
        return parseScaleFactor(sources.user, factor) ? uiScaleForFactor(factor) : 100;
    }
    return 100;
}

const char* userUiScale()
{
    return std::getenv("TENSORA_UI_SCALE");
}
