#ifndef FRAMEWORK_TAVI_SERVER_TAVIWIRERECEIVER_H
#define FRAMEWORK_TAVI_SERVER_TAVIWIRERECEIVER_H

#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/server/TaviByteQueue.h"
#include "Framework/tavi/server/TaviWireHandshake.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviLogger;
}

namespace impl {

/// Cuts the byte stream of one connection back into messages: the receiving
/// rules of every wire format, on a byte buffer of its own, with no socket.
///
/// Bytes are added with buffer() and taken out frame by frame by process();
/// frames that cannot be used are skipped or dropped with an error line of
/// the logger, and the receiver resynchronises on the next frame head. Sizes
/// from the network are checked before anything is sized from them: a frame
/// announcing more than the frame limit is handled as implausible, and an
/// HTTP header longer than TaviWireHandshake::kMaxHeaderSize without its end,
/// or a WebSocket message above the limit, ends the connection (process
/// returns Close). Every byte is looked at a bounded number of times, so the
/// work is linear in the bytes received however they are split.
///
/// Used by one thread at a time (the owner's event thread); not thread-safe.
class TaviWireReceiver
{
public:
    using Format = TaviWireHandshake::Format;

    /// Receives what process() cuts from the stream.
    class Handler
    {
    public:
        /// One frame's message: `count` words, 8-byte aligned, valid only
        /// during the call. The words are as received; whether they form a
        /// message is for the handler to check.
        virtual void onMessage(uint64_t const* words, size_t count) = 0;
        /// A WebSocket ping: answer with a pong now.
        virtual void onPing() = 0;
        /// True while the handler takes no more messages: process() then
        /// returns with the rest held, to be cut on a later call.
        virtual bool isHoldingBack() { return false; }

    protected:
        ~Handler() = default;
    };

    enum Result
    {
        Continue,  ///< every complete frame is handled; the rest waits for more bytes
        Close,     ///< the connection must close (see closeText)
    };

    /// The receiver looks at its bytes only while it holds at least this many.
    static constexpr size_t kMinHeldBytes = 20;
    /// Frames announcing more are implausible whatever the limit is set to.
    static constexpr uint64_t kImplausibleSize = 0xFFF00000u;
    static constexpr uint64_t kDefaultMaxFrameSize = uint64_t(256) << 20;

    /// logger: the connection's, not owned, may be null (silent).
    explicit TaviWireReceiver(q0lyn::TaviLogger* logger);
    TaviWireReceiver(TaviWireReceiver const&) = delete;
    TaviWireReceiver& operator=(TaviWireReceiver const&) = delete;

    void setFormat(Format format) { format_ = format; }
    Format getFormat() const { return format_; }
    /// Frames announcing more content bytes than this are implausible; capped
    /// at kImplausibleSize.
    void setMaxFrameSize(uint64_t bytes);
    uint64_t getMaxFrameSize() const { return maxFrameSize_; }
    /// From level 3 on, process() traces the bytes it still holds before each frame.
    void setVerbose(uint32_t verbose) { verbose_ = verbose; }

    /// The bytes received and not yet cut; bytes are appended here. Bytes
    /// leave the front only through discardFront and process.
    TaviByteQueue& buffer() { return buffer_; }
    /// Removes count bytes from the front (a handshake header).
    void discardFront(size_t count);

    /// Offset of the end of a handshake header ("\r\n\r\n" not included) in
    /// the held bytes, or npos while it has not arrived. Searches only bytes
    /// not searched before.
    size_t findHeaderEnd();

    /// Cuts and handles frames of the current format while at least
    /// kMinHeldBytes are held, complete frames are present and the handler
    /// is not holding back.
    Result process(Handler& handler);
    /// The text of the WebSocket close frame to send when process() returned
    /// Close on a WebSocket connection; empty otherwise.
    std::string const& closeText() const { return closeText_; }

private:
    struct ConsumeOnReturn;

    enum Step
    {
        Progress,  ///< a frame (or skipped bytes) left the buffer
        NeedMore,
        Stop,  ///< close the connection
    };

    Step stepTavi(Handler& handler);
    Step stepHttp(Handler& handler);
    Step stepWebSocket(Handler& handler);
    /// Removes count bytes from the front and resets the per-frame state.
    void consume(size_t count);
    void bytesChanged();
    /// Skips garbage up to the first of the heads at or after offset 1 (all
    /// but keep bytes when there is none), with the skipping line.
    void skipGarbage(std::string_view data, std::string_view headA, std::string_view headB, size_t keep);
    void deliverJson(Handler& handler, std::string_view text);
    /// The words of count * 8 bytes into aligned storage (words_).
    void copyWords(char const* bytes, size_t count);
    void logError(char const* format, ...) const __attribute__((format(printf, 2, 3)));
    void logInfo(char const* format, ...) const __attribute__((format(printf, 2, 3)));

    q0lyn::TaviLogger* logger_;
    Format format_ = TaviWireHandshake::TaviU64Json;
    uint64_t maxFrameSize_ = kDefaultMaxFrameSize;
    uint32_t verbose_ = 0;
    TaviByteQueue buffer_;
    std::string closeText_;

    // State of the frame at the front, reset whenever bytes leave the front.
    size_t headerSearched_ = 0;  ///< bytes searched for "\r\n\r\n"
    size_t httpHeaderEnd_ = 0;
    size_t httpFrameSize_ = 0;  ///< complete HTTP frame size once its header is read; 0 before
    bool waitingLogged_ = false;
    size_t webSocketScanned_ = 0;    ///< bytes of non-final WebSocket frames checked
    uint64_t webSocketPayload_ = 0;  ///< their payload bytes

    // Scratch buffers; they keep their storage, so steady receiving allocates nothing.
    std::vector<uint64_t> words_;
    std::string text_;
    q0lyn::TaviU64JsonWriter jsonWords_;
};

}  // namespace impl
}  // namespace tavi

#endif
