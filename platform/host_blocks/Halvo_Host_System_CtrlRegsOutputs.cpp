// The host system control registers' effects on their outputs: processor and
// cluster configuration, reset vector bases, locks, wake-up, clocks, the
// external systems' reset handshake and the reset and interrupt inputs.

#include "platform/host_blocks/Halvo_Host_System_CtrlRegs.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

namespace Meridan_NMS {

void Component__Halvo_Host_System_CtrlRegs::writeClusterConfig(std::uint32_t value)
{
    namespace msg = host_blocks::msg;
    if ((word(0x500) & 0x80) != 0) {
        message(msg::kClusterConfigLocked, kSeverityInfo);
        return;
    }
    if (HOST_CPU_TYPE == 0) {
        message(msg::kClusterConfigMissing, kSeverityInfo);
        return;
    }
    word(0x000) = value & 1;
    host_blocks::drive(cryptodisable, host_blocks::stateOfBit(value, 0));
}

void Component__Halvo_Host_System_CtrlRegs::writeProcessorConfig(unsigned core, std::uint32_t value)
{
    if ((word(0x500) & 0x80) != 0) {
        printMessage(kSeverityInfo, host_blocks::msg::kProcessorConfigLocked, core);
        return;
    }
    word(0x010 + 0x10 * core) = value & 0xF;
    if (HOST_CPU_TYPE >= 2)
        host_blocks::drive(aa64naa32[core], host_blocks::stateOfBit(value, 3));
    host_blocks::drive(vinithi[core], host_blocks::stateOfBit(value, 2));
    host_blocks::drive(cfgte[core], host_blocks::stateOfBit(value, 1));
    host_blocks::drive(cfgend[core], host_blocks::stateOfBit(value, 0));
}

void Component__Halvo_Host_System_CtrlRegs::writeResetVectorBase(unsigned core, std::uint32_t low, std::uint32_t upper)
{
    std::uint32_t const base = 0x010 + 0x10 * core;
    word(base + 4) = low & ~std::uint32_t{3};
    word(base + 8) = upper & 0xFFF;
    if (HOST_CPU_TYPE >= 2 && host_blocks::connected(rvbaraddr[core])) {
        rvbaraddr[core].setValue(static_cast<std::uint64_t>(word(base + 8)) << 32 | word(base + 4));
        return;
    }
    printMessage(kSeverityInfo, host_blocks::msg::kResetVectorMissing, HOST_CPU_TYPE);
}

void Component__Halvo_Host_System_CtrlRegs::driveLockOutputs(std::uint32_t lock)
{
    using host_blocks::stateOfBit;
    host_blocks::drive(cfgsdisable, stateOfBit(lock, 6));
    if ((lock & 0x3C) != 0)
        for (unsigned core = 0; core < 4; ++core)
            host_blocks::drive(cp15sdisable[core], stateOfBit(lock, 2 + core));
    host_blocks::drive(interruptrouterlock, stateOfBit(lock, 1));
    host_blocks::drive(firewall_lock, stateOfBit(lock, 0));
}

void Component__Halvo_Host_System_CtrlRegs::wakeCpus(std::uint32_t value)
{
    std::uint32_t const fresh = value & ~word(0x308) & 0xF;
    word(0x308) |= value & 0xF;
    if (fresh == 0)
        return;
    // Only the highest newly set core is woken.
    unsigned const core = 31u - static_cast<unsigned>(__builtin_clz(fresh));
    if (diagnostics > 3)
        host_blocks::trace(host_blocks::msg::kTurningOnCpu, zg::instancePathBelowRoot(this).c_str(), core);
    host_blocks::drive(cpu_wakeup[core], zg::Signal::Clear);
}

std::uint32_t Component__Halvo_Host_System_CtrlRegs::writeHostCpuClockControl(char const* name, std::uint32_t value)
{
    namespace msg = host_blocks::msg;
    std::uint32_t const selection = value & 7;
    if (selection != 0) {
        host_blocks::drive(hostcpu_clken, zg::Signal::Set);
        host_blocks::drive(hostcpu_clksel, selection >> 1);
    } else {
        host_blocks::drive(hostcpu_clken, zg::Signal::Clear);
    }
    if (diagnostics >= 1) {
        std::string const path = zg::instancePathBelowRoot(this);
        if (selection != 0)
            printMessage(kSeverityInfo, msg::kHostCpuClockControl, path.c_str(), name, value, selection, selection);
        else
            printMessage(kSeverityInfo, msg::kHostCpuClockGated, path.c_str(), name, value, selection);
    }
    return selection * 0x101;
}

std::uint32_t Component__Halvo_Host_System_CtrlRegs::writeHostCpuClockDivider(char const* name, std::uint32_t value)
{
    std::uint32_t const stored = writeClockDivider(name, value);
    std::uint32_t const divider = (value & 0x1F) + 1;
    // The divider of the selection in use takes the value, whichever of the
    // two registers was written.
    ClockRateControl_63* target = nullptr;
    switch ((word(0x800) >> 8) & 0xFF) {
    case 2:
        target = &hostcpu_clkdiv0;
        break;
    case 4:
        target = &hostcpu_clkdiv1;
        break;
    default:
        break;
    }
    if (target != nullptr && !target->set.getPeers().empty())
        target->set(1, divider);
    return stored;
}

std::uint32_t Component__Halvo_Host_System_CtrlRegs::writeClockControl(char const* name, std::uint32_t value)
{
    namespace msg = host_blocks::msg;
    std::uint32_t const selection = value & 0xFF;
    if (diagnostics >= 1) {
        std::string const path = zg::instancePathBelowRoot(this);
        printMessage(kSeverityInfo, msg::kClockControl, path.c_str(), name, value, selection);
        if (selection != 0)
            printMessage(kSeverityInfo, msg::kClockControlSelected, path.c_str(), name, value, selection, selection,
                         value >> 24);
        else
            printMessage(kSeverityInfo, msg::kClockControlGated, path.c_str(), name, value, selection, value >> 24);
    }
    return (value & 0xFF000000u) | selection * 0x101;
}

std::uint32_t Component__Halvo_Host_System_CtrlRegs::writeClockDivider(char const* name, std::uint32_t value)
{
    std::uint32_t const divider = value & 0x1F;
    if (diagnostics >= 1)
        printMessage(kSeverityInfo, host_blocks::msg::kClockDivider, zg::instancePathBelowRoot(this).c_str(), name,
                     value, divider + 1);
    return divider * 0x10001;
}

std::uint32_t Component__Halvo_Host_System_CtrlRegs::writeUartClockControl(std::uint32_t value)
{
    std::uint32_t const selection = value & 0xFF;
    if (selection != 0)
        host_blocks::drive(uart_clksel, (value >> 1) & 0x7F);
    else
        host_blocks::drive(uart_clken, zg::Signal::Clear);
    return selection * 0x101;
}

void Component__Halvo_Host_System_CtrlRegs::resetExternalSystem(unsigned system)
{
    namespace msg = host_blocks::msg;
    std::string const path = diagnostics > 3 ? zg::instancePathBelowRoot(this) : std::string();
    if (diagnostics > 3)
        host_blocks::trace(msg::kExtSysResetEnter, path.c_str());
    host_blocks::drive(extsys_cpuwait[system], zg::Signal::Set);
    word(0x310 + 8 * system) = 1;
    handleExternalSystemReset(system, 1);
    if (diagnostics > 3)
        host_blocks::trace(msg::kExtSysResetLeave, path.c_str());
}

void Component__Halvo_Host_System_CtrlRegs::handleExternalSystemReset(unsigned system, std::uint32_t value)
{
    namespace msg = host_blocks::msg;
    std::string const path = diagnostics > 3 ? zg::instancePathBelowRoot(this) : std::string();
    if (diagnostics > 3) {
        host_blocks::trace(msg::kExtSysHandlerEnter, path.c_str());
        host_blocks::trace(msg::kExtSysHandlerValue, path.c_str(), system, value);
    }
    std::uint32_t& control = word(0x310 + 8 * system);
    std::uint32_t& status = word(0x314 + 8 * system);
    // Software can keep or release the CPU wait, never set it.
    std::uint32_t const mask = (control & 1) != 0 && EXT_SYS0_CPUWAIT_WEN ? 3 : 2;
    control = value & mask;
    if ((value & 2) != 0) {
        if (host_blocks::listened(extsys_reset_req[system])) {
            extsys_reset_req[system].setValue(zg::Signal::Set);
            if (EXT_SYS0_CPUWAIT_WEN)
                host_blocks::drive(extsys_cpuwait[system], zg::Signal::Set);
            control = 1;
            status = 4;
            return;
        }
        status = 6;
    } else {
        host_blocks::drive(extsys_reset_req[system], zg::Signal::Clear);
        status = 0;
    }
    if (EXT_SYS0_CPUWAIT_WEN && (value & 1) == 0)
        host_blocks::drive(extsys_cpuwait[system], zg::Signal::Clear);
    if (diagnostics > 3)
        host_blocks::trace(msg::kExtSysHandlerLeave, path.c_str());
}

bool Component__Halvo_Host_System_CtrlRegs::resetInput(zg::Signal::State state)
{
    if (state == resetInputState_)
        return false;
    resetInputState_ = state;
    if (state != zg::Signal::Set)
        return false;
    resetRegisters(0);
    return true;
}

void Component__Halvo_Host_System_CtrlRegs::onPoreset(zg::Signal::State state)
{
    if (diagnostics > 3)
        host_blocks::trace(host_blocks::msg::kPoresetEnter, zg::instancePathBelowRoot(this).c_str(),
                           host_blocks::stateName(state));
    if (resetInput(state))
        word(0x200) |= 0x1;
}

void Component__Halvo_Host_System_CtrlRegs::onSysresetreq(zg::Signal::State state)
{
    namespace msg = host_blocks::msg;
    if (diagnostics > 3)
        host_blocks::trace(msg::kSysresetreqEnter, zg::instancePathBelowRoot(this).c_str(),
                           host_blocks::stateName(state));
    if (resetInput(state))
        word(0x200) |= 0x8;
    if (diagnostics > 3)
        host_blocks::trace(msg::kSysresetreqLeave, zg::instancePathBelowRoot(this).c_str());
}

void Component__Halvo_Host_System_CtrlRegs::onPpuInterrupt(std::int32_t index, zg::Signal::State state)
{
    if (diagnostics > 3)
        host_blocks::trace(host_blocks::msg::kPpuInterruptEnter, zg::instancePathBelowRoot(this).c_str(),
                           static_cast<unsigned>(index), host_blocks::stateName(state));
    std::uint32_t const bit = 1u << (index + 3);
    if (state == zg::Signal::Set)
        word(0xB00) |= bit;
    else
        word(0xB00) &= ~bit;
}

}  // namespace Meridan_NMS
