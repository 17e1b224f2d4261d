#include "tests/platform/external_system/support/EngineMain.h"

#include "tests/support/kernel/PlatformFactoryModule.h"

namespace extsys_engine {

namespace {

Top chosen = Top::Extsys;

/// The test top's factory, owned by the module that Kelvane's entry makes.
zg::ComponentFactory* makeTopFactory()
{
    switch (chosen) {
    case Top::ClockTimerOnly:
        return new kernel_test::ClockTimerOnlyTop_ComponentFactoryClass;
    case Top::TimerFloor:
        return new extsys_test::TimerFloorTop_ComponentFactoryClass;
    case Top::Extsys:
        break;
    }
    return new extsys_test::ExtsysTestTop_ComponentFactoryClass;
}

}  // namespace

void useTop(Top top)
{
    chosen = top;
}

}  // namespace extsys_engine

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &kernel_test::makePlatformModule<&extsys_engine::makeTopFactory>);
}
