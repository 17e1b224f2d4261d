#ifndef MODELS_USERNET_USERNET_H
#define MODELS_USERNET_USERNET_H

#include "Framework/zg/support/OSSocket.h"
#include "models/ethernet_backend/FrameRing.h"
#include "models/ethernet_backend/VEPBackend.h"
#include "models/usernet/UserNetProxy.h"

#include <cstdint>
#include <memory>
#include <string>

class UserNetHostWait;
class UserNetWorld;

namespace UserNetProxy {
class Stack;
}

/// The host a user-mode back end runs on: the resolver configuration it takes
/// name servers and search list from, and the clock and wait of its world
/// (the system's when null; must outlive the back end).
struct UserNetHost
{
    std::string resolvConf = "/etc/resolv.conf";
    UserNetHostWait* wait = nullptr;
};

/// User-mode networking: the guest talks TCP/IP to a small stack inside the
/// back end, which answers ARP, ICMP and DHCP itself and carries the guest's
/// TCP connections and UDP flows over ordinary host sockets, as a NAT router
/// would, without privileges or a host adapter.
///
/// Threads: frames from the guest (sendFrame) are queued on the simulation
/// thread in a frame ring that the worker drains into the stack; the world,
/// the stack and every host socket live on the worker. Each start of the
/// worker builds them afresh from the configuration.
class UserNet : public VEPBackend
{
public:
    using Host = UserNetHost;

    /// The largest frame the guest may send.
    static constexpr std::uint32_t kLargestFrame = 65568;

    UserNet(zg::SimulationContext* context, zg::Component& bridge, std::string subnet, std::string ports,
            std::string options, VirtualEthernet& eth, std::uint32_t offload, Host host = Host());
    ~UserNet() override;

    /// Queues one frame for the stack and wakes the worker; false for a frame
    /// over 65,568 bytes or when the ring towards the host is full.
    bool sendFrame(std::uint8_t const* data, std::uint32_t length, std::uint32_t* outLength) override;
    /// One wait of the world, then every queued frame from the guest.
    void poll() override;
    /// Rebuilds world and stack from the configuration; drops queued frames.
    void prepareStart() override;
    /// Signals the inter-thread event.
    void interruptPoll() override;
    /// Parses userNetOptions and makes the inter-thread event.
    bool configure() override;

    /// The forwards actually open, as "host port=guest side" items joined by
    /// commas; empty until the worker has started.
    std::string const& actualPorts() const { return actualPorts_; }
    UserNetProxy::option_list const& options() const { return options_; }

    /// Worker thread, or the caller while no worker runs.
    UserNetProxy::Stack* stack() const { return stack_.get(); }
    UserNetWorld* world() const { return world_.get(); }

private:
    void applyConfiguration();

    std::string subnet_;
    std::string ports_;
    std::string optionText_;
    UserNetProxy::option_list options_;
    std::string actualPorts_;
    Host host_;
    os_socket_poller_t poller_ = nullptr;
    std::unique_ptr<UserNetWorld> world_;
    std::unique_ptr<UserNetProxy::Stack> stack_;
    FrameRing toHost_;
};

#endif
