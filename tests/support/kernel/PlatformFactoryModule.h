#ifndef TESTS_SUPPORT_KERNEL_PLATFORMFACTORYMODULE_H
#define TESTS_SUPPORT_KERNEL_PLATFORMFACTORYMODULE_H

// A test platform run through the engine as a host runs Kelvane's: the
// module of an exported subsystem over the factory of a test's own top, made
// by the kernel's entry (`qor::run_exported_platform` with
// makePlatformModule), and the host's side, the broker with its one
// simulation factory. One broker per process.

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include <cstdint>
#include <string>
#include <systemc>
#include <vector>

namespace kernel_test {

/// The exported subsystem over the factory that MakeFactory returns (owned
/// by the subsystem), on the kernel's elaboration steps.
template <zg::ComponentFactory* (*MakeFactory)()>
class PlatformFactoryModule : public sc_core::sc_module, public qor::qor_kiv_base
{
public:
    // NOLINTNEXTLINE(performance-unnecessary-value-param): SystemC takes module names by value.
    explicit PlatformFactoryModule(sc_core::sc_module_name name)
        : sc_core::sc_module(name), qor::qor_kiv_base(std::string(sc_core::sc_module::name()), MakeFactory())
    {
    }
    char const* kind() const override { return "test_platform_module"; }

protected:
    void before_end_of_elaboration() override { qor::qor_kiv_base::before_end_of_elaboration(); }
    void end_of_elaboration() override { qor::qor_module_base::end_of_elaboration(); }
    void start_of_simulation() override { qor::qor_kiv_base::start_of_simulation(); }
    void end_of_simulation() override { qor::qor_module_base::end_of_simulation(); }
};

/// For qor::run_exported_platform.
template <zg::ComponentFactory* (*MakeFactory)()>
sc_core::sc_module* makePlatformModule(char const* name)
{
    return new qor::HostEntryModule<PlatformFactoryModule<MakeFactory>>(name);
}

/// The host's broker for the platform `name` and its simulation factory;
/// `factory` is null when the broker offers none.
struct PlatformBroker
{
    explicit PlatformBroker(char const* name) : broker(qor::create_host_broker(name))
    {
        std::uint32_t count = 0;
        if (broker != nullptr &&
            (broker->GetSimulationFactories(0, 1, &factory, &count) != vexal::VOKA_STATUS_OK || count != 1))
            factory = nullptr;
    }
    ~PlatformBroker()
    {
        if (broker != nullptr)
            broker->Release();
    }
    PlatformBroker(PlatformBroker const&) = delete;
    PlatformBroker& operator=(PlatformBroker const&) = delete;

    vexal::VOKABroker* broker;
    vexal::VOKASimulationFactory* factory = nullptr;
};

/// The factory's published parameter list, read page by page as a debugger
/// reads it.
inline std::vector<vexal::VOKAParameterInfo_t> publishedParameters(vexal::VOKASimulationFactory& factory)
{
    std::vector<vexal::VOKAParameterInfo_t> infos;
    constexpr std::uint32_t kPage = 16;
    for (;;) {
        std::vector<vexal::VOKAParameterInfo_t> page(kPage);
        std::uint32_t got = 0;
        if (factory.GetParameterInfos(static_cast<std::uint32_t>(infos.size()), kPage, page.data(), &got) !=
            vexal::VOKA_STATUS_OK)
            break;
        infos.insert(infos.end(), page.begin(), page.begin() + got);
        if (got < kPage)
            break;
    }
    return infos;
}

}  // namespace kernel_test

#endif
