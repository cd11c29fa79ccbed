// Measurements of rendered notes that do not depend on the rate they were rendered at: the
// frequency of a spectral peak, the decay of a level, and a resampler to compare renders.
#pragma once

#include <vector>

// The frequency (Hz) of the strongest peak between low and high Hz in samples[from, from +
// count) at the given rate: a Hann window, an FFT padded eight times over, and a parabola
// through the logarithmic magnitudes around the peak.
double peakFrequency(const std::vector<float>& samples, double rate, int from, int count, double low, double high);

// The level of samples[from, from + count) in dB (RMS, 10 ms windows) fitted by a line against
// time; the result is the time (s) that line takes to fall by 60 dB.
double decayTime60(const std::vector<float>& samples, double rate, int from, int count);

// samples at rate `from` brought to rate `to` with libsamplerate's best converter.
std::vector<float> resample(const std::vector<float>& samples, double from, double to);
