#ifndef PLATFORM_EXTERNAL_SYSTEM_TOBRAL_WATCHDOG_H
#define PLATFORM_EXTERNAL_SYSTEM_TOBRAL_WATCHDOG_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "platform/board_devices/WatchdogCore.h"
#include "platform/external_system/Tobral_Timer.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// What the watchdog shows of its bus slave: the timer's filter.
using ParameterFilter_busslave_of_WendraSlave_to_Tobral_Watchdog = RowTableFilter<kTobralBusSlaveFilterRows>;

/// The external system's watchdog: the shared watchdog core (count,
/// interrupt, reset side or `simhalt`, lock with the core's unlock key)
/// behind a 4 KB window, with two integration-test registers that let
/// software raise the raw interrupt and pending reset and drive the outputs.
/// Its reset, and a Set on "reset_in", arm the count for 0xFFFFFFFF ticks.
/// Children "busslave" and "clocktimer".
///
/// Built on the elaborating thread; accesses, expiries, "reset_in" and the
/// lifecycle run on the simulation thread.
class Component__Tobral_Watchdog : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__Tobral_Watchdog(std::string const& instancePath, zg::SimulationContext* context,
                               zg::Params const& params);
    ~Component__Tobral_Watchdog() override;

    // Parameter: read at every update of the reset side.
    bool simhalt = false;

    Signal_63 irq_out;
    Signal_63 reset_out;
    ClockSignal_63 clk_in;
    Wendra_63 wendra_s;
    Signal_63 reset_in;

    std::uint32_t readRegister(std::uint32_t offset);
    /// A write as software makes it, lock included.
    void writeRegister(std::uint32_t offset, std::uint32_t value);
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { writeRegister(offset, value); }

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
    /// The children reset with `level`, the core and test mode cleared, the
    /// count armed for 0xFFFFFFFF ticks, both outputs updated.
    void resetState(int level);

    static constexpr std::uint32_t kNoDiagnostics = 0;

    CompositionChildren children_;
    RegisterDevice device_;
    TimerCallback_63 timerCallback_;
    TimerControl_63 timerControl_;
    board_devices::WatchdogCore core_;
    bool testMode_ = false;
};

/// Makes watchdogs; describes the watchdog, then busslave (its "size"
/// hidden) and clocktimer.
class Tobral_Watchdog_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Tobral_Watchdog>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Tobral_Watchdog_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
