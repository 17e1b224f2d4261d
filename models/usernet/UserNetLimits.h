#ifndef MODELS_USERNET_USERNETLIMITS_H
#define MODELS_USERNET_USERNETLIMITS_H

#include <cstddef>

// Bounds on what the guest can make the stack hold, so that nothing a guest
// sends grows the worker without limit.

namespace UserNetProxy {
namespace limits {

/// TCP connections at once; a SYN beyond it is refused (RST, ACK), a host
/// connection accepted on a forward beyond it is closed.
constexpr std::size_t kTcpConnections = 512;
/// UDP flows at once; a datagram that needs a new flow beyond it is dropped.
constexpr std::size_t kUdpFlows = 256;
/// Datagrams being reassembled at once (each holds 64 KiB of data and as many
/// marks); the oldest gives way to a new one.
constexpr std::size_t kReassemblyEntries = 64;
/// Learnt hardware addresses; the oldest gives way to a new one.
constexpr std::size_t kArpEntries = 1024;
/// DHCP leases at once: a new client beyond it gets no offer and a NAK.
constexpr std::size_t kDhcpLeases = 1024;

}  // namespace limits
}  // namespace UserNetProxy

#endif
