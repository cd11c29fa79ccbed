#include "platform/vst/VstParamTarget.h"

#include <cmath>

std::int32_t nearestStep(double value, std::int32_t count)
{
    if (std::isnan(value) || count <= 0) {
        return -1;
    }
    if (value <= 0.0) {
        return 0;
    }
    if (value >= static_cast<double>(count - 1)) {
        return count - 1;
    }
    return static_cast<std::int32_t>(std::floor(value + 0.5));
}

double vstPlainValue(AEffect* effect, VstParamRole role, VstInt32 index, const VstChoices* choices)
{
    switch (role) {
    case VstParamRole::Parameter:
        return effect->getParameter(effect, index);
    case VstParamRole::Choice: {
        const float now = effect->getParameter(effect, index);
        for (std::int32_t c = 0; c < choices->count; ++c) {
            if (choices->reported[c] == now) {
                return c;
            }
        }
        return 0.0;
    }
    case VstParamRole::Program:
        return static_cast<double>(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f));
    }
    return 0.0;
}

bool vstApplyPlain(AEffect* effect, VstParamRole role, VstInt32 index, const VstChoices* choices, double value)
{
    if (std::isnan(value)) {
        return false;
    }
    switch (role) {
    case VstParamRole::Parameter: {
        const float x = value <= 0.0 ? 0.0f : (value >= 1.0 ? 1.0f : static_cast<float>(value));
        // A value the plug-in reports already changes nothing: a host that sends back what it
        // read (at the start, restoring a session) must not move a count that the way through
        // single precision would round down.
        if (x != effect->getParameter(effect, index)) {
            effect->setParameter(effect, index, x);
        }
        return false;
    }
    case VstParamRole::Choice: {
        // The trigger pressed as often as it takes to reach the choice, as a VST 2.x host's
        // user would press it.
        const std::int32_t wanted = nearestStep(value, choices->count);
        const auto now = static_cast<std::int32_t>(vstPlainValue(effect, role, index, choices));
        for (std::int32_t n = (wanted - now + choices->count) % choices->count; n > 0; --n) {
            effect->setParameter(effect, index, choices->triggerValue);
        }
        return false;
    }
    case VstParamRole::Program: {
        const std::int32_t wanted = nearestStep(value, effect->numPrograms);
        if (wanted >= 0 && wanted != effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f)) {
            effect->dispatcher(effect, effSetProgram, 0, wanted, nullptr, 0.0f);
            return true;
        }
        return false;
    }
    }
    return false;
}
