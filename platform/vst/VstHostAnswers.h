// What a front end answers as the VST 2.4 host of the plug-in it carries, the same in every
// format: its version, that it sends MIDI, its rate and block size.
#pragma once

#include "platform/vst/VstAbi.h"

// The answer to opcode into answer; false for the opcodes the front end answers itself
// (automation, editing). sampleRate and blockSize are 0 while the host has none to give.
inline bool answerAsVstHost(VstInt32 opcode, float sampleRate, VstInt32 blockSize, VstIntPtr& answer)
{
    switch (opcode) {
    case audioMasterVersion:
        answer = 2400;
        return true;
    case audioMasterWantMidi:
        answer = 1;
        return true;
    case audioMasterGetSampleRate:
        answer = static_cast<VstIntPtr>(sampleRate);
        return true;
    case audioMasterGetBlockSize:
        answer = blockSize;
        return true;
    default:
        return false;
    }
}
