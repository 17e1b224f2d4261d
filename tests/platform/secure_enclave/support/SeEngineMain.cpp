#include "tests/platform/secure_enclave/support/SeEngineMain.h"

#include "tests/platform/secure_enclave/support/SeTestTop.h"
#include "tests/support/kernel/PlatformFactoryModule.h"

namespace se_engine {

namespace {

bool quantumOnly = false;

/// The test top's factory, owned by the module that Kelvane's entry makes.
zg::ComponentFactory* makeTopFactory()
{
    if (quantumOnly)
        return new se_test::SeQuantumOnlyTop_ComponentFactoryClass;
    return new se_test::SeTestTop_ComponentFactoryClass;
}

}  // namespace

void useQuantumOnlyTop(bool value)
{
    quantumOnly = value;
}

}  // namespace se_engine

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &kernel_test::makePlatformModule<&se_engine::makeTopFactory>);
}
