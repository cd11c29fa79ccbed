// The state extension: the VST 2.x plug-in's bank chunk, the very bytes a VST 2.x host keeps
// in its session, so a state moves between the formats unchanged.
#include <vector>

#include "platform/clap/ClapAdapter.h"

namespace {

// More than any state of ours; a stream that goes on past it is not one.
constexpr std::size_t kLongestState = 1 << 20;

} // namespace

const clap_plugin_state_t ClapAdapter::kState{
    [](const clap_plugin_t* p, const clap_ostream_t* stream) { return of(p)->saveState(stream); },
    [](const clap_plugin_t* p, const clap_istream_t* stream) { return of(p)->loadState(stream); },
};

bool ClapAdapter::saveState(const clap_ostream_t* stream) const
{
    if (effect == nullptr || stream == nullptr || stream->write == nullptr ||
        (effect->flags & effFlagsProgramChunks) == 0) {
        return false;
    }
    void* data = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f); // the bank
    if (size <= 0 || data == nullptr) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (VstIntPtr done = 0; done < size;) {
        const std::int64_t n = stream->write(stream, bytes + done, static_cast<std::uint64_t>(size - done));
        if (n <= 0 || n > size - done) {
            return false;
        }
        done += static_cast<VstIntPtr>(n);
    }
    return true;
}

bool ClapAdapter::loadState(const clap_istream_t* stream)
{
    if (effect == nullptr || stream == nullptr || stream->read == nullptr ||
        (effect->flags & effFlagsProgramChunks) == 0) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    for (;;) {
        const std::int64_t n = stream->read(stream, piece, sizeof piece);
        if (n < 0 || n > static_cast<std::int64_t>(sizeof piece)) {
            return false;
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > kLongestState) {
            return false;
        }
        try {
            bytes.insert(bytes.end(), piece, piece + n);
        } catch (...) {
            return false;
        }
    }
    if (bytes.empty() || effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()),
                                            bytes.data(), 0.0f) == 0) {
        return false;
    }
    noticeMovedValues(false); // the host restored it: nothing to save
    return true;
}
