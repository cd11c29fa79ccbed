#include "plugin/AudioSettings.h"

SettingsMailbox::~SettingsMailbox()
{
    delete pending.exchange(nullptr, std::memory_order_acquire);
    freeRetired();
}

void SettingsMailbox::post(std::unique_ptr<AudioSettings> settings)
{
    // A record the audio thread never took was never seen by it: free it here.
    delete pending.exchange(settings.release(), std::memory_order_acq_rel);
    freeRetired();
}

std::unique_ptr<AudioSettings> SettingsMailbox::take()
{
    if (pending.load(std::memory_order_relaxed) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<AudioSettings>(pending.exchange(nullptr, std::memory_order_acq_rel));
}

void SettingsMailbox::retire(std::unique_ptr<AudioSettings> settings)
{
    AudioSettings* node = settings.release();
    if (node == nullptr) {
        return;
    }
    node->nextRetired = retired.load(std::memory_order_relaxed);
    while (!retired.compare_exchange_weak(node->nextRetired, node, std::memory_order_release,
                                          std::memory_order_relaxed)) {
    }
}

void SettingsMailbox::freeRetired()
{
    // The whole stack is taken at once, so a push racing with this lands on the new, empty
    // stack and waits for the next post.
    AudioSettings* node = retired.exchange(nullptr, std::memory_order_acquire);
    while (node != nullptr) {
        AudioSettings* next = node->nextRetired;
        delete node;
        node = next;
    }
}
