#ifndef MODELS_VIRTIO_VIRTIOMMIO_H
#define MODELS_VIRTIO_VIRTIOMMIO_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zg {
class Params;
struct TargetInfoEntry;
}  // namespace zg

namespace virtio_v1 {

class VirtioDevice;

/// The generic transport of a virtio device: the register window's bus port
/// "wendra_s", the port "virtio_m" through which the device's own
/// transactions leave (from a child bus master), the `enabled` and
/// `transport` parameters, and the control behaviours that initialise,
/// reset and terminate the device. The device object is attached by the
/// factory and not owned. Simulation thread only.
class VirtioComponent : public zg::Component
{
public:
    /// The registers of one queue, as the driver wrote them.
    struct QueueRegisters
    {
        std::uint64_t descriptors = 0;
        std::uint64_t available = 0;
        std::uint64_t used = 0;
        std::uint16_t size = 0;
        /// QueueReady on the modern interface, QueueAlign on the legacy one.
        std::uint32_t readyOrAlign = 0;
    };

    VirtioComponent(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~VirtioComponent() override;

    virtual void createRegisterSlave() = 0;
    virtual void onTransportReset() = 0;
    virtual void onTransportTerminate() {}
    virtual pv::Tx_Result busRead(pv::ReadTransaction transaction) = 0;
    virtual pv::Tx_Result busWrite(pv::WriteTransaction transaction) = 0;
    virtual pv::Tx_Result busDebugRead(pv::ReadTransaction transaction);
    virtual pv::Tx_Result busDebugWrite(pv::WriteTransaction transaction);
    /// queueIndex: the queue whose used ring changed, or −1 for a
    /// configuration change.
    virtual void raiseInterrupt(std::int32_t queueIndex) = 0;
    virtual void lowerInterrupt() = 0;
    virtual void setupDebugView(zg::TargetInfoEntry const& entry, zg::Params const& params);

    /// The factory attaches the device once; the transport deletes it first
    /// when it goes (before the ports the device made on it).
    void setDevice(std::unique_ptr<VirtioDevice> device);
    VirtioDevice* device() const { return device_; }
    bool legacy() const { return legacy_; }
    bool enabled() const { return enabled_; }
    pv::TransactionMasterControl& transactionMasterControl() { return masterControl_; }
    /// Takes a port the device type made on this component; deleted after the device.
    void adopt(std::unique_ptr<zg::Port> port) { owned_.push_back(std::move(port)); }
    /// Writes the component prefix (instance name below the root, ": ").
    std::ostream& messagePrefix(std::ostream& stream) const;

protected:
    void init();
    void reset(int level);
    void terminate();
    void transportRegisterReset();
    QueueRegisters* selectedQueue() { return queueSelected_ ? &queueRegisters_[queueSel_] : nullptr; }

    pv::Bus wendra_s_;
    pv::Bus virtio_m_;
    pv::Device devicePort_;
    pv::TransactionMasterControl masterControl_;
    VirtioDevice* device_ = nullptr;
    std::unique_ptr<VirtioDevice> ownedDevice_;
    std::vector<QueueRegisters> queueRegisters_;
    bool legacy_ = false;
    bool enabled_ = false;
    std::vector<std::unique_ptr<zg::Port>> owned_;
    std::uint32_t queueSel_ = 0;
    bool queueSelected_ = false;
    std::uint32_t deviceFeaturesSel_ = 0;
    std::uint32_t driverFeaturesSel_ = 0;
    std::uint32_t queueNotify_ = 0;
    std::uint32_t interruptAck_ = 0;
    std::int32_t pageShift_ = 12;
};

class VirtioMMIO;

/// The debug view of a virtio-mmio transport: its registers with named bits.
/// Reads take the debug path; writes act exactly as bus writes.
class VirtioMMIODeviceVOKA : public tq::VOKAInterface
{
public:
    VirtioMMIODeviceVOKA(VirtioMMIO& transport, zg::ComponentBase* engine);
    ~VirtioMMIODeviceVOKA() override;

protected:
    std::uint32_t registerReadHook(std::uint32_t offset, void* data, std::uint32_t capacity, bool sideEffects) override;
    std::uint32_t registerWriteHook(std::uint32_t offset, void const* data, bool sideEffects) override;

private:
    VirtioMMIO& transport_;
};

/// The virtio-mmio register interface, modern (version 2) or legacy
/// (version 1), with the interrupt output "intr".
class VirtioMMIO : public VirtioComponent
{
public:
    static constexpr std::uint32_t kMagic = 0x74726976;
    static constexpr std::uint32_t kVendor = 0x746C6551;
    static constexpr std::uint32_t kMaxQueueSize = 1024;
    static constexpr std::uint32_t kConfigOffset = 0x100;

    VirtioMMIO(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~VirtioMMIO() override;

    void createRegisterSlave() override;
    void onTransportReset() override {}
    pv::Tx_Result busRead(pv::ReadTransaction transaction) override;
    pv::Tx_Result busWrite(pv::WriteTransaction transaction) override;
    void raiseInterrupt(std::int32_t queueIndex) override;
    void lowerInterrupt() override;
    void setupDebugView(zg::TargetInfoEntry const& entry, zg::Params const& params) override;

    /// false: the access aborts. debug: reads of write-only registers give
    /// their stored values.
    bool readRegister(std::uint32_t offset, std::uint32_t& value, bool debug);
    bool writeRegister(std::uint32_t offset, std::uint32_t value);

    VirtioMMIODeviceVOKA* view() const { return view_.get(); }
    std::int32_t pageShift() const { return pageShift_; }
    /// Bytes of the register window: registers and configuration space,
    /// rounded up to 1 KiB.
    std::uint32_t windowSize() const;

private:
    void writeQueueSel(std::uint32_t value);

    std::unique_ptr<VirtioMMIODeviceVOKA> view_;
    zg::Signal intr_;
};

}  // namespace virtio_v1

#endif
