// The VST 2.x binary interface: the records a host and a plug-in exchange, the opcodes of
// both directions and the flag values. Only layout and numbers live here; the behaviour of
// the plug-in side is in AudioEffect / AudioEffectX.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit Windows has several calling conventions, and a mismatch between host and plug-in would
// corrupt the stack, so each function pointer type below spells out __cdecl. The other targets use
// the platform's default.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

// Declared ahead because the callback types take an AEffect*, while the record itself holds
// pointers of those types.
struct AEffect;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                    VstIntPtr value, void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// The signature of the module's exported entry.
using VstPluginEntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

// Four-character codes are packed most significant byte first: fourCharCode("VstP").
constexpr VstInt32 fourCharCode(const char (&code)[5])
{
    // Each char passes through unsigned char so that a value above 127 is not sign-extended over
    // its neighbours, and the shifts are done unsigned to keep the top byte out of signed
    // overflow. "VstP" is 0x56, 0x73, 0x74, 0x50 and gives 0x56737450. The parameter type char[5]
    // admits only literals of four characters plus the NUL.
    return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}

// Stands in AEffect::magic; createVstEffect rejects a record that carries anything else.
constexpr VstInt32 kEffectMagic = fourCharCode("VstP");
// effVendorSpecific with this index and value carries the host's scale for the editor's
// window in opt (1.0 = 100 %), for plug-ins that answer canDo("supportsViewDpiScaling").
constexpr VstInt32 kWindowScaleIndex = fourCharCode("PreS");
// Pointer-sized because it is compared with the dispatcher's value argument, whereas the index
// above is compared with a 32-bit one.
constexpr VstIntPtr kWindowScaleValue = fourCharCode("AeCs");

// Host and plug-in are built separately and find these fields by offset alone, so their order,
// types and sizes are fixed. The static_asserts at the end of the file pin each offset for both
// targets; a field that is added or moved breaks the build there.
struct AEffect
{
    // On x86_64 four bytes of padding follow, since the dispatcher pointer needs 8-byte alignment;
    // on i686 the pointer follows directly at offset 4.
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A combination of VstAEffectFlags bits. On x86_64 it is followed by four bytes of padding
    // before resvd1.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record to its full size: 136 + 56 = 192 bytes on x86_64 and 88 + 56 = 144 on i686.
    char future[56];
};

// Single bits that are or-ed into AEffect::flags. The positions are part of the interface, so
// unused ones are left as gaps: effFlagsIsSynth is bit 8, value 256.
enum VstAEffectFlags : VstInt32
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Requests from the host to the plug-in, through the dispatcher.
enum AEffectOpcodes : VstInt32
{
    // Hosts send these as plain numbers, so every entry states its value and the gaps have to
    // stay; closing one would shift an opcode onto another request.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    // ptr carries a VstEvents list. VstEventQueue sends it ahead of the audio call that is to play
    // the events.
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    // Shared by private extensions, told apart by index and value; the window scale above is one
    // of them.
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Requests from the plug-in to the host, through the host callback.
enum AudioMasterOpcodes : VstInt32
{
    // A separate number space from the dispatcher opcodes: 0 here is audioMasterAutomate, while 0
    // sent to the plug-in is effOpen.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// The answer to effGetPlugCategory. AudioEffectX picks only between effect and synth, by
// effFlagsIsSynth; another category needs an override of getPlugCategory.
enum VstPlugCategory : VstInt32
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategGenerator = 11,
};

// The value in an event's type field, which tells the reader which of the event structs the
// pointer really refers to.
enum VstEventTypes : VstInt32
{
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of all events. Lists hold VstEvent pointers, so type has to be checked before
// the event is cast to VstMidiEvent or VstMidiSysexEvent; the first four fields are the same in
// all three.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// Has the same 32 bytes as VstEvent: six 4-byte integers make 24, and the eight single bytes from
// midiData on complete it.
struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    // Position in sample frames from the start of the block that is processed next, not an
    // absolute time.
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Up to three message bytes; VstEventQueue::push leaves the fourth, and those a shorter
    // message does not use, at 0.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Larger than VstEvent on x86_64, because the message lies outside the struct behind sysexDump.
// Code that copies events by sizeof(VstEvent) would cut it short there.
struct VstMidiSysexEvent
{
    VstInt32 type; // kVstSysExType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Number of bytes at sysexDump.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// The host's event list; events[] really holds numEvents entries (the 2 is the
// conventional declared size, a host allocates as many as it needs).
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Pointers, not the events themselves, so whoever builds the list must keep the events alive
    // until the dispatcher call returns.
    VstEvent* events[2];
};

// What a host hands to effProcessEvents: a VstEvents with room for capacity pointers.
template <int capacity>
struct VstEventsWithRoom
{
    // The three fields must mirror VstEvents in order and type, or list() would hand out a wrong
    // view.
    VstInt32 numEvents = 0;
    VstIntPtr reserved = 0;
    VstEvent* events[capacity] = {};

    // Reinterprets this same storage and copies nothing, so later changes to numEvents show
    // through the pointer. It relies on equal offsets in both structs, which the static_asserts
    // below check.
    VstEvents* list() { return reinterpret_cast<VstEvents*>(this); }
};

// Edges rather than a size, with top before left: width is right - left and height is bottom -
// top.
struct ERect
{
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

enum VstPinPropertiesFlags : VstInt32
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// 64 + 4 + 4 + 8 + 48 = 128 bytes, with no padding. The plug-in fills it in memory that the host
// passes as ptr.
struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

// The name ends at byte 68 and the four single bytes after it reach 72, so parentCategoryIndex is
// aligned without padding.
struct MidiProgramName
{
    VstInt32 thisProgramIndex;
    char name[64];
    char midiProgram;
    char midiBankMsb;
    char midiBankLsb;
    char reserved;
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};

struct MidiProgramCategory
{
    VstInt32 thisCategoryIndex;
    char name[64];
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};

// Two integers come before the text here, which puts keyName at 8 and not at 4 as in the two
// records above.
struct MidiKeyName
{
    VstInt32 thisProgramIndex;
    VstInt32 thisKeyNumber;
    char keyName[64];
    VstInt32 reserved;
    VstInt32 flags;
};

// String capacities hosts provide (including the terminating NUL).
constexpr int kVstMaxProgNameLen = 24;
// Leaves seven characters and the NUL for a parameter's label, display or name.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

// Layouts real hosts rely on, checked for both targets we build.
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(sizeof(VstEvent) == 32);
// These two offsets are what VstEventsWithRoom::list() depends on; the capacity does not affect
// them, so checking one instance is enough.
static_assert(offsetof(VstEventsWithRoom<8>, reserved) == offsetof(VstEvents, reserved));
static_assert(offsetof(VstEventsWithRoom<8>, events) == offsetof(VstEvents, events));
static_assert(sizeof(ERect) == 8);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(MidiProgramName) == 80);
static_assert(offsetof(MidiProgramName, midiProgram) == 68);
static_assert(offsetof(MidiProgramName, parentCategoryIndex) == 72);
static_assert(sizeof(MidiProgramCategory) == 76);
static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(MidiKeyName, keyName) == 8);

#if defined(__x86_64__) || defined(_M_X64)
// With 8-byte pointers the compiler inserts padding after magic and after flags, hence the steps
// from 0 to 8 and from 56 to 64.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
// Five integers take 20 bytes, 4 of padding follow, and three 8-byte fields make 48.
static_assert(sizeof(VstMidiSysexEvent) == 48);
#elif defined(__i386__) || defined(_M_IX86)
// Pointers and VstIntPtr shrink to 4 bytes here, so the fields follow each other without padding.
static_assert(sizeof(AEffect) == 144);
static_assert(offsetof(AEffect, dispatcher) == 4);
static_assert(offsetof(AEffect, process) == 8);
static_assert(offsetof(AEffect, setParameter) == 12);
static_assert(offsetof(AEffect, getParameter) == 16);
static_assert(offsetof(AEffect, numPrograms) == 20);
static_assert(offsetof(AEffect, numParams) == 24);
static_assert(offsetof(AEffect, numInputs) == 28);
static_assert(offsetof(AEffect, numOutputs) == 32);
static_assert(offsetof(AEffect, flags) == 36);
static_assert(offsetof(AEffect, resvd1) == 40);
static_assert(offsetof(AEffect, resvd2) == 44);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, realQualities) == 52);
static_assert(offsetof(AEffect, offQualities) == 56);
static_assert(offsetof(AEffect, ioRatio) == 60);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, user) == 68);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, version) == 76);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, processDoubleReplacing) == 84);
static_assert(offsetof(AEffect, future) == 88);
static_assert(offsetof(VstEvents, reserved) == 4);
static_assert(offsetof(VstEvents, events) == 8);
// Five integers and three 4-byte fields: 20 + 12 = 32.
static_assert(sizeof(VstMidiSysexEvent) == 32);
#else
#error "unsupported target: the record layouts are checked for x86_64 and i686 only"
#endif
