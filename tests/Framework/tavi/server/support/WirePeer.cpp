/*
 * Plays the client side of a connection in raw bytes: static helpers build the frames, send writes
 * them, and the receive calls cut complete units off the front of pending_. Each receive call
 * gives receive a length function that returns 0 until its unit is whole, and readSome appends
 * whatever the socket holds in between. Bytes behind a unit stay in pending_ for the next call, so
 * a test has to ask for units in the order in which they arrive.
 */
#include "support/WirePeer.h"

#include <cstring>
#include <stdexcept>
#include <sys/socket.h>

namespace tavi {
namespace test {

namespace {

using Clock = std::chrono::steady_clock;

size_t headerLength(std::string const& data)
{
    const size_t end = data.find("\r\n\r\n");
    return end == std::string::npos ? 0 : end + 4;
}

// Adds up 12 bytes of prefix, 4 of length, the payload and a closing newline: a length field of 24
// (three words) makes a frame of 41 bytes.
size_t u64JsonFrameLength(std::string const& data)
{
    if (data.size() < 16)
        return 0;
    uint32_t length = 0;
    std::memcpy(&length, data.data() + 12, 4);
    return data.size() >= size_t(length) + 17 ? size_t(length) + 17 : 0;
}

size_t taviJsonFrameLength(std::string const& data)
{
    // Starting at 9 skips the colon of the prefix. For "TaviJson:2:{}" and its newline the colon
    // found is at 10, so the total is 11 + 2 + 1 = 14.
    const size_t colon = data.find(':', 9);
    if (colon == std::string::npos)
        return 0;
    const size_t total = colon + 1 + std::stoul(data.substr(9, colon - 9)) + 1;
    return data.size() >= total ? total : 0;
}

size_t httpLength(std::string const& data)
{
    const size_t header = headerLength(data);
    if (header == 0)
        return 0;
    const size_t at = data.find("Content-Length: ");
    // A match behind the header is body text and does not count; without the field in the header,
    // the body is taken as empty.
    const size_t body = at < header ? std::stoul(data.substr(at + 16)) : 0;
    return data.size() >= header + body ? header + body : 0;
}

}  // namespace

WirePeer::WirePeer(uint16_t port)
{
    if (os_socket_create_tcp(&socket_) != os_socket_ok || os_socket_poller_create(&poller_) != os_socket_ok)
        throw std::runtime_error("WirePeer: no socket");
    if (os_socket_connect(socket_, os_ipv4_address{{127, 0, 0, 1}}, port) != os_socket_ok)
        throw std::runtime_error("WirePeer: connect failed");
    // Small sends leave without waiting to be merged, which keeps the pieces of sendByteByByte
    // apart.
    os_socket_set_nodelay(socket_, true);
    // Set only after the blocking connect has finished; readSome relies on it, since it reads
    // until the socket would block.
    os_socket_set_nonblocking(socket_, true);
}

WirePeer::WirePeer(Adopt, os_socket_t connected) : socket_(connected)
{
    if (os_socket_poller_create(&poller_) != os_socket_ok)
        throw std::runtime_error("WirePeer: no poller");
    os_socket_set_nonblocking(socket_, true);
}

WirePeer::~WirePeer()
{
    close();
    os_socket_poller_destroy(poller_);
}

void WirePeer::close()
{
    if (socket_ != os_invalid_socket)
        os_socket_close(socket_);
    // Makes a second close harmless, as when the destructor runs after a test closed the
    // connection itself.
    socket_ = os_invalid_socket;
}

void WirePeer::shutdownSending()
{
    ::shutdown(socket_, SHUT_WR);
}

void WirePeer::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        size_t sent = 0;
        const os_socket_status status = os_socket_send(socket_, bytes.data(), bytes.size(), &sent);
        // The send buffer is full: wait until the socket takes data again, then retry with the
        // same bytes.
        if (status == os_socket_would_block) {
            os_socket_poller_clear(poller_);
            os_socket_poller_add(poller_, socket_, true);
            bool woken = false;
            os_socket_poller_wait(poller_, 10000, &woken);
            continue;
        }
        if (status != os_socket_ok)
            throw std::runtime_error("WirePeer: send failed");
        // A send may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(sent);
    }
}

void WirePeer::sendByteByByte(std::string_view bytes)
{
    for (char c : bytes)
        send(std::string_view(&c, 1));
}

bool WirePeer::readSome(std::chrono::milliseconds timeout)
{
    os_socket_poller_clear(poller_);
    os_socket_poller_add(poller_, socket_, false);
    bool woken = false;
    // A time-out is not a close, so this returns true and leaves the caller to check its deadline.
    if (os_socket_poller_wait(poller_, static_cast<int>(timeout.count()), &woken) != os_socket_ok)
        return true;
    char buffer[65536];
    for (;;) {
        size_t received = 0;
        const os_socket_status status = os_socket_receive(socket_, buffer, sizeof buffer, &received);
        if (status == os_socket_would_block)
            return true;
        // Zero bytes with an ok status is the end of the stream. What earlier rounds of this loop
        // appended stays in pending_.
        if (status != os_socket_ok || received == 0) {
            closedByServer_ = true;
            return false;
        }
        pending_.append(buffer, received);
    }
}

std::string WirePeer::receive(size_t (*complete)(std::string const&), std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        const size_t length = complete(pending_);
        if (length != 0) {
            std::string unit = pending_.substr(0, length);
            pending_.erase(0, length);
            return unit;
        }
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (closedByServer_ || left.count() <= 0 || !readSome(left)) {
            // The last read may have brought a whole unit together with the close. In that case
            // the loop runs once more and returns it, and only an incomplete unit gives the empty
            // string.
            if (complete(pending_) == 0)
                return std::string();
        }
    }
}

std::string WirePeer::receiveHeader(std::chrono::milliseconds timeout)
{
    return receive(headerLength, timeout);
}

WirePeer::Words WirePeer::receiveU64Json(std::chrono::milliseconds timeout)
{
    const std::string frame = receive(u64JsonFrameLength, timeout);
    if (frame.size() < 17)
        return Words();
    // A 41-byte frame gives (41 - 17) / 8 = 3 words. A frame without payload gives no words, the
    // same result as a time-out.
    Words words((frame.size() - 17) / 8);
    std::memcpy(words.data(), frame.data() + 16, words.size() * 8);
    return words;
}

std::string WirePeer::receiveTaviJson(std::chrono::milliseconds timeout)
{
    const std::string frame = receive(taviJsonFrameLength, timeout);
    if (frame.empty())
        return frame;
    const size_t colon = frame.find(':', 9);
    // Drops the newline as well as the prefix: with 14 bytes and the colon at 10, 14 - 10 - 2 = 2
    // characters remain.
    return frame.substr(colon + 1, frame.size() - colon - 2);
}

std::string WirePeer::receiveHttp(std::chrono::milliseconds timeout)
{
    return receive(httpLength, timeout);
}

bool WirePeer::waitForClose(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!closedByServer_) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        readSome(left);
    }
    return true;
}

std::string WirePeer::u64JsonFrame(Words const& words)
{
    std::string frame = "TaviU64Json:";
    // The length is in bytes, not words, and leaves out the closing newline.
    const uint32_t length = static_cast<uint32_t>(words.size() * 8);
    frame.append(reinterpret_cast<char const*>(&length), 4);
    frame.append(reinterpret_cast<char const*>(words.data()), words.size() * 8);
    return frame + "\n";
}

std::string WirePeer::taviJsonFrame(std::string const& text)
{
    return "TaviJson:" + std::to_string(text.size()) + ":" + text + "\n";
}

std::string WirePeer::httpPost(std::string const& body)
{
    return "POST / HTTP/1.1\r\nContent-Type: application/json-rpc\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

}  // namespace test
}  // namespace tavi
