#include "tests/platform/secure_enclave/support/SeEngineMain.h"

#include "tests/platform/secure_enclave/support/SeTestTop.h"
#include "tests/support/kernel/PlatformFactoryModule.h"
#include "tests/support/kernel/TestTops.h"

namespace se_engine {

namespace {

bool clockTimerOnly = false;

/// The test top's factory, owned by the module that Kelvane's entry makes.
zg::ComponentFactory* makeTopFactory()
{
    if (clockTimerOnly)
        return new kernel_test::ClockTimerOnlyTop_ComponentFactoryClass;
    return new se_test::SeTestTop_ComponentFactoryClass;
}

}  // namespace

void useClockTimerOnlyTop(bool value)
{
    clockTimerOnly = value;
}

}  // namespace se_engine

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &kernel_test::makePlatformModule<&se_engine::makeTopFactory>);
}
