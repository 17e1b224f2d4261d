// A UART's bytes reaching a telnet client through the terminal, beside its
// floor in the same binary: a raw loopback TCP send of 4 KiB blocks to the
// same kind of reading client. Both move 64 KiB per iteration; the ratio of
// their bytes per second is what is read (reported, no goal).

#include "Framework/zg/objects/Port.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/SerialData.h"
#include "Framework/zg/support/OSSocket.h"
#include "models/terminal/TelnetTerminal.h"
#include "models/terminal/TelnetTerminal_Factory.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr os_ipv4_address kLoopback = {{127, 0, 0, 1}};
constexpr std::size_t kIterationBytes = 64 * 1024;
constexpr std::size_t kBlock = 4096;

/// A client thread that reads everything from its socket and counts it.
class CountingClient
{
public:
    explicit CountingClient(os_socket_t socket) : socket_(socket)
    {
        thread_ = std::thread([this] {
            std::vector<char> buffer(65536);
            for (;;) {
                std::size_t n = 0;
                if (os_socket_receive(socket_, buffer.data(), buffer.size(), &n) != os_socket_ok || n == 0)
                    return;
                received_.fetch_add(n, std::memory_order_release);
            }
        });
    }
    /// The peer must have closed the connection: the reader ends there.
    ~CountingClient()
    {
        thread_.join();
        os_socket_close(socket_);
    }
    void waitFor(std::size_t total) const
    {
        while (received_.load(std::memory_order_acquire) < total)
            std::this_thread::yield();
    }

private:
    os_socket_t socket_;
    std::atomic<std::size_t> received_{0};
    std::thread thread_;
};

void BM_UartToTelnetClient(benchmark::State& state)
{
    zg::Params params;
    zg::Params::set(params, "quiet", "true");
    zg::Params::set(params, "start_telnet", "false");
    zg::Params::set(params, "start_port", "0");
    zg::Params::set(params, "mode", "raw");
    auto* const factory = TelnetTerminal_Factory::create();
    std::unique_ptr<TelnetTerminal> terminal(
        static_cast<TelnetTerminal*>(factory->instantiate("bench:term", nullptr, params)));
    factory->dereference();
    SerialData uart;
    zg::Port::connectToWithResult(&uart, terminal->getPort("serial"));
    terminal->getControlPort().init();
    while (terminal->getPort() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    os_socket_t client = os_invalid_socket;
    os_socket_create_tcp(&client);
    os_socket_connect(client, kLoopback, terminal->getPort());
    {
        CountingClient reader(client);
        // Connected once the handler has enabled flow control.
        while (!terminal->socketIO().isConnected())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::size_t total = 0;
        for (auto _ : state) {
            for (std::size_t i = 0; i < kIterationBytes; ++i) {
                // A UART that honours clear-to-send.
                while ((uart.signalsGet() & 0x02) == 0)
                    std::this_thread::yield();
                uart.dataTransmit(static_cast<unsigned short>(i & 0xFF));
            }
            total += kIterationBytes;
            reader.waitFor(total);
        }
        terminal->getControlPort().terminate();
        state.SetBytesProcessed(static_cast<std::int64_t>(total));
    }
}
BENCHMARK(BM_UartToTelnetClient)->UseRealTime();

void BM_LoopbackSendOf4KiBBlocks(benchmark::State& state)
{
    os_socket_t listener = os_invalid_socket;
    os_socket_create_tcp(&listener);
    os_socket_bind(listener, kLoopback, 0);
    os_socket_listen(listener, 1);
    std::uint16_t port = 0;
    os_socket_local_port(listener, &port);
    os_socket_t client = os_invalid_socket;
    os_socket_create_tcp(&client);
    os_socket_connect(client, kLoopback, port);
    os_socket_t server = os_invalid_socket;
    os_socket_accept(listener, &server, nullptr, nullptr);
    os_socket_close(listener);
    os_socket_set_nodelay(server, true);
    {
        CountingClient reader(client);
        std::vector<char> block(kBlock, 'x');
        std::size_t total = 0;
        for (auto _ : state) {
            for (std::size_t done = 0; done < kIterationBytes;) {
                std::size_t sent = 0;
                if (os_socket_send(server, block.data(), kBlock, &sent) != os_socket_ok)
                    break;
                done += sent;
                total += sent;
            }
            reader.waitFor(total);
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(total));
        // The reader sees the end of the stream and ends.
        os_socket_close(server);
    }
}
BENCHMARK(BM_LoopbackSendOf4KiBBlocks)->UseRealTime();

}  // namespace
