#include "model/ExcitationWindow.h"

#include <cmath>
#include <new>
#include <numbers>

bool ExcitationWindow::reserve()
{
    if (!excitationWindow) {
        excitationWindow.reset(new (std::nothrow) double[kMaxExcitationLength]());
    }
    return excitationWindow != nullptr;
}

void ExcitationWindow::buildExcitationWindow(std::int32_t type)
{
    constexpr double pi = std::numbers::pi;
    if (type < IMPULSE || type > SINC)
        type = IMPULSE;
    excitationFunction = type;

    if (excitationLength > kMaxExcitationLength) {
        excitationLength = kMaxExcitationLength;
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
