#ifndef TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_WIREPEER_H
#define TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_WIREPEER_H

#include "Framework/zg/support/OSSocket.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavi {
namespace test {

/// A debugger's end of a loopback connection that shares nothing with the
/// transport under test but the operating-system layer: it sends raw bytes
/// and reads raw bytes with a time-out. Used by one thread.
class WirePeer
{
public:
    using Words = std::vector<uint64_t>;

    explicit WirePeer(uint16_t port);
    /// Takes over a connected stream handle (one end of a socket pair, or a
    /// connection a test accepted), which it closes.
    struct Adopt
    {};
    WirePeer(Adopt, os_socket_t connected);
    ~WirePeer();
    WirePeer(WirePeer const&) = delete;
    WirePeer& operator=(WirePeer const&) = delete;

    void send(std::string_view bytes);
    /// Sends one byte at a time, each in its own send call.
    void sendByteByByte(std::string_view bytes);
    /// Half-closes the connection: the server reads the end of the stream.
    void shutdownSending();
    void close();

    /// Reads until `complete` returns the length of a complete unit at the
    /// front of what was read (0: not yet); returns that unit and keeps the
    /// rest. Empty when the time-out passes or the server closes first.
    std::string receive(size_t (*complete)(std::string const&), std::chrono::milliseconds timeout);
    /// A handshake reply, up to and including "\r\n\r\n".
    std::string receiveHeader(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// The message words of one "TaviU64Json:" frame.
    Words receiveU64Json(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// The JSON text of one "TaviJson:" frame.
    std::string receiveTaviJson(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// One HTTP message, header and body.
    std::string receiveHttp(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Reads until the server closes the connection; true when it did in
    /// time. What arrived before the close is left in pending().
    bool waitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::string const& pending() const { return pending_; }

    /// "TaviU64Json:" frame of `words`, as a peer writes it.
    static std::string u64JsonFrame(Words const& words);
    static std::string taviJsonFrame(std::string const& text);
    static std::string httpPost(std::string const& body);

private:
    /// Reads what arrives within `timeout`; false when the server closed.
    bool readSome(std::chrono::milliseconds timeout);

    os_socket_t socket_ = os_invalid_socket;
    os_socket_poller_t poller_ = nullptr;
    std::string pending_;
    bool closedByServer_ = false;
};

}  // namespace test
}  // namespace tavi

#endif
