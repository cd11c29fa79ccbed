// One session with the instrument's window, played the same way into Tensora.so under X11
// (XTest) and into Tensora.dll under Wine (window messages): a knob dragged, the type key,
// the wheel, a click on the volume track, two range steps on the borders page, the about
// screen with a blocked click. What the plug-in ends with (its sixteen parameters, the
// gestures the host heard) is written as text, so that the two builds can be compared
// byte for byte, and the window's last picture with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/GuiTypes.h"
#include "platform/vst/VstAbi.h"

struct SessionStep
{
    enum Kind { Press, Move, Release, Wheel };
    Kind kind;
    CPoint where;  // in the editor's window
    float notches; // Wheel: positive away from the user
};

inline const std::vector<SessionStep>& instrumentSession()
{
    static const std::vector<SessionStep> steps{
        // Young's modulus, dragged up in one move.
        {SessionStep::Press, {61, 39}, 0},
        {SessionStep::Move, {61, 9}, 0},
        {SessionStep::Release, {61, 9}, 0},
        // The input-type key: RECT.
        {SessionStep::Press, {200, 167}, 0},
        {SessionStep::Release, {200, 167}, 0},
        // One notch up on the harmonics knob.
        {SessionStep::Wheel, {271, 239}, 1.0f},
        // A free click low on the volume track.
        {SessionStep::Press, {340, 250}, 0},
        {SessionStep::Release, {340, 250}, 0},
        // The borders page: halve the upper bounds of Young's modulus and of tension, back.
        {SessionStep::Press, {390, 40}, 0},
        {SessionStep::Release, {390, 40}, 0},
        {SessionStep::Press, {30, 62}, 0},
        {SessionStep::Release, {30, 62}, 0},
        {SessionStep::Press, {310, 62}, 0},
        {SessionStep::Release, {310, 62}, 0},
        {SessionStep::Press, {390, 40}, 0},
        {SessionStep::Release, {390, 40}, 0},
        // The about screen; the page button does nothing under it; a click closes it.
        {SessionStep::Press, {200, 110}, 0},
        {SessionStep::Release, {200, 110}, 0},
        {SessionStep::Press, {390, 40}, 0},
        {SessionStep::Release, {390, 40}, 0},
        {SessionStep::Press, {200, 150}, 0},
        {SessionStep::Release, {200, 150}, 0},
    };
    return steps;
}

// A gesture call the host heard: audioMasterAutomate, audioMasterBeginEdit or audioMasterEndEdit.
struct SessionCall
{
    VstInt32 opcode;
    VstInt32 index;
    float value;
};

inline std::uint32_t floatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Floats as their bits: the two C libraries need not print a float alike.
inline std::string sessionReport(const float (&parameters)[16], const std::vector<SessionCall>& calls)
{
    std::string report;
    char line[64];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(line, sizeof line, "parameter %d %08lx\n", i, static_cast<unsigned long>(floatBits(parameters[i])));
        report += line;
    }
    for (const SessionCall& call : calls) {
        const char* name = call.opcode == audioMasterAutomate    ? "automate"
                           : call.opcode == audioMasterBeginEdit ? "beginEdit"
                                                                 : "endEdit";
        if (call.opcode == audioMasterAutomate) {
            std::snprintf(line, sizeof line, "%s %d %08lx\n", name, static_cast<int>(call.index),
                          static_cast<unsigned long>(floatBits(call.value)));
        } else {
            std::snprintf(line, sizeof line, "%s %d\n", name, static_cast<int>(call.index));
        }
        report += line;
    }
    return report;
}

inline bool writeSessionFiles(const std::string& stem, const std::string& report,
                              const std::vector<std::uint32_t>& picture)
{
    std::FILE* text = std::fopen((stem + ".txt").c_str(), "wb");
    if (text == nullptr) {
        return false;
    }
    bool written = std::fwrite(report.data(), 1, report.size(), text) == report.size();
    written = std::fclose(text) == 0 && written;
    std::FILE* raw = std::fopen((stem + ".raw").c_str(), "wb");
    if (raw == nullptr) {
        return false;
    }
    written = std::fwrite(picture.data(), 4, picture.size(), raw) == picture.size() && written;
    return std::fclose(raw) == 0 && written;
}
