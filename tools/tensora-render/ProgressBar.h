// A progress bar on standard error, for renders that take longer than about a second. It
// appears only when enabled (standard error is a terminal and --quiet was not given).
#pragma once

#include <chrono>
#include <cstdint>

class ProgressBar
{
public:
    ProgressBar(bool enabled, std::int64_t expectedFrames, int sampleRate);
    ~ProgressBar() { finish(); }

    void update(std::int64_t framesDone);
    // Clears the bar's line, if it was drawn.
    void finish();

    // Standard error is a terminal.
    static bool terminalAttached();

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool drawn_ = false;
    std::int64_t expectedFrames_;
    int sampleRate_;
    Clock::time_point started_;
    Clock::time_point lastDrawn_;
};
