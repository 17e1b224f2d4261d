#ifndef FRAMEWORK_TAVI_SERVER_TAVIWIREHANDSHAKE_H
#define FRAMEWORK_TAVI_SERVER_TAVIWIREHANDSHAKE_H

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

/// The opening handshake of the protocol's TCP connections: reading a
/// handshake header, choosing the wire format, and the texts both sides send.
/// Works on header text only; the connection adapter feeds it and sends the
/// replies. Stateless; any thread.
class TaviWireHandshake
{
public:
    /// Wire formats; format n owns bit (1 << n) of a format bit set. Number 1
    /// is not used.
    enum Format : uint32_t
    {
        TaviU64Json = 0,
        TaviJson = 2,
        JsonRpcOverHttp = 3,
        WebSocketTaviU64Json = 4,
        WebSocketTaviJson = 5,
    };

    /// A header that has grown past this many bytes without its end closes
    /// the connection.
    static constexpr size_t kMaxHeaderSize = size_t{64} * 1024;

    /// A handshake header taken apart.
    struct Header
    {
        /// The lines, each trimmed; the start line first.
        std::vector<std::string> lines;
        /// The start line's words (at most three, the third holding any
        /// further blanks).
        std::vector<std::string> startWords;
        /// What the peer announced (formatsSupportedByPeer).
        uint64_t formats = 0;
        /// Sec-WebSocket-Key or Sec-WebSocket-Accept.
        std::string webSocketKey;
    };

    /// What the server makes of a client's header.
    struct ServerDecision
    {
        int32_t result = 0;  ///< E_ok, or E_not_compatible for a refusal
        Format format = TaviU64Json;
        uint64_t formats = 0;
        /// The bytes to send: a refusal, the acceptance of the format, or
        /// nothing (JsonRpcOverHttp).
        std::string reply;
        /// The header and its "\r\n\r\n" leave the received bytes, except
        /// after a POST, which is the connection's first message.
        bool removeHeader = true;
        std::string webSocketAccept;
    };

    /// What the client makes of the server's reply.
    struct ClientDecision
    {
        int32_t result = 0;  ///< E_ok or E_not_compatible
        Format format = TaviU64Json;
        uint64_t formats = 0;
    };

    /// Splits a header (the text before "\r\n\r\n") into lines and start-line
    /// words and collects the formats its lines announce. Announced WebSocket
    /// formats stand only when the format choice for them succeeds, which
    /// logs the missing-SHA-1 warning to logger (may be null) in this system.
    static void readHeader(std::string_view text, Format preferred, q0lyn::TaviLogger* logger, Header& out);

    /// The server's answer to a client's header.
    static ServerDecision decideServer(std::string_view text, Format preferred, q0lyn::TaviLogger* logger);
    /// The client's reading of a server's reply header.
    static ClientDecision decideClient(std::string_view text, Format preferred, q0lyn::TaviLogger* logger);

    /// The preferred format when the peer offers it, else the lowest format
    /// offered; E_not_compatible when none is offered or the choice needs
    /// SHA-1, which this system lacks (with a warning to logger, may be null).
    static int32_t chooseFormat(Format preferred, uint64_t formats, Format& chosen, q0lyn::TaviLogger* logger);
    static bool isSha1Available();
    /// Base64 of the SHA-1 digest of key followed by the WebSocket GUID.
    static std::string computeWebSocketAccept(std::string const& key);
    /// The client's opening request, offering the formats from preferred on.
    static std::string connectRequest(Format preferred);

    /// Offset of the first "\r\n\r\n" in data at or after from, or npos. A
    /// caller that waits for more bytes resumes at the size it searched,
    /// so that a header arriving byte by byte is searched once in all.
    static size_t findHeaderEnd(std::string_view data, size_t from);
};

}  // namespace impl
}  // namespace tavi

#endif
