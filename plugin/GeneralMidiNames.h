// The General MIDI Level 1 program names the instrument offers a host, channel by channel:
// the 128 instruments in their 16 families on every channel, a single kit on the drum
// channel. Names only: nothing here changes the sound.
#pragma once

#include "platform/vst/VstAbi.h"

constexpr VstInt32 kGmNumPrograms = 128;
constexpr VstInt32 kGmNumCategories = 17;
constexpr VstInt32 kGmNumChannels = 16;
constexpr VstInt32 kGmDrumChannel = 9; // MIDI channel 10

extern const char* const gmProgramNames[kGmNumPrograms];
extern const char* const gmCategoryNames[kGmNumCategories];
// Category i holds the programs p with gmCategoryFirstProgram[i] <= p < gmCategoryFirstProgram[i + 1].
extern const VstInt32 gmCategoryFirstProgram[kGmNumCategories + 1];

// The program channelPrograms[c] is what channel c plays.
using GmChannelPrograms = VstInt32[kGmNumChannels];

// Each writes only the record fields it names; a null record gets the "nothing" answer
// (0, -1 or false) and nothing is written.

// Fills the record for program thisProgramIndex; answers the channel's program count,
// or 0 (record untouched) when thisProgramIndex is not a program.
VstInt32 gmGetMidiProgramName(VstInt32 channel, MidiProgramName* name);
// Writes the channel's program to thisProgramIndex and fills the record; answers the
// program, or -1 for a channel outside 0..15.
VstInt32 gmGetCurrentMidiProgram(VstInt32 channel, MidiProgramName* current, const GmChannelPrograms& channelPrograms);
// Names category thisCategoryIndex; answers the channel's category count.
VstInt32 gmGetMidiProgramCategory(VstInt32 channel, MidiProgramCategory* category);
// The lists never change.
bool gmHasMidiProgramsChanged(VstInt32 channel);
// There are no key names: clears the record's name and answers false.
bool gmGetMidiKeyName(VstInt32 channel, MidiKeyName* keyName);
// Name, program number, bank bytes and category of program p on the channel.
void gmFillMidiProgramName(VstInt32 channel, VstInt32 program, MidiProgramName* name);
