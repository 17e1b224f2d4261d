#include "tests/platform/external_system/support/EngineMain.h"

#include "tests/support/kernel/PlatformFactoryModule.h"

#include <cstdint>
#include <cstdlib>

namespace extsys_engine {

namespace {

Top chosen = Top::Extsys;

/// The test top's factory, owned by the module that Kelvane's entry makes.
zg::ComponentFactory* makeTopFactory()
{
    switch (chosen) {
    case Top::QuantumOnly:
        return new extsys_test::QuantumOnlyTop_ComponentFactoryClass;
    case Top::TimerFloor:
        return new extsys_test::TimerFloorTop_ComponentFactoryClass;
    case Top::Extsys:
        break;
    }
    return new extsys_test::ExtsysTestTop_ComponentFactoryClass;
}

/// The published parameter `name`, read page by page; false when absent.
bool findParameter(vexal::VOKASimulationFactory& factory, std::string const& name, vexal::VOKAParameterInfo_t& found)
{
    constexpr std::uint32_t kPage = 64;
    std::vector<vexal::VOKAParameterInfo_t> page(kPage);
    for (std::uint32_t start = 0;; start += kPage) {
        std::uint32_t listed = 0;
        if (factory.GetParameterInfos(start, kPage, page.data(), &listed) != vexal::VOKA_STATUS_OK)
            return false;
        for (std::uint32_t i = 0; i < listed && i < kPage; ++i) {
            if (name == page[i].name) {
                found = page[i];
                return true;
            }
        }
        if (listed < kPage)
            return false;
    }
}

}  // namespace

void useTop(Top top)
{
    chosen = top;
}

Session::Session(std::vector<Setting> const& settings)
{
    broker_ = qor::create_host_broker("Meridan");
    vexal::VOKASimulationFactory* factory = nullptr;
    std::uint32_t count = 0;
    if (broker_ == nullptr || broker_->GetSimulationFactories(0, 1, &factory, &count) != vexal::VOKA_STATUS_OK ||
        count != 1)
        return;
    std::vector<vexal::VOKAParameterValue_t> values;
    for (Setting const& setting : settings) {
        vexal::VOKAParameterInfo_t info;
        if (!findParameter(*factory, setting.first, info))
            return;
        vexal::VOKAParameterValue_t value(info.id, info.dataType, 0, "");
        if (info.dataType == vexal::VOKA_PARAM_STRING)
            vexal::copyVOKAText(value.stringValue, setting.second.c_str());
        else if (info.dataType == vexal::VOKA_PARAM_BOOL)
            value.intValue = setting.second == "true" || setting.second == "1" ? 1 : 0;
        else
            value.intValue = std::strtoll(setting.second.c_str(), nullptr, 0);
        values.push_back(value);
    }
    values.emplace_back();
    simulation_ = factory->Instantiate(values.data(), nullptr, nullptr, nullptr);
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
