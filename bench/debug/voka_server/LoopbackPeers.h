#ifndef BENCH_DEBUG_VOKA_SERVER_LOOPBACKPEERS_H
#define BENCH_DEBUG_VOKA_SERVER_LOOPBACKPEERS_H

// The client side of the remote server's benchmarks and their floor: plain
// blocking loopback sockets with Nagle's algorithm off, and a raw peer that
// answers each request of a fixed size with a fixed number of bytes.

#include "debug/voka_server/MessageBuffer.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace voka_bench {

/// A connection to port on 127.0.0.1, or -1.
inline int connectTo(int port)
{
    int const fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool readAll(int fd, uint8_t* bytes, size_t n)
{
    while (n != 0) {
        ssize_t const got = recv(fd, bytes, n, 0);
        if (got <= 0)
            return false;
        bytes += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

inline bool writeAll(int fd, uint8_t const* bytes, size_t n)
{
    while (n != 0) {
        ssize_t const sent = send(fd, bytes, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        n -= static_cast<size_t>(sent);
    }
    return true;
}

/// Reads one frame into `in` (length word included); false at the end.
inline bool readFrame(int fd, std::vector<uint8_t>& in)
{
    in.resize(4);
    if (!readAll(fd, in.data(), 4))
        return false;
    uint32_t const length = vexal::readLE32(in.data());
    in.resize(4 + size_t(length));
    return readAll(fd, in.data() + 4, length);
}

/// Connects to the server on port, takes the welcome and binds the channel
/// to the service `name`; -1 when the connection fails.
inline int connectAndBind(int port, char const* name)
{
    int const fd = connectTo(port);
    if (fd == -1)
        return -1;
    std::vector<uint8_t> in;
    readFrame(fd, in);
    size_t const nameBytes = std::strlen(name) + 1;
    std::vector<uint8_t> bind(8 + nameBytes);
    vexal::writeLE32(bind.data(), static_cast<uint32_t>(4 + nameBytes));
    vexal::writeLE32(bind.data() + 4, 7);
    std::memcpy(bind.data() + 8, name, nameBytes);
    writeAll(fd, bind.data(), bind.size());
    readFrame(fd, in);
    return fd;
}

/// The floor: a thread that reads each request whole and answers
/// replyBytes, over a plain loopback connection (`fd` is the client's end).
struct RawPeer
{
    RawPeer(size_t requestBytes, size_t replyBytes)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        listen(listener, 1);
        peer = std::thread([this, requestBytes, replyBytes] {
            int const fd = accept(listener, nullptr, nullptr);
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::vector<uint8_t> request(requestBytes);
            std::vector<uint8_t> reply(replyBytes, 0xa5);
            while (readAll(fd, request.data(), request.size()) && writeAll(fd, reply.data(), reply.size())) {
            }
            close(fd);
        });
        fd = connectTo(ntohs(address.sin_port));
    }
    ~RawPeer()
    {
        shutdown(fd, SHUT_RDWR);
        close(fd);
        peer.join();
        close(listener);
    }
    RawPeer(RawPeer const&) = delete;
    RawPeer& operator=(RawPeer const&) = delete;

    int listener = -1;
    int fd = -1;
    std::thread peer;
};

}  // namespace voka_bench

#endif
