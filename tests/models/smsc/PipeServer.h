#ifndef TESTS_MODELS_SMSC_PIPESERVER_H
#define TESTS_MODELS_SMSC_PIPESERVER_H

// A packet server's end of the pipe for tests: listens on 127.0.0.1 at a
// port the system picks, takes one connection and exchanges raw bytes.

#include "Framework/zg/support/OSSocket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace smsc_test {

using Bytes = std::vector<std::uint8_t>;

/// A frame of length bytes that differ from their neighbours.
inline Bytes frameOf(std::size_t length, std::uint8_t seed)
{
    Bytes f(length);
    for (std::size_t i = 0; i < length; ++i)
        f[i] = static_cast<std::uint8_t>(seed + i * 7);
    return f;
}

inline Bytes pipeMessage(std::uint8_t type, Bytes const& payload)
{
    Bytes m{'S', type, static_cast<std::uint8_t>(payload.size()), static_cast<std::uint8_t>(payload.size() >> 8)};
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}

/// A Data message from the server: status word, then the frame.
inline Bytes pipeData(std::uint16_t status, Bytes const& frame)
{
    Bytes payload{static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(status >> 8)};
    payload.insert(payload.end(), frame.begin(), frame.end());
    return pipeMessage(3, payload);
}

class PipeServer
{
public:
    PipeServer()
    {
        if (os_socket_create_tcp(&listener_) != os_socket_ok)
            return;
        os_socket_set_reuse_address(listener_);
        if (os_socket_bind(listener_, os_ipv4_address{{127, 0, 0, 1}}, 0) != os_socket_ok ||
            os_socket_listen(listener_, 4) != os_socket_ok || os_socket_local_port(listener_, &port) != os_socket_ok)
            port = 0;
    }
    ~PipeServer()
    {
        hangUp();
        if (listener_ != os_invalid_socket)
            os_socket_close(listener_);
    }
    PipeServer(PipeServer const&) = delete;
    PipeServer& operator=(PipeServer const&) = delete;

    /// The client's connection (it has been made by the time start returns).
    bool accept() { return os_socket_accept(listener_, &peer_, nullptr, nullptr) == os_socket_ok; }
    void send(Bytes const& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            std::size_t sent = 0;
            if (os_socket_send(peer_, bytes.data() + done, bytes.size() - done, &sent) != os_socket_ok)
                return;
            done += sent;
        }
    }
    /// Exactly n bytes, or fewer when the connection ends.
    Bytes receive(std::size_t n)
    {
        Bytes bytes(n);
        std::size_t done = 0;
        while (done < n) {
            std::size_t got = 0;
            if (os_socket_receive(peer_, bytes.data() + done, n - done, &got) != os_socket_ok || got == 0)
                break;
            done += got;
        }
        bytes.resize(done);
        return bytes;
    }
    /// One whole message.
    Bytes receiveMessage()
    {
        Bytes m = receive(4);
        if (m.size() < 4)
            return m;
        Bytes const payload = receive(m[2] | m[3] << 8);
        m.insert(m.end(), payload.begin(), payload.end());
        return m;
    }
    void hangUp()
    {
        if (peer_ != os_invalid_socket)
            os_socket_close(peer_);
        peer_ = os_invalid_socket;
    }

    std::uint16_t port = 0;

private:
    os_socket_t listener_ = os_invalid_socket;
    os_socket_t peer_ = os_invalid_socket;
};

}  // namespace smsc_test

#endif
