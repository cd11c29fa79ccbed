#include "model/ExcitationWindow.h"

#include <cmath>
#include <new>
#include <numbers>

bool ExcitationWindow::reserve()
{
    if (!excitationWindow) {
        excitationWindow.reset(new (std::nothrow) double[kMaxExcitationFrames]());
    }
    return excitationWindow != nullptr;
}

void ExcitationWindow::buildExcitationWindow(std::int32_t type)
{
    fill(type, kMaxExcitationLength);
}

std::int32_t ExcitationWindow::framesAt(std::int32_t length, double sampleRate)
{
    const double frames = std::round(static_cast<double>(length) * sampleRate / kExcitationReferenceRate);
    if (!(frames >= 1.0)) {
        return 1;
    }
    return frames > kMaxExcitationFrames ? kMaxExcitationFrames : static_cast<std::int32_t>(frames);
}

void ExcitationWindow::buildExcitationWindow(std::int32_t type, std::int32_t length, double sampleRate)
{
    excitationLength = length;
    if (sampleRate == kExcitationReferenceRate || length <= 0) {
        fill(type, kMaxExcitationLength);
        return;
    }
    // What the samples add up to at 44.1 kHz, then the same shape over as long a time.
    fill(type, kMaxExcitationLength);
    if (excitationLength <= 0) {
        return; // no room
    }
    double wanted = 0.0;
    for (std::int32_t i = 0; i < excitationLength; ++i) {
        wanted = wanted + excitationWindow[i];
    }
    excitationLength = framesAt(excitationLength, sampleRate);
    fill(type, kMaxExcitationFrames);
    const std::int32_t n = excitationLength;
    double sum = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        sum = sum + excitationWindow[i];
    }
    if (sum != 0.0) {
        const double scale = wanted / sum;
        for (std::int32_t i = 0; i < n; ++i) {
            excitationWindow[i] = excitationWindow[i] * scale;
        }
    } else if (n > 0) {
        // A raised cosine of one sample is silent; the strike it stands for is not.
        excitationWindow[0] = wanted;
    }
}

void ExcitationWindow::fill(std::int32_t type, std::int32_t longest)
{
    constexpr double pi = std::numbers::pi;
    if (type < IMPULSE || type > SINC)
        type = IMPULSE;
    excitationFunction = type;

    if (excitationLength > longest) {
        excitationLength = longest;
    }
    const std::int32_t L = excitationLength;
    if (L <= 0) {
        return;
    }
    if (!reserve()) {
        // No window, no excitation: the length must never promise samples that are not there.
        excitationLength = 0;
        return;
    }
    // Rebuilt in place: only the thread that renders with the window builds it.
    double* w = excitationWindow.get();

    switch (type) {
    case RECT: {
        const double level = std::sqrt(1.0 / L);
        for (std::int32_t i = 0; i < L; ++i)
            w[i] = level;
        break;
    }
    case SIN2: {
        // Closed-form scale: unit energy from three samples on.
        const double scale = std::sqrt(8.0 / (3.0 * L));
        for (std::int32_t i = 0; i < L; ++i) {
            const double s = std::sin(pi * i / L);
            w[i] = scale * (s * s);
        }
        break;
    }
    case SINC: {
        double energy = 0.0;
        for (std::int32_t i = 0; i < L; ++i) {
            const double x = static_cast<double>(i) / L * 2.0 * pi - pi;
            const double v = x == 0.0 ? 1.0 : std::sin(x) / x;
            w[i] = v;
            energy = energy + v * v;
        }
        const double norm = std::sqrt(energy);
        for (std::int32_t i = 0; i < L; ++i)
            w[i] = w[i] / norm;
        break;
    }
    default:
        w[0] = 1.0;
        for (std::int32_t i = 1; i < L; ++i)
            w[i] = 0.0;
        break;
    }
}
