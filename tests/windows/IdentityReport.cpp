// Writes, as text, everything a host learns about a VST 2.x instrument by asking: the
// record's fields, names, versions, category, capabilities, pins, programs, parameter names,
// labels and displays, and the General MIDI names. The same source builds for Linux and for
// both Windows architectures, so that the answers of Tensora.dll under Wine can be compared
// line by line with those of Tensora.so.
//   IdentityReport <plug-in module> <output file>
// Exit status: 0 written, 1 the module did not load, 2 bad arguments, 3 the output could
// not be written.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/vst/VstAbi.h"
#include "tools/vsthost/PluginModule.h"

namespace {

// Answers the host version question with 2400 and every other opcode with 0. The effect argument
// is ignored, so a plug-in may call this while it is still being loaded, before its record exists.
VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Collects the answers in memory, one line per question and in the order asked. Nothing goes to
// disk until the questions are over, so the plug-in can be unloaded before the file is opened.
class Report
{
public:
    explicit Report(PluginModule& module) : module(module) {}

    // Appends one line such as programName = 0 "Piano". A null text leaves the quotes out and an
    // empty one prints "", so the two stay distinct. The text is read up to its first NUL.
    void line(const std::string& what, long long answer, const char* text = nullptr)
    {
        text_ += what + " = " + std::to_string(answer);
        if (text != nullptr) {
            text_ += " \"" + std::string(text) + "\"";
        }
        text_ += "\n";
    }

    // Asks with a buffer larger than any answer may be, filled beforehand, so that a text
    // without its terminator shows.
    void text(const std::string& what, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0)
    {
        char buffer[256];
        // An opcode that writes nothing leaves 255 '#' in the report; "abc" written without its
        // NUL shows as abc and 252 '#'. The NUL put into the last byte keeps the read inside the
        // buffer in both cases.
        std::memset(buffer, '#', sizeof buffer);
        buffer[sizeof buffer - 1] = '\0';
        const VstIntPtr answer = module.dispatch(opcode, index, value, buffer);
        line(what, answer, buffer);
    }

    const std::string& result() const { return text_; }

private:
    // Held by reference: once main has reset the module, only result() may still be called.
    PluginModule& module;
    std::string text_;
};

// Builds names such as paramName[3]. An empty first argument gives just the bracket, which the
// MIDI questions append for a second index, as in midiProgramName[9][63].
std::string indexed(const char* what, int index)
{
    return std::string(what) + "[" + std::to_string(index) + "]";
}

// Puts the questions in a fixed order, because the reports of two builds are compared line by
// line. The plug-in must have been opened; it is left on program 0.
void ask(PluginModule& module, Report& r)
{
    const AEffect* e = module.effect();
    r.line("magic", e->magic);
    r.line("numPrograms", e->numPrograms);
    r.line("numParams", e->numParams);
    r.line("numInputs", e->numInputs);
    r.line("numOutputs", e->numOutputs);
    r.line("flags", e->flags);
    r.line("initialDelay", e->initialDelay);
    r.line("uniqueID", e->uniqueID);
    r.line("version", e->version);
    // Fractions are scaled and cut to whole numbers, so the report holds no floating-point text: a
    // ratio of 0.5 becomes 500.
    r.line("ioRatio*1000", static_cast<long long>(e->ioRatio * 1000.0f));
    // Function pointers are reported as 1 or 0, since their addresses would differ from build to
    // build.
    r.line("process set", e->process != nullptr);
    r.line("processReplacing set", e->processReplacing != nullptr);
    r.line("processDoubleReplacing set", e->processDoubleReplacing != nullptr);

    r.text("effectName", effGetEffectName);
    r.text("vendor", effGetVendorString);
    r.text("product", effGetProductString);
    r.line("vendorVersion", module.dispatch(effGetVendorVersion));
    r.line("vstVersion", module.dispatch(effGetVstVersion));
    r.line("plugCategory", module.dispatch(effGetPlugCategory));
    r.line("keysRequired", module.dispatch(effKeysRequired));
    r.line("tailSize", module.dispatch(effGetTailSize));
    r.line("numProgramCategories", module.dispatch(effGetNumProgramCategories));
    r.line("midiInputChannels", module.dispatch(effGetNumMidiInputChannels));
    for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                   "midiProgramNames", "offline", "bypass", "supportsViewDpiScaling", "noSuchThing"}) {
        // The dispatcher takes a writable pointer, so it gets a copy and not the string literal.
        // The longest name in the list has 22 characters and fits whole.
        char name[64];
        std::snprintf(name, sizeof name, "%s", capability);
        r.line(std::string("canDo ") + capability, module.dispatch(effCanDo, 0, 0, name));
    }
    for (int pin = 0; pin < 3; ++pin) {
        VstPinProperties p{};
        const VstIntPtr answer = module.dispatch(effGetOutputProperties, pin, 0, &p);
        // A pin answered with 0 prints an empty label, whatever was written into the structure,
        // and gets no flags line.
        r.line(indexed("output", pin), answer, answer != 0 ? p.label : "");
        if (answer != 0) {
            r.line(indexed("output flags", pin), p.flags, p.shortLabel);
        }
    }
    VstPinProperties input{};
    r.line("input[0]", module.dispatch(effGetInputProperties, 0, 0, &input));

    // Runs one index past the last program, so that the answer to an index out of range is in the
    // report too.
    for (int program = 0; program < e->numPrograms + 1; ++program) {
        r.text(indexed("programNameIndexed", program), effGetProgramNameIndexed, program);
    }
    // Names, displays and values are asked again under each program, as they may depend on the one
    // selected. Each pass adds 2 lines and 5 per parameter: 2 programs of 16 parameters would give
    // 164.
    for (int program = 0; program < e->numPrograms; ++program) {
        module.dispatch(effSetProgram, 0, program);
        r.line("program", module.dispatch(effGetProgram));
        r.text("programName", effGetProgramName);
        for (int p = 0; p < e->numParams; ++p) {
            r.text(indexed("paramName", p), effGetParamName, p);
            r.text(indexed("paramLabel", p), effGetParamLabel, p);
            r.text(indexed("paramDisplay", p), effGetParamDisplay, p);
            r.line(indexed("canBeAutomated", p), module.dispatch(effCanBeAutomated, p));
            AEffect* self = module.effect();
            // Read through the record's own function pointer and not the dispatcher; a value of
            // 0.5 is written as 500000.
            r.line(indexed("parameter*1e6", p), static_cast<long long>(self->getParameter(self, p) * 1e6f));
        }
    }
    // The MIDI questions below are then asked with program 0 selected, whatever the loop ended on.
    module.dispatch(effSetProgram, 0, 0);

    // The first and last channels, and channel 9 counted from zero, which General MIDI reserves
    // for percussion.
    for (int channel : {0, 9, 15}) {
        for (int program : {0, 1, 63, 127}) {
            // Zeroed anew for each question, so an unanswered one prints an empty name and not the
            // one before it. The program index is input and has to be set before the call.
            MidiProgramName name{};
            name.thisProgramIndex = program;
            const VstIntPtr answer = module.dispatch(effGetMidiProgramName, channel, 0, &name);
            r.line(indexed("midiProgramName", channel) + indexed("", program), answer, name.name);
        }
        MidiProgramName current{};
        // The name is passed as a pointer and read only inside line(), after the dispatch has
        // filled it, so the order in which the arguments are evaluated does not matter.
        r.line(indexed("currentMidiProgram", channel), module.dispatch(effGetCurrentMidiProgram, channel, 0, &current),
               current.name);
        MidiProgramCategory category{};
        r.line(indexed("midiProgramCategory", channel),
               module.dispatch(effGetMidiProgramCategory, channel, 0, &category), category.name);
        r.line(indexed("midiProgramsChanged", channel), module.dispatch(effHasMidiProgramsChanged, channel));
        MidiKeyName key{};
        key.thisKeyNumber = 60;
        r.line(indexed("midiKeyName", channel), module.dispatch(effGetMidiKeyName, channel, 0, &key), key.keyName);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: IdentityReport <plug-in module> <output file>\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<PluginModule> module = PluginModule::load(argv[1], hostCallback, error);
    if (!module) {
        std::fprintf(stderr, "IdentityReport: %s\n", error.c_str());
        return 1;
    }
    module->dispatch(effOpen);
    Report report(*module);
    ask(*module, report);
    // Unloads the plug-in before any output is made; the report owns its text and outlives it.
    module.reset();

    // Binary mode: the same bytes on both systems.
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "IdentityReport: cannot create %s\n", argv[2]);
        return 3;
    }
    const std::string& text = report.result();
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
    // The close comes first in the condition so that it happens even after a short write, and
    // because buffered bytes may fail to reach the disk only then.
    if (std::fclose(file) != 0 || written != text.size()) {
        std::fprintf(stderr, "IdentityReport: cannot write %s\n", argv[2]);
        return 3;
    }
    return 0;
}
