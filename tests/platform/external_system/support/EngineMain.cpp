#include "tests/platform/external_system/support/EngineMain.h"

#include "tests/support/kernel/PlatformFactoryModule.h"

namespace extsys_engine {

namespace {

bool clockTimerOnly = false;

/// The test top's factory, owned by the module that Kelvane's entry makes.
zg::ComponentFactory* makeTopFactory()
{
    if (clockTimerOnly)
        return new extsys_test::ClockTimerOnlyTop_ComponentFactoryClass;
    return new extsys_test::ExtsysTestTop_ComponentFactoryClass;
}

}  // namespace

void useClockTimerOnlyTop(bool value)
{
    clockTimerOnly = value;
}

Session::Session(vexal::VOKAParameterValue_t* values)
{
    broker_ = qor::create_host_broker("Meridan");
    vexal::VOKASimulationFactory* factory = nullptr;
    std::uint32_t count = 0;
    if (broker_ == nullptr || broker_->GetSimulationFactories(0, 1, &factory, &count) != vexal::VOKA_STATUS_OK ||
        count != 1)
        return;
    vexal::VOKAParameterValue_t none[] = {vexal::VOKAParameterValue_t()};
    simulation_ = factory->Instantiate(values != nullptr ? values : none, nullptr, nullptr, nullptr);
    if (simulation_ == nullptr)
        return;
    targets.resize(256);
    std::uint32_t listed = 0;
    if (simulation_->GetTargetInfos(0, static_cast<std::uint32_t>(targets.size()), targets.data(), &listed) !=
        vexal::VOKA_STATUS_OK)
        listed = 0;
    targets.resize(listed);
}

Session::~Session()
{
    if (simulation_ != nullptr)
        simulation_->Release(true);
    if (broker_ != nullptr)
        broker_->Release();
}

vexal::VOKA* Session::target(std::string const& instanceName)
{
    for (vexal::VOKATargetInfo_t const& info : targets)
        if (instanceName == info.instanceName)
            return simulation_->GetTarget(info.id);
    return nullptr;
}

}  // namespace extsys_engine

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan", &kernel_test::makePlatformModule<&extsys_engine::makeTopFactory>);
}
