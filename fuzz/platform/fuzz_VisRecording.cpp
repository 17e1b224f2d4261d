// The event recorder's playback reader on a recording file whose contents are
// the input. No content may crash it or make it read outside the line it
// holds (the sanitizers watch the buffer), every message must name a line of
// the file, and it loads at most one event per line piece: a line feed or
// 4095 bytes, as the reader's 4096-byte reads take them.

#include "platform/visualisation/VisRecordingFile.h"

#include "fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_vis_recording {

VisRegion* const kLcd = reinterpret_cast<VisRegion*>(0x1000);

class Client : public visrec::ReaderClient
{
public:
    void readerMessage(std::string const& text, std::int32_t) override
    {
        // "<file>:<line>: ..." with a line of the file.
        std::size_t const at = text.find(':', file.size());
        if (text.compare(0, file.size(), file) != 0 || at != file.size())
            std::abort();
        long const line = std::strtol(text.c_str() + at + 1, nullptr, 10);
        if (line < 1 || static_cast<std::size_t>(line) > pieces)
            std::abort();
    }
    bool findRegion(std::string const& name, VisRegion*& region) override
    {
        if (name == "NULL")
            region = nullptr;
        else if (name == "render_lcd")
            region = kLcd;
        else
            return false;
        return true;
    }
    void setTimeBase(std::uint64_t) override {}
    bool wantsNotes() const override { return true; }

    std::string file;
    std::size_t pieces = 0;
};

std::size_t countPieces(std::uint8_t const* data, std::size_t size)
{
    std::size_t pieces = 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) {
        ++length;
        if (data[i] == '\n' || length == visrec::RecordingReader::kBufferSize - 1) {
            ++pieces;
            length = 0;
        }
    }
    return pieces + (length != 0 ? 1 : 0);
}

}  // namespace fuzz_vis_recording

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static fuzz_support::ScratchFile const scratch("vis_recording");
    if (!scratch.write(data, size))
        return 0;
    fuzz_vis_recording::Client client;
    client.file = scratch.path;
    // A NUL ends what the reader sees of its piece; the count stays an upper bound.
    client.pieces = fuzz_vis_recording::countPieces(data, size);
    std::vector<visrec::PlaybackEntry> entries;
    visrec::RecordingReader reader(client, scratch.path, entries);
    if (!reader.readFile())
        return 0;
    if (entries.size() > client.pieces)
        std::abort();
    for (visrec::PlaybackEntry const& entry : entries) {
        if (entry.event.eventType >= kVisEventTypeCount)
            std::abort();
        if (entry.event.region != nullptr && entry.event.region != fuzz_vis_recording::kLcd)
            std::abort();
    }
    return 0;
}
