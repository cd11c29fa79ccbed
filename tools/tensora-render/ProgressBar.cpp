#include "tools/tensora-render/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr auto kQuietStart = std::chrono::milliseconds(1000);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kWidth = 30;

} // namespace

ProgressBar::ProgressBar(bool enabled, std::int64_t expectedFrames, int sampleRate)
    : enabled_(enabled), expectedFrames_(std::max<std::int64_t>(expectedFrames, 1)), sampleRate_(sampleRate),
      started_(Clock::now())
{
}

bool ProgressBar::terminalAttached()
{
    return isatty(STDERR_FILENO) == 1;
}

void ProgressBar::update(std::int64_t framesDone)
{
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - started_ < kQuietStart || (drawn_ && now - lastDrawn_ < kRedrawInterval)) {
        return;
    }
    lastDrawn_ = now;
    drawn_ = true;
    // Past the last event the render is in its tail, whose length is not known in advance.
    const double fraction = std::min(1.0, static_cast<double>(framesDone) / static_cast<double>(expectedFrames_));
    const int filled = static_cast<int>(fraction * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) {
        bar[i] = i < filled ? '#' : '-';
    }
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\rrendering [%s] %3d%%  %.1f s of audio rendered%s", bar, static_cast<int>(fraction * 100.0),
                 static_cast<double>(framesDone) / sampleRate_, framesDone > expectedFrames_ ? " (tail)" : "");
    std::fflush(stderr);
}

void ProgressBar::finish()
{
    if (drawn_) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        drawn_ = false;
    }
}
