#ifndef MODELS_HOSTBRIDGE_HOSTBRIDGECOMPONENT_H
#define MODELS_HOSTBRIDGE_HOSTBRIDGECOMPONENT_H

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/ValueStatePort64.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "models/ethernet_backend/VEPBackend.h"
#include "models/hostbridge/HostBridgeComponentVOKA.h"

#include <cstdint>
#include <memory>
#include <string>

class EthernetFrame;
class UserNet;

namespace zg {
class Params;
}

/// Joins a device's ethernet port ("eth", the bridge on the slave side) to a
/// host-side back end: user-mode networking when `userNetworking` is set,
/// else the TAP interface `interfaceName`, else none. The device drives the
/// back end's worker and reads its settings through "state": it writes an
/// item number, then writes or reads that item's value.
///
/// Simulation thread only; frames from the host reach "sendToMaster" through
/// the back end's delivery on the simulation thread.
class HostBridgeComponent : public zg::Component
{
public:
    /// State items.
    enum StateItem : std::uint32_t
    {
        kStateNone = 0,
        kStateWorker = 1,
        kStateOffload = 2,
        kStateHostHeaderLength = 3,
        kStateMacAddress = 4,
    };
    /// The longest host header (state item 3) a device may put in front of
    /// a frame: what the largest frame the back ends take (65,568 bytes)
    /// leaves beside the largest Ethernet frame (65,549 bytes, a 65,535-byte
    /// packet behind its 14-byte header).
    static constexpr std::uint64_t kMaxHostHeaderLength = 65568 - 65549;
    /// Values of the worker item.
    static constexpr std::uint64_t kWorkerStopped = 1;
    static constexpr std::uint64_t kWorkerRunning = 2;

    /// owner: the device that keeps the bridge as its child, or null; it
    /// must outlive the bridge.
    HostBridgeComponent(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                        zg::Component* owner);
    ~HostBridgeComponent() override;

    void sendToSlave(EthernetFrame* frame);
    void setState(unsigned long long value);
    unsigned long long getState();

    /// Whether frames and state accesses reach a back end; warns once when
    /// none was ever asked for.
    bool backendAvailable();

    VEPBackend* backend() const { return backend_.get(); }
    HostBridgeComponentVOKA& view() { return *view_; }
    /// The text of register "actualUserNetPorts".
    std::string actualUserNetPorts() const;

private:
    void configure(zg::Params const& params);
    void init();
    void terminate();
    void warn(std::string const& text);
    static std::uint32_t readActualPorts(void* self, std::uint32_t value, void* data, std::uint32_t capacity,
                                         bool sideEffects);

    std::unique_ptr<HostBridgeComponentVOKA> view_;
    zg::Component* owner_;
    VirtualEthernet eth_;
    zg::ValueStatePort64 state_;
    bool userNetworking_ = false;
    std::string interfaceName_;
    std::uint32_t pendingItem_ = kStateNone;
    // Declared after the ports it uses, so it goes first. userNet_ aliases it
    // when it is user-mode networking.
    std::unique_ptr<VEPBackend> backend_;
    UserNet* userNet_ = nullptr;
};

#endif
