/*
 * Routes the extended VST 2.x opcodes to virtual methods that a plug-in overrides. The dispatcher
 * casts the untyped ptr to the record or text an opcode calls for, guards it against null and
 * folds bool answers to 1 or 0. Opcodes it does not list fall through to AudioEffect::dispatcher,
 * which covers the basic set. Calls the other way, such as wantEvents, go through callHost.
 */
#include "platform/vst/AudioEffectX.h"

#include "platform/vst/AEffEditor.h"

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

// For opcodes that need a record or a text buffer, a null ptr is answered here, so the virtual
// methods behind them can use their pointer without checking it.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        return text != nullptr && string2parameter(index, text) ? 1 : 0;
    case effGetNumProgramCategories:
        return getNumCategories();
    case effGetProgramNameIndexed:
        // The category travels in value and the program index in index, so the order of the
        // arguments is swapped compared with the host's call.
        return text != nullptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effCopyProgram:
        return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString:
        return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString:
        return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        // Both codes must match to mean a window scale, which arrives in opt (1.5 is 150 %). Such
        // a call ends here even without an editor, so a vendorSpecific override does not see it.
        if (index == kWindowScaleIndex && value == kWindowScaleValue) {
            return editor != nullptr && editor->setScaleFactor(opt) ? 1 : 0;
        }
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo: {
        // canDo takes a non-const char*, so a null text is replaced by a writable empty string
        // instead of a literal.
        char empty[1] = {'\0'};
        return canDo(text != nullptr ? text : empty);
    }
    case effGetTailSize:
        return getGetTailSize();
    case effGetParameterProperties:
        return ptr != nullptr && getParameterProperties(index, ptr) ? 1 : 0;
    case effKeysRequired:
        // 0 tells the host that the keys are wanted; the default keysRequired(), false, therefore
        // answers 1.
        return keysRequired() ? 0 : 1;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        if (editor == nullptr) {
            return 0;
        }
        // The modifiers come as a float; anything outside a byte is no modifier set.
        const unsigned char modifier = opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
        // The character comes in index and the virtual key in value, of which only the low byte is
        // kept.
        VstKeyCode key{index, static_cast<unsigned char>(value), modifier};
        return opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
    }
    case effSetEditKnobMode:
        return editor != nullptr && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetMidiProgramName:
        return ptr != nullptr ? getMidiProgramName(index, static_cast<MidiProgramName*>(ptr)) : 0;
    case effGetCurrentMidiProgram:
        // 0 would name program 0; without a record there is no current program to report.
        return ptr != nullptr ? getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr)) : -1;
    case effGetMidiProgramCategory:
        return ptr != nullptr ? getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr)) : 0;
    case effHasMidiProgramsChanged:
        return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
        return ptr != nullptr && getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    // Answered 0 on the spot without a virtual call or the base dispatcher; a plug-in that wants
    // to handle one of these has to override dispatcher itself.
    case effBeginSetProgram:
    case effEndSetProgram:
    case effGetSpeakerArrangement:
    case effStartProcess:
    case effStopProcess:
    case effSetProcessPrecision:
    case effGetNumMidiInputChannels:
    case effGetNumMidiOutputChannels:
        return 0;
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategEffect;
}

bool AudioEffectX::wantEvents(VstInt32 filter)
{
    // The filter goes in the value argument, index stays 0. Without a host callHost answers 0, so
    // the result is false.
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}
