#ifndef TESTS_SUPPORT_KERNEL_ENGINESESSION_H
#define TESTS_SUPPORT_KERNEL_ENGINESESSION_H

// A test platform run through the engine as a host runs Kelvane's: the
// host's broker starts the SystemC thread, whose sc_main (the test program's,
// over `makePlatformModule`) builds the platform's module; the simulation
// factory instantiates it and the session lists its targets. One session per
// process: the kernel elaborates once.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/kernel/PlatformFactoryModule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kernel_test {

class EngineSession
{
public:
    /// Instantiation parameters by published name, each given as text;
    /// names the simulation factory does not publish are left out.
    using Named = std::vector<std::pair<std::string, std::string>>;

    explicit EngineSession(Named const& named = Named()) : host_("Meridan")
    {
        if (host_.factory == nullptr)
            return;
        std::vector<vexal::VOKAParameterValue_t> values;
        for (auto const& [name, text] : named)
            if (std::optional<std::uint32_t> const id = parameterId(name))
                values.emplace_back(*id, vexal::VOKA_PARAM_STRING, 0, text.c_str());
        values.emplace_back();
        simulation_ = host_.factory->Instantiate(values.data(), nullptr, nullptr, nullptr);
        if (simulation_ == nullptr)
            return;
        targets.resize(256);
        std::uint32_t listed = 0;
        if (simulation_->GetTargetInfos(0, static_cast<std::uint32_t>(targets.size()), targets.data(), &listed) !=
            vexal::VOKA_STATUS_OK)
            listed = 0;
        targets.resize(listed);
    }
    ~EngineSession()
    {
        if (simulation_ != nullptr)
            simulation_->Release(true);
    }
    EngineSession(EngineSession const&) = delete;
    EngineSession& operator=(EngineSession const&) = delete;

    bool ready() const { return simulation_ != nullptr && !targets.empty(); }
    /// The target listed under that instance name; null when none is.
    vexal::VOKA* target(std::string const& instanceName)
    {
        for (vexal::VOKATargetInfo_t const& info : targets)
            if (instanceName == info.instanceName)
                return simulation_->GetTarget(info.id);
        return nullptr;
    }

    std::vector<vexal::VOKATargetInfo_t> targets;

private:
    /// The id the simulation factory publishes `name` under.
    std::optional<std::uint32_t> parameterId(std::string const& name)
    {
        vexal::VOKAParameterInfo_t info{};
        for (std::uint32_t index = 0;; ++index) {
            std::uint32_t got = 0;
            if (host_.factory->GetParameterInfos(index, 1, &info, &got) != vexal::VOKA_STATUS_OK || got != 1)
                return std::nullopt;
            if (name == info.name)
                return info.id;
        }
    }

    PlatformBroker host_;
    vexal::VOKASimulation* simulation_ = nullptr;
};

}  // namespace kernel_test

#endif
