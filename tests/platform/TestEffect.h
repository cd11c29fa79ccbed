// A tiny instrument on the platform base for driving it as a host does, and a host
// callback that keeps what the plug-in asked of it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst/AEffGUIEditor.h"
#include "platform/vst/AudioEffectX.h"

// Plays both ends of the plug-in interface and records what passes between them. testHost is a
// callback to build a TestEffect with; it appends a HostCall to the global hostLog and takes its
// version answer from there. TestEffect and TestEditor turn incoming calls into text lines in
// their own log, which tests compare as strings. Both can also count their destruction through a
// pointer, so a test can tell whether they were deleted.
struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    float parameterSeen; // the plug-in's parameter `index` at the time of the call
};

struct HostLog
{
    std::vector<HostCall> calls;
    VstIntPtr versionAnswer = 2400;
};

// Being inline, it is one object in the whole test program, however many files include this
// header.
inline HostLog hostLog;

inline VstIntPtr VSTCALLBACK testHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                      void* /*ptr*/, float opt)
{
    // Stays -1 when the call is not audioMasterAutomate or brings no record to ask.
    float seen = -1.0f;
    if (effect != nullptr && opcode == audioMasterAutomate) {
        // Calls back into the plug-in from inside its own host call, so the log shows whether the
        // parameter was stored before the host was told.
        seen = effect->getParameter(effect, index);
    }
    hostLog.calls.push_back({opcode, index, value, opt, seen});
    return opcode == audioMasterVersion ? hostLog.versionAnswer : 0;
}

// Every override writes one line into `log`, so a test sees which call an opcode reached
// and with what arguments; the buffer and record overrides write through their pointer.
class TestEffect : public AudioEffectX
{
public:
    explicit TestEffect(audioMasterCallback host, int* destroyed = nullptr)
        : AudioEffectX(host, 3, 4), destroyed(destroyed)
    {
    }
    ~TestEffect() override
    {
        // The counter belongs to the test and must outlive this object; null means nobody is
        // counting.
        if (destroyed != nullptr) {
            ++*destroyed;
        }
    }

    std::vector<std::string> log;
    bool wantsKeys = false;
    float parameters[4] = {};

    void open() override { note("open"); }
    void close() override { note("close"); }
    void setProgram(VstInt32 program) override
    {
        note("setProgram %d", program);
        curProgram = program;
    }
    void setProgramName(char* name) override { note("setProgramName %s", name); }
    void getProgramName(char* name) override { put(name, "getProgramName"); }
    void getParameterLabel(VstInt32 index, char* label) override { put(label, "getParameterLabel", index); }
    void getParameterDisplay(VstInt32 index, char* text) override { put(text, "getParameterDisplay", index); }
    void getParameterName(VstInt32 index, char* text) override { put(text, "getParameterName", index); }
    void setSampleRate(float rate) override
    {
        note("setSampleRate %g", rate);
        // Passed on after logging, because the override would otherwise hide the base's own
        // handling of the rate.
        AudioEffectX::setSampleRate(rate);
    }
    void setBlockSize(VstInt32 size) override
    {
        note("setBlockSize %d", size);
        AudioEffectX::setBlockSize(size);
    }
    void suspend() override { note("suspend"); }
    void resume() override { note("resume"); }
    void setParameter(VstInt32 index, float value) override
    {
        note("setParameter %d %g", index, value);
        // An index outside 0 to 3 is still logged but stores nothing, and getParameter answers 0
        // for it.
        if (index >= 0 && index < 4) {
            parameters[index] = value;
        }
    }
    // Writes no log line, so testHost's read-back during automation leaves the log as it was.
    float getParameter(VstInt32 index) override { return index >= 0 && index < 4 ? parameters[index] : 0.0f; }
    void processReplacing(float** /*inputs*/, float** outputs, VstInt32 frames) override
    {
        note("processReplacing %d", frames);
        // Touches just the first sample of the first output, so a caller must supply at least that
        // one, whatever frames says.
        outputs[0][0] = 0.25f;
    }
    void process(float** /*inputs*/, float** outputs, VstInt32 frames) override
    {
        note("process %d", frames);
        outputs[0][0] += 0.5f;
    }

    VstInt32 processEvents(VstEvents* events) override
    {
        note("processEvents %d", events->numEvents);
        return 1;
    }
    bool canParameterBeAutomated(VstInt32 index) override
    {
        note("canParameterBeAutomated %d", index);
        return index < 4;
    }
    bool string2parameter(VstInt32 index, char* text) override
    {
        note("string2parameter %d %s", index, text);
        return true;
    }
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override
    {
        note("getProgramNameIndexed %d %d", category, index);
        std::strcpy(text, "indexed");
        return true;
    }
    bool copyProgram(VstInt32 destination) override
    {
        note("copyProgram %d", destination);
        return destination == 1;
    }
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override
    {
        note("getInputProperties %d", index);
        properties->flags = 7;
        return true;
    }
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override
    {
        note("getOutputProperties %d", index);
        // Written before the index is judged: for index 2 the record holds 3 although the answer
        // is false.
        properties->flags = 3;
        return index < 2;
    }
    bool getEffectName(char* name) override { return put(name, "getEffectName"); }
    bool getVendorString(char* text) override { return put(text, "getVendorString"); }
    bool getProductString(char* text) override { return put(text, "getProductString"); }
    VstInt32 getVendorVersion() override { return 1000; }
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* /*ptr*/, float opt) override
    {
        note("vendorSpecific %d %ld %g", index, static_cast<long>(value), opt);
        return 77;
    }
    VstInt32 canDo(char* text) override
    {
        note("canDo '%s'", text);
        return std::strcmp(text, "receiveVstEvents") == 0 ? 1 : -1;
    }
    bool getParameterProperties(VstInt32 index, void* properties) override
    {
        note("getParameterProperties %d", index);
        static_cast<char*>(properties)[0] = 1;
        return true;
    }
    bool keysRequired() override { return wantsKeys; }
    VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* name) override
    {
        note("getMidiProgramName %d", channel);
        name->midiProgram = 5;
        // Answers such as 128 here and 17 below cannot be mistaken for a plain true, so a test can
        // see the number come through unchanged.
        return 128;
    }
    VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* current) override
    {
        note("getCurrentMidiProgram %d", channel);
        current->thisProgramIndex = channel;
        return channel;
    }
    VstInt32 getMidiProgramCategory(VstInt32 channel, MidiProgramCategory* category) override
    {
        note("getMidiProgramCategory %d", channel);
        category->flags = 0;
        return 17;
    }
    bool hasMidiProgramsChanged(VstInt32 channel) override
    {
        note("hasMidiProgramsChanged %d", channel);
        return channel == 2;
    }
    bool getMidiKeyName(VstInt32 channel, MidiKeyName* keyName) override
    {
        note("getMidiKeyName %d", channel);
        keyName->keyName[0] = '\0';
        return true;
    }

    // Reach the protected base calls from a test.
    using AudioEffect::callHost;

private:
    // The attribute lets the compiler check arguments against the format; its positions are 2 and
    // 3 because the hidden this is 1.
    __attribute__((format(printf, 2, 3))) void note(const char* format, ...)
    {
        // vsnprintf cuts a longer line to 127 characters and still terminates it, so a long name
        // shows up shortened in the log.
        char line[128];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        log.emplace_back(line);
    }
    // A negative index means none was given: getEffectName logs "getEffectName", while
    // getParameterLabel with index 2 logs "getParameterLabel 2". The caller's buffer needs room
    // for five bytes, "text" and its terminator.
    bool put(char* text, const char* what, VstInt32 index = -1)
    {
        if (index < 0) {
            note("%s", what);
        } else {
            note("%s %d", what, index);
        }
        std::strcpy(text, "text");
        return true;
    }

    int* destroyed;
};

// An editor that keeps a log of the calls the dispatcher makes into it.
class TestEditor : public AEffGUIEditor
{
public:
    TestEditor(AudioEffect* effect, int* destroyed = nullptr) : AEffGUIEditor(effect), destroyed(destroyed)
    {
        // ERect runs top, left, bottom, right, so this is 400 wide and 300 high.
        rect = {0, 0, 300, 400};
    }
    ~TestEditor() override
    {
        if (destroyed != nullptr) {
            ++*destroyed;
        }
    }

    std::vector<std::string> log;
    bool openSucceeds = true;
    VstKeyCode lastKey{};

    bool open(void* ptr) override
    {
        // The base opens even when openSucceeds is false; that flag changes just the answer the
        // caller gets.
        AEffGUIEditor::open(ptr);
        log.push_back("open");
        return openSucceeds;
    }
    void close() override
    {
        log.push_back("close");
        AEffGUIEditor::close();
    }
    void idle() override
    {
        log.push_back("idle");
        AEffGUIEditor::idle();
    }
    void update() override { log.push_back("update"); }
    VstInt32 onKeyDown(VstKeyCode& key) override
    {
        // Copied, since key is the caller's and may be gone when the test looks.
        lastKey = key;
        log.push_back("onKeyDown");
        return 1;
    }
    VstInt32 onKeyUp(VstKeyCode& key) override
    {
        lastKey = key;
        log.push_back("onKeyUp");
        return -1;
    }
    bool setKnobMode(VstInt32 mode) override
    {
        log.push_back("setKnobMode " + std::to_string(mode));
        return true;
    }

    ERect* rectAddress() { return &rect; }

private:
    int* destroyed;
};
