#ifndef BENCH_PLATFORM_PLATFORMRUN_H
#define BENCH_PLATFORM_PLATFORMRUN_H

// The platform, or one of its floors, made through the engine as a host
// makes Kelvane's (tests/support/kernel/EngineSession.h), in the child
// process of one benchmark side. The kernel elaborates one top per process:
// the side chooses its top before anything is instantiated.

#include "tests/support/kernel/EngineSession.h"

#include <cstdint>

namespace zg {
class ComponentFactory;
}

namespace platform_bench {

enum class Top
{
    /// The platform itself.
    Platform,
    /// The board's clocks and one 100-cycle clock timer per stand-in model
    /// with cores (Platform.cpp).
    ClockFloor,
    /// As many 4 KiB RAM devices as the platform has components
    /// (PlatformElaboration.cpp).
    RamDevices,
};

/// The factories of the two floors, made beside their benchmarks.
zg::ComponentFactory* makeClockFloorFactory();
zg::ComponentFactory* makeRamDevicesFactory();

/// The top the kernel's entry makes in this process.
zg::ComponentFactory* makeChosenTopFactory();

/// Makes `top` through the engine in this process (once per process; the
/// session lives until the process ends) and waits until it has stopped
/// after its first reset. The platform runs unattended: no telnet servers,
/// the enclave's OTP image in a temporary folder, the dashboard's window
/// open only when `window` (on whatever driver SDL_VIDEODRIVER names), the
/// external system's serial port given `uartToggleProfile` as its trace
/// toggle profile when there is one. The top's target, or null when anything
/// failed.
vexal::VOKA* openTop(Top top, kernel_test::EngineSession** session, bool window = false,
                     char const* uartToggleProfile = nullptr);

/// This process's resident memory, in bytes.
std::uint64_t residentBytes();

}  // namespace platform_bench

#endif
