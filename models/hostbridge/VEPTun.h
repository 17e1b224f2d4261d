#ifndef MODELS_HOSTBRIDGE_VEPTUN_H
#define MODELS_HOSTBRIDGE_VEPTUN_H

#include "Framework/zg/support/OSSocket.h"
#include "models/ethernet_backend/VEPBackend.h"

#include <cstdint>
#include <memory>
#include <string>

/// The TAP back end: exchanges raw ethernet frames with an existing TAP
/// interface of the host, named by the bridge's `interfaceName`. The host
/// makes the interface (for example `ip tuntap add dev tap0 mode tap`); the
/// back end only attaches to it. The device supports no offloads.
///
/// Threads: configure, sendFrame and setOffload on the simulation thread;
/// poll on the worker, which waits on the device and on the wake-up that
/// interruptPoll gives. The descriptor is closed by the destructor only,
/// after the worker has been joined.
class VEPTun : public VEPBackend
{
public:
    /// The largest frame read from the device.
    static constexpr std::uint32_t kLargestFrame = 65568;

    VEPTun(zg::SimulationContext* context, zg::Component& bridge, std::string interfaceName, VirtualEthernet& eth,
           std::uint32_t offload);
    ~VEPTun() override;

    /// Attaches to the interface. False, silently, when no interface of that
    /// name exists; false with "Failed to open TAP at " on the error stream
    /// when attaching fails. Offloads are 0 afterwards.
    bool configure() override;
    /// Writes the whole frame without waiting: a frame the device has no room
    /// for is dropped, as a full transmit queue would drop it. True.
    bool sendFrame(std::uint8_t const* data, std::uint32_t length, std::uint32_t* outLength) override;
    /// Waits for the device or a wake-up and queues what it reads for the
    /// guest. After a read error other than "nothing to read" it waits for a
    /// stop or 100 ms before the next try, so a device that keeps failing does
    /// not spin the worker.
    void poll() override;
    void interruptPoll() override;
    /// Reports "Reconfigure TAP '<name>'" and keeps the offloads at 0.
    bool setOffload(std::uint32_t value) override;

    bool attached() const { return descriptor_ >= 0; }

private:
    void waitAfterError();

    std::string interfaceName_;
    int descriptor_ = -1;
    os_socket_poller_t poller_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

#endif
