#ifndef PLATFORM_BOARD_DEVICES_QD70_WATCHDOG_H
#define PLATFORM_BOARD_DEVICES_QD70_WATCHDOG_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/Signal.h"
#include "platform/board_devices/WatchdogCore.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The board watchdog: software loads a count that runs down on the ticks
/// of "clk_in"; the first expiry raises the interrupt and reloads, a second
/// one while the interrupt is still raw-pending raises "reset_out" (or, with
/// "simhalt", asks the simulation to stop). Writing the interrupt clear
/// register keeps it quiet. The lock register guards every other register
/// against writes until "unlock_value" is written to it. The count lives in
/// the child "clocktimer"; its expiry calls expire(). Count, interrupt,
/// reset side and lock are the shared board_devices::WatchdogCore.
///
/// Built on the elaborating thread; accesses, expiries and the lifecycle run
/// on the simulation thread.
class Component__QD70_Watchdog : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__QD70_Watchdog(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__QD70_Watchdog() override;

    // Parameters.
    /// Read at every update of the reset side.
    bool simhalt = false;
    /// What a write to the lock register must carry to unlock.
    std::uint32_t unlock_value = board_devices::WatchdogCore::kUnlockKey;

    Signal_63 irq_out;
    Signal_63 reset_out;
    ClockSignal_63 clk_in;
    Wendra_63 wendra_s;
    Signal_63 reset_in;

    /// The register at `offset` (word aligned); 0 where none is.
    std::uint32_t readRegister(std::uint32_t offset);
    /// A write as software makes it, lock included.
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    /// The debug view's accessors: the bus's, side effects included.
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

    /// The count ran out; the ticks until the next expiry (the load value).
    std::uint32_t expire() { return core_.expire(); }

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void resetInput(zg::Signal::State state);
    /// The core cleared, then the count stopped and both outputs updated.
    void resetState();

    /// The register device's diagnostics: the watchdog reports no refused
    /// access.
    static constexpr std::uint32_t kNoDiagnostics = 0;

    CompositionChildren children_;
    RegisterDevice device_;
    TimerCallback_63 timerCallback_;
    /// Reaches the child's timer_control.
    TimerControl_63 timerControl_;
    board_devices::WatchdogCore core_;
};

/// Makes board watchdogs; describes the watchdog and then its children
/// busslave and clocktimer.
class QD70_Watchdog_ComponentFactoryClass final : public GeneratedComponentFactory<Component__QD70_Watchdog>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new QD70_Watchdog_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
