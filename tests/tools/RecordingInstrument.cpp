// A minimal VST 2.x instrument for testing hosts, written against the raw record only. It
// logs every host call it receives to the file named by TENSORA_TEST_LOG and makes audio a
// test can check to the frame: at each note-on a click of velocity / 127 on the left channel
// (half of it on the right) at the event's exact deltaFrames, and 0.1 while any key is held.
// TENSORA_TEST_HUM=1 adds a constant 0.01 that never stops; TENSORA_TEST_SLOW_MS sleeps in
// every block; TENSORA_TEST_GAIN multiplies the output; TENSORA_TEST_LOG_BLOCKS=1 logs the
// length of every block; TENSORA_TEST_EFFECT=1 makes it a silent effect instead of an
// instrument. Built with ENTRY_AS_MAIN it exports only the entry named main.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/vst/VstAbi.h"

namespace {

constexpr int kParams = 3;
constexpr int kPrograms = 4;
const char* const kParamNames[kParams] = {"alpha", "Beta Gain", "gamma"};
const char* const kProgramNames[kPrograms] = {"First", "Second Take", "third", ""};

struct Instrument
{
    AEffect effect{};
    audioMasterCallback host = nullptr;
    float params[kParams] = {0.0f, 0.0f, 0.0f};
    int program = 0;
    int held = 0;
    long long block = 0;
    bool hum = false;
    bool asEffect = false;
    bool logBlocks = false;
    float gain = 1.0f;
    int slowMs = 0;
    // This block's note-ons: frame and velocity.
    int clickFrames[512];
    float clickLevels[512];
    int clicks = 0;
};

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logLine(const char* format, ...)
{
    const char* path = std::getenv("TENSORA_TEST_LOG");
    if (path == nullptr) {
        return;
    }
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

Instrument* self(AEffect* effect)
{
    return static_cast<Instrument*>(effect->object);
}

void processEvents(Instrument& instrument, const VstEvents* events)
{
    for (int i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event->type != kVstMidiType) {
            logLine("event %lld other type %d", instrument.block, event->type);
            continue;
        }
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int status = static_cast<unsigned char>(midi->midiData[0]);
        const int key = static_cast<unsigned char>(midi->midiData[1]);
        const int velocity = static_cast<unsigned char>(midi->midiData[2]);
        logLine("event %lld %d %02x %d %d size %d", instrument.block, midi->deltaFrames, status, key, velocity,
                midi->byteSize);
        if ((status & 0xF0) == 0x90 && velocity > 0) {
            ++instrument.held;
            if (instrument.clicks < 512) {
                instrument.clickFrames[instrument.clicks] = midi->deltaFrames;
                instrument.clickLevels[instrument.clicks] = static_cast<float>(velocity) / 127.0f;
                ++instrument.clicks;
            }
        } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
            instrument.held = instrument.held > 0 ? instrument.held - 1 : 0;
        }
    }
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    Instrument& instrument = *self(effect);
    switch (opcode) {
    case effOpen:
        logLine("open hostrate %ld hostblock %ld", static_cast<long>(instrument.host(effect, audioMasterGetSampleRate,
                                                                                    0, 0, nullptr, 0.0f)),
                static_cast<long>(instrument.host(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f)));
        return 0;
    case effClose:
        logLine("close");
        delete &instrument;
        return 1;
    case effSetProgram:
        instrument.program = static_cast<int>(value);
        logLine("program %d", instrument.program);
        return 0;
    case effGetProgram:
        return instrument.program;
    case effGetProgramName:
        if (ptr != nullptr) {
            std::strcpy(static_cast<char*>(ptr), kProgramNames[instrument.program]);
        }
        return 0;
    case effGetProgramNameIndexed:
        if (ptr == nullptr || index < 0 || index >= kPrograms) {
            return 0;
        }
        std::strcpy(static_cast<char*>(ptr), kProgramNames[index]);
        return 1;
    case effGetParamDisplay:
        if (ptr != nullptr && index == 1) {
            std::snprintf(static_cast<char*>(ptr), 8, "%.1f", static_cast<double>(instrument.params[1] * 20.0f - 10.0f));
        }
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr && index == 1) {
            std::strcpy(static_cast<char*>(ptr), "dB");
        }
        return 0;
    case effGetPlugCategory:
        return instrument.asEffect ? kPlugCategEffect : kPlugCategSynth;
    case effGetEffectName:
        if (ptr != nullptr) {
            std::strcpy(static_cast<char*>(ptr), "Recorder");
        }
        return 1;
    case effGetVendorString:
        if (ptr != nullptr) {
            std::strcpy(static_cast<char*>(ptr), "Tests");
        }
        return 1;
    case effGetVendorVersion:
        return 7;
    case effGetParamName:
        if (ptr != nullptr && index >= 0 && index < kParams) {
            std::strcpy(static_cast<char*>(ptr), kParamNames[index]);
        }
        return 0;
    case effSetSampleRate:
        logLine("rate %g", static_cast<double>(opt));
        return 0;
    case effSetBlockSize:
        logLine("block %ld", static_cast<long>(value));
        return 0;
    case effMainsChanged:
        logLine("mains %ld", static_cast<long>(value));
        return 0;
    case effProcessEvents:
        processEvents(instrument, static_cast<const VstEvents*>(ptr));
        return 1;
    default:
        return 0;
    }
}

void setParameter(AEffect* effect, VstInt32 index, float value)
{
    if (index >= 0 && index < kParams) {
        self(effect)->params[index] = value;
        logLine("param %d %g", index, static_cast<double>(value));
    }
}

float getParameter(AEffect* effect, VstInt32 index)
{
    return index >= 0 && index < kParams ? self(effect)->params[index] : 0.0f;
}

void processReplacing(AEffect* effect, float** /*inputs*/, float** outputs, VstInt32 frames)
{
    Instrument& instrument = *self(effect);
    if (instrument.logBlocks) {
        logLine("process %lld %d", instrument.block, static_cast<int>(frames));
    }
    const float level = (instrument.held > 0 ? 0.1f : 0.0f) + (instrument.hum ? 0.01f : 0.0f);
    for (int i = 0; i < frames; ++i) {
        outputs[0][i] = level * instrument.gain;
    }
    for (int c = 0; c < instrument.clicks; ++c) {
        if (instrument.clickFrames[c] >= 0 && instrument.clickFrames[c] < frames) {
            outputs[0][instrument.clickFrames[c]] = instrument.clickLevels[c] * instrument.gain;
        }
    }
    if (instrument.asEffect) {
        for (int i = 0; i < frames; ++i) {
            outputs[0][i] = 0.0f;
        }
    }
    if (effect->numOutputs > 1) {
        for (int i = 0; i < frames; ++i) {
            outputs[1][i] = outputs[0][i] * 0.5f;
        }
    }
    instrument.clicks = 0;
    ++instrument.block;
    if (instrument.slowMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(instrument.slowMs));
    }
}

AEffect* createInstrument(audioMasterCallback host)
{
    logLine("hostversion %ld", static_cast<long>(host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f)));
    auto* instrument = new Instrument;
    instrument->host = host;
    const char* hum = std::getenv("TENSORA_TEST_HUM");
    instrument->hum = hum != nullptr && std::strcmp(hum, "1") == 0;
    const char* slow = std::getenv("TENSORA_TEST_SLOW_MS");
    instrument->slowMs = slow != nullptr ? std::atoi(slow) : 0;
    const char* gain = std::getenv("TENSORA_TEST_GAIN");
    instrument->gain = gain != nullptr ? static_cast<float>(std::atof(gain)) : 1.0f;
    const char* logBlocks = std::getenv("TENSORA_TEST_LOG_BLOCKS");
    instrument->logBlocks = logBlocks != nullptr && std::strcmp(logBlocks, "1") == 0;
    const char* asEffect = std::getenv("TENSORA_TEST_EFFECT");
    instrument->asEffect = asEffect != nullptr && std::strcmp(asEffect, "1") == 0;
    const char* outputs = std::getenv("TENSORA_TEST_OUTPUTS");

    AEffect& effect = instrument->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = dispatcher;
    effect.setParameter = setParameter;
    effect.getParameter = getParameter;
    effect.processReplacing = processReplacing;
    effect.numPrograms = kPrograms;
    effect.numParams = kParams;
    effect.numInputs = 0;
    effect.numOutputs = outputs != nullptr ? std::atoi(outputs) : 2;
    effect.flags = effFlagsCanReplacing | (instrument->asEffect ? 0 : effFlagsIsSynth);
    effect.ioRatio = 1.0f;
    effect.object = instrument;
    effect.uniqueID = fourCharCode("TsRI");
    effect.version = 1;
    return &effect;
}

} // namespace

#ifdef ENTRY_AS_MAIN
// A C++ function cannot be called main with this signature; the symbol gets the name instead.
extern "C" __attribute__((visibility("default"))) AEffect* mainEntry(audioMasterCallback host) __asm__("main");
extern "C" AEffect* mainEntry(audioMasterCallback host)
{
    return createInstrument(host);
}
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return createInstrument(host);
}
#endif
