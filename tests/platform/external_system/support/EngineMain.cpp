#include "tests/platform/external_system/support/EngineMain.h"

#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/StartHandshake.h"

#include <string>
#include <systemc>

namespace extsys_engine {

namespace {

bool quantumOnly = false;

/// The test top's module as Kelvane makes the platform's.
class TopModule : public sc_core::sc_module, public qor::qor_kiv_base
{
public:
    // NOLINTNEXTLINE(performance-unnecessary-value-param): SystemC takes module names by value.
    explicit TopModule(sc_core::sc_module_name name)
        : sc_core::sc_module(name), qor::qor_kiv_base(std::string(sc_core::sc_module::name()),
                                                      quantumOnly
                                                          ? static_cast<zg::ComponentFactory*>(
                                                                new extsys_test::QuantumOnlyTop_ComponentFactoryClass)
                                                          : new extsys_test::ExtsysTestTop_ComponentFactoryClass)
    {
    }
    char const* kind() const override { return "extsys_test_top_module"; }

protected:
    void before_end_of_elaboration() override { qor::qor_kiv_base::before_end_of_elaboration(); }
    void end_of_elaboration() override { qor::qor_module_base::end_of_elaboration(); }
    void start_of_simulation() override { qor::qor_kiv_base::start_of_simulation(); }
    void end_of_simulation() override { qor::qor_module_base::end_of_simulation(); }
};

sc_core::sc_module* makeModule(char const* name)
{
    return new qor::HostEntryModule<TopModule>(name);
}

}  // namespace

void useQuantumOnlyTop(bool value)
{
    quantumOnly = value;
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
    return qor::run_exported_platform("Meridan", &extsys_engine::makeModule);
}
