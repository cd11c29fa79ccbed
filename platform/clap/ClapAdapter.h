// A CLAP plug-in over a VST 2.x plug-in. Every CLAP call becomes the calls a VST 2.x host
// makes, all through the plug-in's AEffect record, so both formats render the same samples
// for the same blocks:
//
//   activate / deactivate    effSetSampleRate, effSetBlockSize, effMainsChanged on / off;
//   process                  the block's notes and MIDI as VstMidiEvents at their frame
//                            (effProcessEvents), then processReplacing; a parameter event
//                            inside the block ends the piece before it, so it acts at its
//                            own frame, as a VST 2.x host's setParameter between two blocks;
//   params                   getParameter / setParameter, a choice reached by pressing its
//                            trigger, the program through effSetProgram;
//   state                    the VST 2.x bank chunk (effGetChunk / effSetChunk), byte for byte;
//   gui, timer-support       the plug-in's editor (effEditOpen in the host's window,
//                            effEditIdle on the host's timer, effEditClose); its automation
//                            goes to the host as parameter events in the next process or flush.
//
// The threads are the host's: process on the audio thread, everything else on the main
// thread. Nothing on the audio thread allocates, locks or makes a system call.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "clap/events.h"
#include "clap/ext/gui.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/timer-support.h"
#include "clap/host.h"
#include "clap/process.h"
#include "platform/clap/ClapInfo.h"
#include "platform/clap/ClapOutQueue.h"

class ClapAdapter
{
public:
    // The plug-in for a host, before init; null when the host is unusable or out of memory.
    static const clap_plugin_t* create(const ClapPluginInfo& info, const clap_host_t* host);

private:
    ClapAdapter(const ClapPluginInfo& info, const clap_host_t* host);
    ~ClapAdapter();
    ClapAdapter(const ClapAdapter&) = delete;
    ClapAdapter& operator=(const ClapAdapter&) = delete;

    static ClapAdapter* of(const clap_plugin_t* plugin);

    // clap_plugin
    bool init();
    bool activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    void reset();
    clap_process_status process(const clap_process_t* process);
    const void* extension(const char* id) const;
    void onMainThread();

    // Audio side of process().
    void queueNote(const clap_event_header_t* event, std::uint32_t deltaFrames);
    void queueMidi(const std::uint8_t* bytes, std::uint32_t deltaFrames);
    void flushEvents();
    void flushBefore(std::uint32_t end);
    void render(float* const* outputs, std::uint32_t from, std::uint32_t to);
    void drainOut(const clap_output_events_t* out);

    // params (ClapParams.cpp)
    const ClapParamBinding* binding(clap_id id) const;
    bool paramInfo(std::uint32_t index, clap_param_info_t* info) const;
    bool paramValue(clap_id id, double* value) const;
    double currentValue(const ClapParamBinding& param) const;
    bool valueToText(clap_id id, double value, char* text, std::uint32_t size) const;
    bool textToValue(clap_id id, const char* text, double* value) const;
    // Any thread the host allows for parameter changes: the audio thread, or the main
    // thread while the plug-in is not active.
    void applyParam(const clap_event_header_t* event);
    void applyValue(const ClapParamBinding& param, double value);
    void flushParams(const clap_input_events_t* in, const clap_output_events_t* out);
    // Main thread: when the plug-in's values moved by themselves (a program switch, a range
    // stepped in the window, a state restored), tells the host to read them again, and
    // with dirty that there is something new to save.
    void noticeMovedValues(bool dirty = true);

    // state (ClapState.cpp)
    bool saveState(const clap_ostream_t* stream) const;
    bool loadState(const clap_istream_t* stream);

    // gui and timer-support (ClapGui.cpp)
    bool guiCreate(const char* api, bool floating);
    void guiDestroy();
    bool guiSize(std::uint32_t* width, std::uint32_t* height) const;
    bool guiSetParent(const clap_window_t* window);
    bool guiShow();
    bool guiHide();
    void openEditor();
    void closeEditor();
    void onTimer(clap_id timer);

    // The VST 2.x host callback: the plug-in's questions and its editor's automation.
    static VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt);
    void automated(VstInt32 index, ClapOutEvent::Kind kind);

    static const clap_plugin_params_t kParams;
    static const clap_plugin_state_t kState;
    static const clap_plugin_gui_t kGui;
    static const clap_plugin_timer_support_t kTimer;

    clap_plugin_t plugin;
    const ClapPluginInfo& info;
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_timer_support_t* hostTimer = nullptr;
    const clap_host_state_t* hostState = nullptr;

    AEffect* effect = nullptr;
    bool active = false;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 0;

    // The events of one piece of a block.
    static constexpr VstInt32 kEventCapacity = 512;
    std::unique_ptr<VstEventsWithRoom<kEventCapacity>> eventList;
    std::unique_ptr<VstMidiEvent[]> midiEvents;
    // Where the channels the host gives no buffer for are written; kScratchFrames per piece.
    static constexpr std::uint32_t kScratchFrames = 1024;
    std::unique_ptr<float[]> scratch;

    ClapOutQueue outQueue;
    std::unique_ptr<double[]> defaults; // per parameter, what a fresh plug-in holds
    // Per parameter, what the host was last told or told us; any thread.
    std::unique_ptr<std::atomic<double>[]> reported;
    std::atomic<bool> valuesMoved{false}; // set by the audio side after a program switch

    // The window.
    bool guiCreated = false;
    bool editorOpen = false;
    bool hasParent = false;
    clap_window_t parent = {};
    bool timerRegistered = false;
    clap_id timer = CLAP_INVALID_ID;
};
