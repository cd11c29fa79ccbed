// The logarithmic map between a host's normalised value (0 to 1) and a physical value over a
// range, and its inverse. Values outside 0..1 extrapolate beyond the range ends.
#pragma once

// exp(ln lower + (ln upper - ln lower) * x)
double logInterpolate(double lower, double upper, double x);
// (ln value - ln lower) / (ln upper - ln lower)
double logPosition(double lower, double upper, double value);
