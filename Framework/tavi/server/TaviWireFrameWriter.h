#ifndef FRAMEWORK_TAVI_SERVER_TAVIWIREFRAMEWRITER_H
#define FRAMEWORK_TAVI_SERVER_TAVIWIREFRAMEWRITER_H

#include "Framework/tavi/server/TaviWireHandshake.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavi {
namespace impl {

/// The frames a sender writes: a head, the content (message words or JSON
/// text, unchanged) and a tail. Heads and tails are built apart from the
/// content, so that a sender appends all three to its queue without copying
/// the content anywhere else. Stateless; any thread.
class TaviWireFrameWriter
{
public:
    using Format = TaviWireHandshake::Format;
    static constexpr size_t kU64JsonHeadSize = 16;

    /// "TaviU64Json:" and the content's byte count (little-endian, 32 bits).
    static void u64JsonHead(char (&head)[kU64JsonHeadSize], uint32_t byteCount);
    /// Replaces out with the head of a frame whose content is textLength
    /// bytes: "TaviJson:<n>:", the HTTP request head (requests and
    /// notifications) or response head, or a WebSocket text frame head.
    static void textHead(Format format, bool response, uint64_t textLength, std::string& out);
    /// Replaces out with the head of a final, unmasked WebSocket frame.
    static void webSocketHead(unsigned opcode, uint64_t payloadLength, std::string& out);
    /// What follows the content: LF for "TaviU64Json:" and "TaviJson:"
    /// frames, nothing for the others.
    static std::string_view tail(Format format);
};

}  // namespace impl
}  // namespace tavi

#endif
