// Fuzz target of the wire protocol's receiving side: a handshake header, then
// the byte stream of a connection cut into frames, and every message the
// frames give delivered as a connection adapter delivers a peer's messages.
//
// Input: byte 0 picks the mode (0: the server reads a handshake, which picks
// the format; 1 to 5: TaviU64Json, TaviJson, JsonRpcOverHttp,
// WebSocketTaviU64Json, WebSocketTaviJson from the first byte on); byte 1
// the size of the pieces in which the stream arrives (0: all at once); the
// rest is the stream.
//
// Nothing may crash or read outside its buffers, every step must end, and
// the bytes the receiver holds may never exceed what it was given.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/instance/TaviRegistration.h"
#include "Framework/tavi/server/TaviChannelMembership.h"
#include "Framework/tavi/server/TaviRpcAdapterTcp.h"
#include "Framework/tavi/server/TaviTcpSocket.h"
#include "Framework/tavi/server/TaviTcpSocketSet.h"
#include "Framework/tavi/server/TaviWireHandshake.h"
#include "Framework/tavi/server/TaviWireReceiver.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using namespace tavi;
using impl::TaviWireHandshake;
using impl::TaviWireReceiver;

namespace {

// What the global instance would do first with a delivered message: take it
// apart. Instance 5 counts as registered through every channel.
class Sink : public q0lyn::TaviInterface, public q0lyn::TaviConnectionInterface, public impl::TaviChannelMembership
{
public:
    uint64_t registerChannel(q0lyn::TaviInterface*) override { return 7; }
    void unregisterChannel(uint64_t) override {}
    int processAsyncMessages(bool) override { return q0lyn::E_current_thread_does_not_have_a_message_queue; }
    q0lyn::TaviInterface* getTaviInterface() override { return this; }
    std::shared_ptr<q0lyn::TaviRegistration const> getRegistrationOnChannel(uint64_t instId, uint64_t) override
    {
        return instId == 5 ? registration_ : nullptr;
    }
    bool hasInstancesOnChannel(uint64_t) override { return false; }
    bool isAnsweredAtOnce(uint64_t, std::string_view) override { return true; }
    void departChannel(uint64_t) override {}
    void taviHandleMessage(uint64_t const* message) override
    {
        const size_t length = static_cast<size_t>(message[0] & q0lyn::u64json::kLow48);
        try {
            if (q0lyn::u64json::topByte(message[0]) == 0xE2) {
                q0lyn::TaviOutgoingRequest request;
                request.setResponse(message, length);
                request.parseResponse();
            } else {
                q0lyn::TaviIncomingRequest request(message, length);
                std::string name;
                q0lyn::TaviValue value;
                while (request.getParams().nextMember(name, value)) {
                }
            }
        } catch (q0lyn::TaviErrorException const&) {
        }
    }

private:
    std::shared_ptr<q0lyn::TaviRegistration const> registration_ = std::make_shared<q0lyn::TaviRegistration>(5);
};

// A server-side adapter on a loopback connection whose other end drains
// whatever the adapter answers.
struct Connection
{
    Connection() : listener(nullptr, 0), client(nullptr, 0)
    {
        if (listener.create() != q0lyn::E_ok || listener.bindAndListen(30100, 30999, false) != q0lyn::E_ok ||
            client.create() != q0lyn::E_ok || client.connect("127.0.0.1", listener.getLocalPort(), 5000) != 0)
            __builtin_trap();
        impl::TaviTcpSocketSet set(nullptr, 0);
        set.addSocket(&listener);
        while (!(accepted = listener.accept()))
            set.waitForEvent(1000);
        adapter.reset(new impl::TaviRpcAdapterTcp(nullptr));
        adapter->attachServerSocket(accepted.get(), nullptr, &sink, 0);
        adapter->setSendBufferLimit(~0ull);
    }
    void drain()
    {
        while (accepted->hasPendingSendData() && accepted->sendPendingData() == q0lyn::E_ok) {
            client.sendReceive();
            client.consumeReceivedData(~size_t(0));
        }
        client.sendReceive();
        client.consumeReceivedData(~size_t(0));
    }

    Sink sink;
    impl::TaviTcpSocket listener;
    impl::TaviTcpSocket client;
    std::unique_ptr<impl::TaviTcpSocket> accepted;
    std::unique_ptr<impl::TaviRpcAdapterTcp> adapter;
};

struct Handler : TaviWireReceiver::Handler
{
    explicit Handler(impl::TaviRpcAdapterTcp& adapter) : adapter(adapter) {}
    void onMessage(uint64_t const* words, size_t count) override { adapter.handleIncomingMessage(words, count); }
    void onPing() override {}
    impl::TaviRpcAdapterTcp& adapter;
};

constexpr TaviWireHandshake::Format kFormats[] = {
    TaviWireHandshake::TaviU64Json,          TaviWireHandshake::TaviJson,          TaviWireHandshake::JsonRpcOverHttp,
    TaviWireHandshake::WebSocketTaviU64Json, TaviWireHandshake::WebSocketTaviJson,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Connection connection;
    if (size < 2)
        return 0;
    unsigned const mode = data[0] % 6;
    const size_t piece = data[1];
    std::string_view stream(reinterpret_cast<char const*>(data + 2), size - 2);

    TaviWireReceiver receiver(nullptr);
    receiver.setMaxFrameSize(1 << 20);
    if (mode == 0) {
        receiver.buffer().append(stream);
        const size_t end = receiver.findHeaderEnd();
        if (end == std::string_view::npos)
            return 0;
        const std::string_view header = receiver.buffer().view().substr(0, end);
        TaviWireHandshake::decideClient(header, TaviWireHandshake::TaviU64Json, nullptr);
        const TaviWireHandshake::ServerDecision decision =
            TaviWireHandshake::decideServer(header, TaviWireHandshake::TaviU64Json, nullptr);
        if (decision.result != q0lyn::E_ok)
            return 0;
        receiver.setFormat(decision.format);
        const size_t start = decision.removeHeader ? end + 4 : 0;
        stream = stream.substr(start);
        receiver.discardFront(receiver.buffer().size());
    } else {
        receiver.setFormat(kFormats[mode - 1]);
    }

    Handler handler(*connection.adapter);
    size_t fed = 0;
    while (fed < stream.size()) {
        const size_t take = piece == 0 ? stream.size() - fed : std::min(piece, stream.size() - fed);
        receiver.buffer().append(stream.substr(fed, take));
        fed += take;
        if (receiver.process(handler) == TaviWireReceiver::Close)
            break;
        if (receiver.buffer().size() > fed)
            __builtin_trap();
        connection.drain();
    }
    connection.drain();
    return 0;
}
