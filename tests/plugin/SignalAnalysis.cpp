/*
 * Reduces a stretch of samples to one number, a frequency by way of FFTW or a decay time by way of
 * a line fit, or converts a whole signal through libsamplerate. The functions work independently,
 * and from + count must stay within the samples.
 */
#include "tests/plugin/SignalAnalysis.h"

#include <fftw3.h>
#include <samplerate.h>

#include <cmath>
#include <numbers>

double peakFrequency(const std::vector<float>& samples, double rate, int from, int count, double low, double high)
{
    // The padded size sets the bin spacing: 1000 samples at 44100 Hz give 8192 points, so bins 5.4
    // Hz apart.
    int size = 1;
    while (size < 8 * count) {
        size *= 2;
    }
    double* in = fftw_alloc_real(static_cast<std::size_t>(size));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < size; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / count);
        in[i] = i < count ? samples[static_cast<std::size_t>(from + i)] * hann : 0.0;
    }
    fftw_execute(plan);
    // The tiny addend keeps the logarithm of an empty bin finite.
    auto level = [&](int bin) { return std::log(std::hypot(out[bin][0], out[bin][1]) + 1e-300); };
    const double binHz = rate / size;
    int best = static_cast<int>(std::ceil(low / binHz));
    for (int bin = best; bin <= static_cast<int>(high / binHz); ++bin) {
        if (level(bin) > level(best)) {
            best = bin;
        }
    }
    // Both neighbours are read, so low must lie above 0 Hz and high below half the rate.
    const double a = level(best - 1);
    const double b = level(best);
    const double c = level(best + 1);
    // In bins: levels 1, 3, 2 give 0.5 * -1 / -3 = 0.17, towards the louder neighbour.
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return (best + offset) * binHz;
}

double decayTime60(const std::vector<float>& samples, double rate, int from, int count)
{
    const int window = static_cast<int>(std::lround(rate * 0.01));
    double st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
    int n = 0;
    for (int start = from; start + window <= from + count; start += window) {
        double energy = 0.0;
        for (int i = start; i < start + window; ++i) {
            energy += static_cast<double>(samples[static_cast<std::size_t>(i)]) * samples[static_cast<std::size_t>(i)];
        }
        const double t = (start - from + window / 2.0) / rate;
        const double db = 10.0 * std::log10(energy / window + 1e-300);
        st += t;
        sl += db;
        stt += t * t;
        stl += t * db;
        ++n;
    }
    // Least squares, in dB per second; one window alone would give 0 / 0. A slope of -30 returns 2
    // s.
    const double slope = (n * stl - st * sl) / (n * stt - st * st);
    return -60.0 / slope;
}

std::vector<float> resample(const std::vector<float>& samples, double from, double to)
{
    const double ratio = to / from;
    std::vector<float> out(static_cast<std::size_t>(std::ceil(samples.size() * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = static_cast<long>(samples.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    // A failed conversion shows as an empty result.
    if (src_simple(&data, SRC_SINC_BEST_QUALITY, 1) != 0) {
        return {};
    }
    // Cuts the spare room down to the frames really written.
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    return out;
}
