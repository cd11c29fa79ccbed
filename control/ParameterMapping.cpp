#include "control/ParameterMapping.h"

#include <cmath>

double logInterpolate(double lower, double upper, double x)
{
    // ln lower is added back after the product, not folded into it: the counts truncate the
    // result, so the last bit decides between 999 and 1000.
    const double lnLower = std::log(lower);
    return std::exp(lnLower + (std::log(upper) - lnLower) * x);
}

double logPosition(double lower, double upper, double value)
{
    const double lnLower = std::log(lower);
    return (std::log(value) - lnLower) / (std::log(upper) - lnLower);
}
