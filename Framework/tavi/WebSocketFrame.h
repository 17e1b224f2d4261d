#ifndef FRAMEWORK_TAVI_WEBSOCKETFRAME_H
#define FRAMEWORK_TAVI_WEBSOCKETFRAME_H

// WebSocket frames (RFC 6455) and the Base64 and digest helpers of the
// upgrade handshake. Pure codec: no sockets, no state between calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tavi {
namespace impl {

/// One frame, or the first frame of a message whose continuations hang off
/// `next`. The payload is held unmasked; `maskingKey` is applied on the wire.
struct WebSocketFrame
{
    WebSocketFrame() = default;
    WebSocketFrame(int32_t opcode, std::string payload);
    /// Frees the chain iteratively, so a long chain of continuation frames
    /// from a peer cannot exhaust the stack.
    ~WebSocketFrame();
    WebSocketFrame(WebSocketFrame const&) = delete;
    WebSocketFrame& operator=(WebSocketFrame const&) = delete;

    uint8_t fin = 1;
    uint8_t rsv1 = 0;
    uint8_t rsv2 = 0;
    uint8_t rsv3 = 0;
    int32_t opcode = 0;
    uint8_t masked = 0;
    uint8_t maskingKey[4] = {0, 0, 0, 0};
    std::string payload;
    std::unique_ptr<WebSocketFrame> next;
};

/// Reads one frame from the start of data. Returns null while the frame is
/// incomplete (the caller keeps the bytes and retries with more); otherwise
/// position is the number of bytes the frame occupies.
std::unique_ptr<WebSocketFrame> parseFrame(std::string_view data, size_t& position);

/// Reads one message (a frame and its continuations up to the first final
/// frame) from the start of data and adds the bytes consumed to position.
/// Null, with position unchanged, while the message is incomplete.
std::unique_ptr<WebSocketFrame> parseMessage(std::string_view data, size_t& position);

/// Whether frame or any frame chained after it is final.
bool hasFinalFrame(WebSocketFrame const* frame);

/// One frame (not its chain) as it goes on the wire.
std::string serialize(WebSocketFrame const& frame);

/// RFC 4648 Base64 with the standard alphabet and "=" padding.
std::string base64Encode(std::string_view bytes);

/// This system has no SHA-1: always empty, so WebSocket upgrades are refused.
std::string sha1Digest(std::string_view bytes);

}  // namespace impl
}  // namespace tavi

#endif
