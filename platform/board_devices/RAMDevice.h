#ifndef PLATFORM_BOARD_DEVICES_RAMDEVICE_H
#define PLATFORM_BOARD_DEVICES_RAMDEVICE_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <memory>
#include <string>

class WendraSlaveMemoryCP;

namespace Meridan_NMS {

/// The platform's generic RAM: plain memory of `size` bytes held by its
/// child bus slave "bus_slave", filled at start with alternating `fill1` and
/// `fill2` words, offered to debuggers as "ram_contents" and saved in
/// checkpoints. The RAM copies no contents itself: bus accesses, direct
/// memory and atomics are the slave's. Built on the elaborating thread,
/// driven on the simulation thread.
class Component__RAMDevice : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__RAMDevice(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__RAMDevice() override;

    // Parameters; they act at init.
    std::uint64_t size = 0;
    std::uint32_t fill1 = 0;
    std::uint32_t fill2 = 0;
    bool enable_atomic_ops = false;

    Wendra_63 wendra;

    /// The debug view's raw access of one unit: `unitSize` bytes from
    /// `offset` taken modulo `size`, wrapping to byte 0 at the end. A RAM of
    /// size 0 transfers nothing and fails.
    zg::AccessFuncResult debugRead(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr,
                                   std::uint8_t* data, std::uint32_t unitSize, bool sideEffects);
    zg::AccessFuncResult debugWrite(std::uint64_t handle, std::uint64_t offset, std::uint64_t startAddr,
                                    std::uint8_t const* data, std::uint32_t unitSize, bool sideEffects);

private:
    void configure(zg::Params const& params);
    void init();
    void terminate();

    CompositionChildren children_;
    WendraSlaveControl_63 slaveControl_;
    pv::BusSlaveControl frameworkControl_;
    std::unique_ptr<WendraSlaveMemoryCP> checkpoint_;
};

/// Makes RAM devices; describes the type and then its bus slave under
/// "bus_slave", whose "size" is hidden.
class RAMDevice_ComponentFactoryClass final : public GeneratedComponentFactory<Component__RAMDevice>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new RAMDevice_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
