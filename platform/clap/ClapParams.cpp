// The params extension: the bindings' parameters, their values read from and written to the
// VST 2.x plug-in, their texts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clap/ClapAdapter.h"

namespace {

// Nearest whole number, limited to 0 .. count - 1; NaN gives -1.
std::int32_t nearestChoice(double value, std::int32_t count)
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

void copyText(char* dest, std::uint32_t size, const char* text)
{
    if (dest == nullptr || size == 0) {
        return;
    }
    std::snprintf(dest, size, "%s", text != nullptr ? text : "");
}

// A whole number the text is, and nothing else but blanks; false otherwise.
bool wholeNumber(const char* text, long& number)
{
    char* end = nullptr;
    number = std::strtol(text, &end, 10);
    if (end == text) {
        return false;
    }
    while (*end == ' ') {
        ++end;
    }
    return *end == '\0';
}

bool sameName(const char* a, const char* b)
{
    while (*a == ' ') {
        ++a;
    }
    const std::size_t n = std::strlen(a);
    std::size_t m = n;
    while (m > 0 && a[m - 1] == ' ') {
        --m;
    }
    if (std::strlen(b) != m) {
        return false;
    }
    for (std::size_t i = 0; i < m; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

const clap_plugin_params_t ClapAdapter::kParams{
    [](const clap_plugin_t* p) -> std::uint32_t { return of(p)->info.paramCount; },
    [](const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info) { return of(p)->paramInfo(index, info); },
    [](const clap_plugin_t* p, clap_id id, double* value) { return of(p)->paramValue(id, value); },
    [](const clap_plugin_t* p, clap_id id, double value, char* text, std::uint32_t size) {
        return of(p)->valueToText(id, value, text, size);
    },
    [](const clap_plugin_t* p, clap_id id, const char* text, double* value) {
        return of(p)->textToValue(id, text, value);
    },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
        of(p)->flushParams(in, out);
    },
};

const ClapParamBinding* ClapAdapter::binding(clap_id id) const
{
    for (std::uint32_t i = 0; i < info.paramCount; ++i) {
        if (info.params[i].id == id) {
            return &info.params[i];
        }
    }
    return nullptr;
}

bool ClapAdapter::paramInfo(std::uint32_t index, clap_param_info_t* out) const
{
    if (out == nullptr || index >= info.paramCount || effect == nullptr) {
        return false;
    }
    const ClapParamBinding& param = info.params[index];
    *out = clap_param_info_t{};
    out->id = param.id;
    out->flags = CLAP_PARAM_IS_AUTOMATABLE | param.extraFlags;
    out->cookie = nullptr;
    copyText(out->name, sizeof out->name, param.name);
    copyText(out->module, sizeof out->module, param.module);
    out->min_value = 0.0;
    out->default_value = defaults[index];
    switch (param.role) {
    case ClapParamRole::Parameter:
        out->max_value = 1.0;
        break;
    case ClapParamRole::Choice:
        out->flags |= CLAP_PARAM_IS_STEPPED;
        out->max_value = param.choices->count - 1;
        break;
    case ClapParamRole::Program:
        out->flags |= CLAP_PARAM_IS_STEPPED;
        out->max_value = effect->numPrograms > 0 ? effect->numPrograms - 1 : 0;
        break;
    }
    return true;
}

double ClapAdapter::currentValue(const ClapParamBinding& param) const
{
    switch (param.role) {
    case ClapParamRole::Parameter:
        return effect->getParameter(effect, param.index);
    case ClapParamRole::Choice: {
        const float now = effect->getParameter(effect, param.index);
        for (std::int32_t c = 0; c < param.choices->count; ++c) {
            if (param.choices->reported[c] == now) {
                return c;
            }
        }
        return 0.0;
    }
    case ClapParamRole::Program:
        return static_cast<double>(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f));
    }
    return 0.0;
}

bool ClapAdapter::paramValue(clap_id id, double* value) const
{
    const ClapParamBinding* param = binding(id);
    if (param == nullptr || value == nullptr || effect == nullptr) {
        return false;
    }
    *value = currentValue(*param);
    return true;
}

void ClapAdapter::applyValue(const ClapParamBinding& param, double value)
{
    if (std::isnan(value)) {
        return;
    }
    switch (param.role) {
    case ClapParamRole::Parameter: {
        const float x = value <= 0.0 ? 0.0f : (value >= 1.0 ? 1.0f : static_cast<float>(value));
        // A value the plug-in reports already changes nothing: a host that sends back what it
        // read (at the start, restoring a session) must not move a count that the way through
        // single precision would round down.
        if (x != effect->getParameter(effect, param.index)) {
            effect->setParameter(effect, param.index, x);
        }
        break;
    }
    case ClapParamRole::Choice: {
        // The trigger pressed as often as it takes to reach the choice, as a VST 2.x host's
        // user would press it.
        const ClapChoices& choices = *param.choices;
        const std::int32_t wanted = nearestChoice(value, choices.count);
        const auto now = static_cast<std::int32_t>(currentValue(param));
        for (std::int32_t n = (wanted - now + choices.count) % choices.count; n > 0; --n) {
            effect->setParameter(effect, param.index, choices.triggerValue);
        }
        break;
    }
    case ClapParamRole::Program: {
        const std::int32_t wanted = nearestChoice(value, effect->numPrograms);
        if (wanted >= 0 && wanted != effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0.0f)) {
            effect->dispatcher(effect, effSetProgram, 0, wanted, nullptr, 0.0f);
            valuesMoved.store(true, std::memory_order_relaxed); // every value follows the program
        }
        break;
    }
    }
}

void ClapAdapter::applyParam(const clap_event_header_t* event)
{
    const auto* change = reinterpret_cast<const clap_event_param_value_t*>(event);
    const ClapParamBinding* param = binding(change->param_id);
    if (param == nullptr) {
        return;
    }
    applyValue(*param, change->value);
    reported[param - info.params].store(currentValue(*param), std::memory_order_relaxed);
}

void ClapAdapter::flushParams(const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (effect == nullptr) {
        return;
    }
    const std::uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = in->get(in, i);
        if (event != nullptr && event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE &&
            event->size >= sizeof(clap_event_param_value_t)) {
            applyParam(event);
        }
    }
    drainOut(out);
    if (valuesMoved.load(std::memory_order_relaxed) && host->request_callback != nullptr) {
        host->request_callback(host);
    }
}

void ClapAdapter::noticeMovedValues(bool dirty)
{
    if (effect == nullptr) {
        return;
    }
    valuesMoved.store(false, std::memory_order_relaxed);
    bool moved = false;
    for (std::uint32_t i = 0; i < info.paramCount; ++i) {
        const double now = currentValue(info.params[i]);
        if (now != reported[i].load(std::memory_order_relaxed)) {
            reported[i].store(now, std::memory_order_relaxed);
            moved = true;
        }
    }
    if (!moved) {
        return;
    }
    if (hostParams != nullptr && hostParams->rescan != nullptr) {
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    }
    if (dirty && hostState != nullptr && hostState->mark_dirty != nullptr) {
        hostState->mark_dirty(host);
    }
}

void ClapAdapter::automated(VstInt32 index, ClapOutEvent::Kind kind)
{
    for (std::uint32_t i = 0; i < info.paramCount; ++i) {
        const ClapParamBinding& param = info.params[i];
        if (param.role == ClapParamRole::Program || param.index != index) {
            continue;
        }
        ClapOutEvent event{kind, param.id, 0.0};
        if (kind == ClapOutEvent::changed) {
            // What the plug-in made of the value: a choice's trigger reaches the host as the
            // choice it led to, and a press's release, which changes nothing, not at all.
            event.value = currentValue(param);
            if (param.role == ClapParamRole::Choice && event.value == reported[i].load(std::memory_order_relaxed)) {
                return;
            }
            reported[i].store(event.value, std::memory_order_relaxed);
        }
        if (outQueue.push(event) && hostParams != nullptr && hostParams->request_flush != nullptr) {
            hostParams->request_flush(host);
        }
        return;
    }
}

bool ClapAdapter::valueToText(clap_id id, double value, char* text, std::uint32_t size) const
{
    const ClapParamBinding* param = binding(id);
    if (param == nullptr || text == nullptr || size == 0 || effect == nullptr || std::isnan(value)) {
        return false;
    }
    switch (param->role) {
    case ClapParamRole::Parameter:
        if (info.valueText != nullptr) {
            return info.valueText(effect, param->index, value, text, size);
        }
        std::snprintf(text, size, "%.3f", value);
        return true;
    case ClapParamRole::Choice:
        copyText(text, size, param->choices->names[nearestChoice(value, param->choices->count)]);
        return true;
    case ClapParamRole::Program: {
        char name[kVstMaxProgNameLen + 1] = {};
        // Wider than the protocol's 24 bytes: a plug-in that writes more stays inside.
        char room[256] = {};
        const std::int32_t program = nearestChoice(value, effect->numPrograms);
        if (program < 0 || effect->dispatcher(effect, effGetProgramNameIndexed, program, -1, room, 0.0f) == 0) {
            return false;
        }
        std::memcpy(name, room, sizeof name - 1);
        copyText(text, size, name);
        return true;
    }
    }
    return false;
}

bool ClapAdapter::textToValue(clap_id id, const char* text, double* value) const
{
    const ClapParamBinding* param = binding(id);
    if (param == nullptr || text == nullptr || value == nullptr || effect == nullptr) {
        return false;
    }
    long number = 0;
    switch (param->role) {
    case ClapParamRole::Parameter:
        return info.textValue != nullptr && info.textValue(effect, param->index, text, value);
    case ClapParamRole::Choice:
        for (std::int32_t c = 0; c < param->choices->count; ++c) {
            if (sameName(text, param->choices->names[c])) {
                *value = c;
                return true;
            }
        }
        if (wholeNumber(text, number) && number >= 0 && number < param->choices->count) {
            *value = static_cast<double>(number);
            return true;
        }
        return false;
    case ClapParamRole::Program:
        for (VstInt32 p = 0; p < effect->numPrograms; ++p) {
            char room[256] = {};
            if (effect->dispatcher(effect, effGetProgramNameIndexed, p, -1, room, 0.0f) != 0 &&
                sameName(text, room)) {
                *value = p;
                return true;
            }
        }
        if (wholeNumber(text, number) && number >= 0 && number < effect->numPrograms) {
            *value = static_cast<double>(number);
            return true;
        }
        return false;
    }
    return false;
}
