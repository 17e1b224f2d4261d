// Fuzz target of the user-mode stack's input from a hostile guest: a run of
// frames (ethernet, ARP, IPv4 with fragments, ICMP, UDP, TCP, DHCP) on a
// recording world, with time and the host sockets' behaviour taken from the
// input. Nothing may crash, and the stack's tables stay within their bounds.
//
// Input: records of [length: 2 bytes big-endian][step: 1 byte][frame bytes].
// The step's low bits advance world time (0, 1, 100 ms or 4 s); bit 2 lets
// host peers send data, bit 3 close; bit 4 serves every connection as the
// world would; bit 5 lets host sockets refuse or fail.
#include "models/usernet/Stack.h"
#include "models/usernet/UserNetLimits.h"

#include "tests/support/UserNetWorldDouble.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void serve(zg_test::UserNetWorldDouble& world, std::uint8_t step)
{
    for (std::size_t i = 0; i < world.tcp.size(); ++i) {
        zg_test::TcpRecord& r = *world.tcp[i];
        if (!r.open || r.receiver == nullptr)
            continue;
        if ((step & 4) != 0)
            r.incoming += "host data ";
        if ((step & 8) != 0)
            r.peerClosed = true;
        UserNetProxy::socket_callback_receiver* c = r.receiver;
        if (r.state == UserNetProxy::host_tcp_socket::connecting) {
            r.state =
                (step & 32) != 0 ? UserNetProxy::host_tcp_socket::refused : UserNetProxy::host_tcp_socket::connected;
            c->onConnected();
            continue;
        }
        if (c->wantsRead()) {
            c->onReadable((step & 64) != 0);
            if (!r.open)
                continue;
        }
        if (c->wantsWrite()) {
            c->onWritable();
            if (!r.open)
                continue;
        }
        std::uint64_t deadline = 0;
        if (c->nextDeadline(&deadline) && world.time >= deadline)
            c->onTimer();
    }
    for (std::size_t i = 0; i < world.udp.size(); ++i) {
        zg_test::UdpRecord& r = *world.udp[i];
        if (!r.open)
            continue;
        if ((step & 4) != 0)
            r.incoming.push_back({(step & 8) != 0 ? 0x0A000001u : 0xC6336407u, 53, "host datagram"});
        r.receiver->onReadable(false);
        std::uint64_t deadline = 0;
        if (r.open && r.receiver->nextDeadline(&deadline) && world.time >= deadline)
            r.receiver->onTimer();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    zg_test::StackOnDouble s(size > 0 ? data[0] & 0x0F : 0);
    s.stack.addSearchName("lab.example");
    std::uint64_t const steps[4] = {0, 1, 100, 4000};
    std::size_t at = size > 0 ? 1 : 0;
    while (at + 3 <= size) {
        std::size_t const length = static_cast<std::size_t>(data[at] << 8 | data[at + 1]);
        std::uint8_t const step = data[at + 2];
        at += 3;
        std::size_t const n = length < size - at ? length : size - at;
        std::vector<std::uint8_t> const frame(data + at, data + at + n);
        at += n;
        s.world.time += steps[step & 3];
        if ((step & 32) != 0)
            s.world.nextTcpState = UserNetProxy::host_tcp_socket::connecting;
        s.receive(frame);
        if ((step & 16) != 0)
            serve(s.world, step);
        s.world.frames.clear();
        if (s.stack.tcp.connectionCount() > UserNetProxy::limits::kTcpConnections ||
            s.stack.udp.flowCount() > UserNetProxy::limits::kUdpFlows ||
            s.stack.ipv4.reassemblyCount() > UserNetProxy::limits::kReassemblyEntries ||
            s.stack.arp.cacheSize() > UserNetProxy::limits::kArpEntries ||
            s.stack.dhcp.leases().size() > UserNetProxy::limits::kDhcpLeases)
            std::abort();
    }
    return 0;
}
