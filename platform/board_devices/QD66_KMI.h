#ifndef PLATFORM_BOARD_DEVICES_QD66_KMI_H
#define PLATFORM_BOARD_DEVICES_QD66_KMI_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/Signal.h"
#include "platform/board_devices/PS2Types.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The host controller of one PS/2 device: five byte-wide registers on
/// "wendra" through which software sends bytes to the device on
/// "ps2device" and takes the bytes it delivers, and the interrupt "intr".
/// The device clocks the link: every transfer completes inside its getData
/// and putData calls. "clock" feeds the child "clk_divider", whose divided
/// clock drives nothing.
///
/// Built on the elaborating thread; accesses, device calls and the lifecycle
/// run on the simulation thread.
class Component__QD66_KMI : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__QD66_KMI(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__QD66_KMI() override;

    Wendra_63 wendra;
    Signal_63 intr;
    ClockSignal_63 clock;
    PS2Data_63 ps2device;

    /// The register at `offset` (word aligned) as software reads it, side
    /// effects included; 0 where none is.
    std::uint32_t readRegister(std::uint32_t offset);
    /// A write as software makes it; only the register's low bits count.
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    /// The debug view's accessors: the bus's, except that reading the data
    /// register gives the received byte and changes nothing.
    std::uint32_t debugReadRegister(std::uint32_t offset);
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    /// The device reads the byte software wrote.
    std::uint8_t getData();
    /// The device delivers a byte.
    void putData(std::uint8_t byte);

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void writeControl(std::uint8_t value);
    void updateInterrupt();
    void offer(ps2clockdata_state state);
    void setDividerRate(std::uint32_t divisor);

    /// The register device's diagnostics: the controller reports no refused
    /// access.
    static constexpr std::uint32_t kNoDiagnostics = 0;

    CompositionChildren children_;
    RegisterDevice device_;
    /// Reaches the divider's "rate".
    ClockRateControl_63 rate_;

    std::uint8_t control_ = 0;
    /// Bits 3 to 7 as kept; bits 0 to 2 as the last status read left them.
    std::uint8_t status_ = 0;
    std::uint8_t received_ = 0;
    std::uint8_t transmit_ = 0;
    /// Bit 0 receive, bit 1 transmit.
    std::uint8_t rawInterrupts_ = 0;
    std::uint8_t divisor_ = 0;
    std::uint8_t interruptMask_ = 0;
    std::uint8_t interruptLevel_ = 0;
};

/// Makes keyboard and mouse interfaces; describes the interface and then its
/// children busslave and clk_divider.
class QD66_KMI_ComponentFactoryClass final : public GeneratedComponentFactory<Component__QD66_KMI>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new QD66_KMI_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
