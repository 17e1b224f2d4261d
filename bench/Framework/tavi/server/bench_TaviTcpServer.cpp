// instance_ping of instance 0 from a debugger over loopback, through the TCP
// server, the connection adapter and the global instance, beside a plain TCP
// ping-pong of the same request and response sizes in the same process (the
// floor: two system calls and a wake-up on each side). Read the ratio of each
// format's round trip to its floor; the goal is at most 2. "allocs" counts the
// heap allocations of the whole process per round trip.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/tavi/server/TaviTcpServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Raised by the replaced operator new below on whichever thread allocates, hence atomic.
// roundTrips reads it before and after its loop and reports the difference.
std::atomic<uint64_t> gAllocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global allocator for the whole program, so allocations on the server's threads
// count too. Array new reaches this by default. A size of 0 becomes 1 because malloc(0) may return
// null, which would be taken for exhausted memory.
void* operator new(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using tavi::impl::TaviTcpServer;
using tavi::q0lyn::TaviGlobalInstance;

constexpr uint16_t kFirstPort = 30100;
constexpr uint16_t kLastPort = 30999;

// Returns a blocking loopback connection that the caller must close. TCP_NODELAY sends small
// requests at once instead of holding them back until earlier data is acknowledged, which would
// distort the round-trip time.
int connectTo(uint16_t port)
{
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect failed");
    return fd;
}

void sendAll(int fd, std::string const& bytes)
{
    // send may take only part of the bytes, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a closed peer into an error return, and so into the exception, instead of
    // a SIGPIPE that would end the process.
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("send failed");
        sent += static_cast<size_t>(n);
    }
}

void receiveExactly(int fd, char* buffer, size_t size)
{
    for (size_t got = 0; got < size;) {
        const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
        // A return of 0 means the peer has closed the connection. Throwing here is also what ends
        // the echo thread of rawPingPong.
        if (n <= 0)
            throw std::runtime_error("receive failed");
        got += static_cast<size_t>(n);
    }
}

// Receives up to and including `end` (a header or a TaviJson frame's newline).
std::string receiveThrough(int fd, char end, std::string& rest)
{
    // One recv may deliver more than one line, so what follows `end` is kept in `rest` for the
    // next call on the same connection. With "A\r\n\r\n" received, the first call returns "A\r\n"
    // and the second returns "\r\n" without touching the socket.
    std::string text = rest;
    rest.clear();
    char buffer[4096];
    for (;;) {
        const size_t at = text.find(end);
        if (at != std::string::npos) {
            rest = text.substr(at + 1);
            return text.substr(0, at + 1);
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            throw std::runtime_error("receive failed");
        text.append(buffer, static_cast<size_t>(n));
    }
}

// The tag takes 12 bytes and the length 4, so the words start at byte 16. The length counts the
// words only, not the closing newline, which is why readers take length + 1 bytes. Length and
// words are in the machine's own byte order.
std::string u64Frame(std::vector<uint64_t> const& words)
{
    std::string frame = "TaviU64Json:";
    const uint32_t length = static_cast<uint32_t>(words.size() * 8);
    frame.append(reinterpret_cast<char const*>(&length), 4);
    frame.append(reinterpret_cast<char const*>(words.data()), words.size() * 8);
    return frame + "\n";
}

// A short U64JSON string of at most six bytes: one word.
uint64_t shortString(char const* text)
{
    uint64_t word = 0;
    const size_t length = std::strlen(text);
    // Byte 0 is the length, the text follows from byte 1 and byte 7 is a space: "instId" becomes
    // 6, its six letters, then the space. A longer text would run into byte 7 or past the array,
    // so string() comes here only for up to 6 bytes.
    uint8_t bytes[8] = {static_cast<uint8_t>(length)};
    std::memcpy(bytes + 1, text, length);
    bytes[7] = ' ';
    std::memcpy(&word, bytes, 8);
    return word;
}

// A U64JSON string of 7 to 255 bytes whose seventh byte is printable.
std::vector<uint64_t> string(char const* text)
{
    const size_t length = std::strlen(text);
    if (length <= 6)
        return {shortString(text)};
    // The length byte and the text together take length + 1 bytes, which round up to length / 8 +
    // 1 words. "payload" (7) fits in one word, while "instName" (8) needs two, the last 7 bytes
    // staying zero.
    std::vector<uint64_t> words(length / 8 + 1, 0);
    std::vector<uint8_t> bytes(words.size() * 8, 0);
    bytes[0] = static_cast<uint8_t>(length);
    std::memcpy(bytes.data() + 1, text, length);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

// instance_ping {instId: 0, payload: <payload>} with request id `id`.
std::vector<uint64_t> pingRequest(uint64_t id, char const* payload)
{
    std::vector<uint64_t> body = {id, 0};
    for (uint64_t w : string("instance_ping"))
        body.push_back(w);
    std::vector<uint64_t> params = {2};
    for (uint64_t w : string("instId"))
        params.push_back(w);
    params.push_back(0);
    for (uint64_t w : string("payload"))
        params.push_back(w);
    for (uint64_t w : string(payload))
        params.push_back(w);
    // The low bits of a header word hold the number of words including the header itself, hence
    // the + 1. For "payload!" there are 6 words of parameters, so 7 is stored here. The body's 4
    // words plus these 7 then give 12 in the outer header.
    params.insert(params.begin(), 0xB000000000000000ull | (params.size() + 1));
    body.insert(body.end(), params.begin(), params.end());
    body.insert(body.begin(), 0xE020000000000000ull | (body.size() + 1));
    return body;
}

/// The global instance serving on a loopback port, and one registered debugger
/// per format, made once for all benchmarks.
struct Fixture
{
    TaviGlobalInstance global;
    // Takes the address of `global`, so it must be declared after it: members are destroyed in
    // reverse order, and the server goes first.
    TaviTcpServer server{&global};

    struct Debugger
    {
        int fd = -1;
        std::string request;
        // Bytes of one whole reply on the wire, measured once during setup. roundTrips reads
        // exactly this many per request without parsing, which works only while each reply to the
        // same request has the same length.
        size_t responseSize = 0;
    };
    Debugger u64;
    Debugger json;

    Fixture()
    {
        // Must succeed before the debuggers are opened, because both connect to the port that
        // getPort() then reports.
        if (server.startServer(kFirstPort, kLastPort, false) != tavi::q0lyn::E_ok)
            throw std::runtime_error("no port");
        u64 = openU64();
        json = openJson();
    }
    ~Fixture()
    {
        ::close(u64.fd);
        ::close(json.fd);
    }

    Debugger openU64()
    {
        Debugger d;
        d.fd = connectTo(server.getPort());
        std::string rest;
        sendAll(d.fd, "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json\r\n\r\n");
        // Skips the handshake's reply lines up to the empty one. The reads further down go
        // straight to the socket and ignore `rest`, so this relies on nothing following the empty
        // line until a frame has been sent.
        while (receiveThrough(d.fd, '\n', rest) != "\r\n") {
        }
        // Word 0 only keeps the place of the header, which is filled in once the size is known.
        std::vector<uint64_t> registration = {0, 1, 0};
        for (uint64_t w : string("instanceRegistry_registerInstance"))
            registration.push_back(w);
        std::vector<uint64_t> params = {2};
        for (uint64_t w : string("instId"))
            params.push_back(w);
        params.push_back(0);
        for (uint64_t w : string("instName"))
            params.push_back(w);
        for (uint64_t w : string("client.bench"))
            params.push_back(w);
        params.insert(params.begin(), 0xB000000000000000ull | (params.size() + 1));
        registration.insert(registration.end(), params.begin(), params.end());
        // No + 1 here, unlike in pingRequest, because the placeholder is already part of the size:
        // 3 words, 5 for the method name and 8 for the parameters give 16.
        registration[0] = 0xE020000000000000ull | registration.size();
        sendAll(d.fd, u64Frame(registration));
        char head[16];
        receiveExactly(d.fd, head, sizeof head);
        uint32_t length = 0;
        std::memcpy(&length, head + 12, 4);
        std::vector<char> body(length + 1);
        receiveExactly(d.fd, body.data(), body.size());
        // The id is the first member's value of the result object (word 7).
        uint64_t instId = 0;
        std::memcpy(&instId, body.data() + 7 * 8, 8);
        // The shift binds tighter than the |, so the request id has the instance id in its upper
        // 32 bits and 2 in the lower: instance 3 would give 0x300000002.
        d.request = u64Frame(pingRequest(instId << 32 | 2, "payload!"));
        d.responseSize = measureResponse(d, [](Debugger& x) { return readU64(x); });
        return d;
    }

    Debugger openJson()
    {
        Debugger d;
        d.fd = connectTo(server.getPort());
        std::string rest;
        sendAll(d.fd, "CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviJson\r\n\r\n");
        while (receiveThrough(d.fd, '\n', rest) != "\r\n") {
        }
        const std::string registration =
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"instanceRegistry_registerInstance\","
            "\"params\":{\"instId\":0,\"instName\":\"client.bench\",\"uniquify\":true}}";
        sendAll(d.fd, "TaviJson:" + std::to_string(registration.size()) + ":" + registration + "\n");
        const std::string reply = receiveThrough(d.fd, '\n', rest);
        // The 9 skips the characters of "instId": with its quotes and colon, and stoull stops at
        // the first character that is not a digit.
        const uint64_t instId = std::stoull(reply.substr(reply.find("\"instId\":") + 9));
        const std::string ping = "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(instId << 32 | 2) +
                                 ",\"method\":\"instance_ping\",\"params\":{\"instId\":0,\"payload\":\"payload!\"}}";
        d.request = "TaviJson:" + std::to_string(ping.size()) + ":" + ping + "\n";
        // `rest` is captured by reference because it may already hold bytes read past the
        // registration reply. The lambda runs only inside measureResponse, while `rest` is still
        // alive.
        d.responseSize = measureResponse(d, [&rest](Debugger& x) { return receiveThrough(x.fd, '\n', rest).size(); });
        return d;
    }

    template <typename Read>
    size_t measureResponse(Debugger& d, Read read)
    {
        sendAll(d.fd, d.request);
        return read(d);
    }
    static size_t readU64(Debugger& d)
    {
        char head[16];
        receiveExactly(d.fd, head, sizeof head);
        uint32_t length = 0;
        std::memcpy(&length, head + 12, 4);
        std::vector<char> body(length + 1);
        receiveExactly(d.fd, body.data(), body.size());
        // Counts the 16 header bytes, the words and the newline, since roundTrips has to take all
        // of them off the socket.
        return sizeof head + body.size();
    }
};

Fixture& fixture()
{
    // Built on the first call, which the benchmarks make before their timed loops, so the
    // handshakes and registrations are not measured.
    static Fixture instance;
    return instance;
}

void roundTrips(benchmark::State& state, Fixture::Debugger const& d)
{
    // Allocated before the counter is read, so the buffer does not show up in "allocs".
    std::vector<char> response(d.responseSize);
    const uint64_t before = gAllocations.load();
    for (auto _ : state) {
        sendAll(d.fd, d.request);
        receiveExactly(d.fd, response.data(), response.size());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
    state.counters["request"] = static_cast<double>(d.request.size());
    state.counters["response"] = static_cast<double>(d.responseSize);
}

/// A plain TCP peer that answers every `requestSize` bytes with `responseSize`.
void rawPingPong(benchmark::State& state, size_t requestSize, size_t responseSize)
{
    int const listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one at bind. getsockname then writes it back
    // into `address`, in network byte order, for connectTo below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket is already listening, so the connect below may come before this accept. The
    // lambda uses the function's locals by reference, so the thread must be joined before they go
    // out of scope.
    std::thread echo([&] {
        int const fd = ::accept(listener, nullptr, nullptr);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> in(requestSize);
        const std::string out(responseSize, 'r');
        // The loop has no other exit than the exception thrown once the client closes. Left
        // uncaught in a thread, it would terminate the process.
        try {
            for (;;) {
                receiveExactly(fd, in.data(), in.size());
                sendAll(fd, out);
            }
        } catch (std::runtime_error const&) {
        }
        ::close(fd);
    });
    int const fd = connectTo(ntohs(address.sin_port));
    const std::string request(requestSize, 'q');
    std::vector<char> response(responseSize);
    for (auto _ : state) {
        sendAll(fd, request);
        receiveExactly(fd, response.data(), response.size());
    }
    ::close(fd);
    // The client socket has to be closed first; otherwise the echo thread would stay blocked in
    // recv and this join would never return.
    echo.join();
    ::close(listener);
}

void BM_InstancePingTaviU64Json(benchmark::State& state)
{
    roundTrips(state, fixture().u64);
}
// Most of a round trip may be spent blocked while another thread works, which this thread's CPU
// time leaves out, so wall-clock time is used.
BENCHMARK(BM_InstancePingTaviU64Json)->UseRealTime();

void BM_RawPingPongTaviU64JsonSizes(benchmark::State& state)
{
    // Taking the sizes from the fixture keeps the floor in step with the real messages; the
    // request, for instance, is 16 + 12 * 8 + 1 = 113 bytes.
    rawPingPong(state, fixture().u64.request.size(), fixture().u64.responseSize);
}
BENCHMARK(BM_RawPingPongTaviU64JsonSizes)->UseRealTime();

void BM_InstancePingTaviJson(benchmark::State& state)
{
    roundTrips(state, fixture().json);
}
BENCHMARK(BM_InstancePingTaviJson)->UseRealTime();

void BM_RawPingPongTaviJsonSizes(benchmark::State& state)
{
    rawPingPong(state, fixture().json.request.size(), fixture().json.responseSize);
}
BENCHMARK(BM_RawPingPongTaviJsonSizes)->UseRealTime();

}  // namespace
