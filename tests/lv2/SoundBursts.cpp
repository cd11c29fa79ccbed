// Finds the notes in a recording of a repeating note pattern: the stretches of sound between
// silences, measured in 10 ms windows.
//
//   tensora_sound_bursts FILE PERIOD
//
// Passes (exit 0) when the recording starts silent, then holds at least three bursts of
// sound, each clearly audible and followed by silence, that start PERIOD frames apart to
// within a few JACK periods. Prints every burst either way.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kQuiet = 1e-6;   // below this a window is silence
constexpr double kAudible = 1e-3; // a burst must peak above this
constexpr long kWindow = 441;     // 10 ms at 44.1 kHz
constexpr long kTolerance = 2048 + kWindow;

struct Burst
{
    long start;
    long end;
    double peak;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tensora_sound_bursts FILE PERIOD\n");
        return 2;
    }
    const long period = std::atol(argv[2]);
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], sf_strerror(nullptr));
        return 2;
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    std::printf("%s: %ld frames, %d channels, %d Hz\n", argv[1], static_cast<long>(got), info.channels,
                info.samplerate);

    std::vector<Burst> bursts;
    bool inBurst = false;
    long leadingSilence = -1;
    for (long w = 0; (w + 1) * kWindow <= got; ++w) {
        double peak = 0.0;
        for (long f = w * kWindow; f < (w + 1) * kWindow; ++f) {
            for (int c = 0; c < info.channels; ++c) {
                peak = std::fmax(peak, std::fabs(samples[static_cast<std::size_t>(f * info.channels + c)]));
            }
        }
        if (peak >= kQuiet) {
            if (!inBurst) {
                bursts.push_back({w * kWindow, w * kWindow, 0.0});
                inBurst = true;
                if (leadingSilence < 0) {
                    leadingSilence = w * kWindow;
                }
            }
            bursts.back().end = (w + 1) * kWindow;
            bursts.back().peak = std::fmax(bursts.back().peak, peak);
        } else {
            inBurst = false;
        }
    }
    // The last burst may be cut by the end of the recording.
    if (inBurst) {
        bursts.pop_back();
    }
    for (const Burst& b : bursts) {
        std::printf("sound from frame %ld to %ld, peak %.6f\n", b.start, b.end, b.peak);
    }

    bool ok = true;
    if (leadingSilence < info.samplerate / 4) {
        std::printf("FAIL: no silence before the first note (sound from frame %ld)\n", leadingSilence);
        ok = false;
    }
    if (bursts.size() < 3) {
        std::printf("FAIL: %zu complete bursts of sound, expected at least 3\n", bursts.size());
        ok = false;
    }
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        if (bursts[i].peak < kAudible) {
            std::printf("FAIL: burst %zu peaks at %.2e only\n", i, bursts[i].peak);
            ok = false;
        }
        if (i > 0 && std::labs(bursts[i].start - bursts[i - 1].start - period) > kTolerance) {
            std::printf("FAIL: burst %zu starts %ld frames after the one before, expected %ld\n", i,
                        bursts[i].start - bursts[i - 1].start, period);
            ok = false;
        }
    }
    if (!ok) {
        return 1;
    }
    std::printf("PASS: the notes sound where they were played\n");
    return 0;
}
