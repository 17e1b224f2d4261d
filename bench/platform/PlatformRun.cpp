#include "bench/platform/PlatformRun.h"

#include "Framework/engine/StartHandshake.h"
#include "platform/top/Meridan.h"

#include "tests/support/TempDir.h"
#include "tests/support/WaitForExecMode.h"
#include "tests/support/kernel/PlatformFactoryModule.h"

#include <fstream>
#include <string>
#include <unistd.h>

namespace platform_bench {

namespace {

Top chosenTop = Top::Platform;

/// Made by the benchmark before any child, and removed by it when it ends.
zg_test::TempDir const imageFolder("bench_Platform");

/// The platform's settings for an unattended run. The floors publish none
/// of these names and take none.
kernel_test::EngineSession::Named quietSettings(Top top, bool window, char const* uartToggleProfile)
{
    if (top != Top::Platform)
        return {};
    // A fresh image per child, in the benchmark's folder.
    std::string const image = imageFolder.file("nvm_image_" + std::to_string(getpid()) + ".bin");
    kernel_test::EngineSession::Named settings = {
        {"disable_visualisation", window ? "false" : "true"}, {"host.host_terminal_0.start_telnet", "false"},
        {"host.host_terminal_1.start_telnet", "false"},       {"se.secenc_terminal.start_telnet", "false"},
        {"extsys0.extsys_terminal.start_telnet", "false"},    {"se.nvm.raw_image", image},
    };
    if (uartToggleProfile != nullptr)
        settings.push_back({"extsys0.uart0.toggle_ruvo", uartToggleProfile});
    return settings;
}

}  // namespace

zg::ComponentFactory* makeChosenTopFactory()
{
    switch (chosenTop) {
    case Top::ClockFloor:
        return makeClockFloorFactory();
    case Top::RamDevices:
        return makeRamDevicesFactory();
    case Top::Platform:
        break;
    }
    return Meridan_ComponentFactoryClass::create();
}

vexal::VOKA* openTop(Top top, kernel_test::EngineSession** session, bool window, char const* uartToggleProfile)
{
    chosenTop = top;
    *session = new kernel_test::EngineSession(quietSettings(top, window, uartToggleProfile));
    vexal::VOKA* const first =
        (*session)->ready() ? (*session)->target((*session)->targets.front().instanceName) : nullptr;
    return first != nullptr && zg_test::waitForExecMode(first, vexal::VOKA_EXECMODE_Stop) ? first : nullptr;
}

std::uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace platform_bench

// The kernel's entry on the child's SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan",
                                      &kernel_test::makePlatformModule<&platform_bench::makeChosenTopFactory>);
}
