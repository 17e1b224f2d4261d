#ifndef TESTS_SUPPORT_KERNEL_ENGINESESSION_H
#define TESTS_SUPPORT_KERNEL_ENGINESESSION_H

// A test platform run through the engine as a host runs Kelvane's: the
// host's broker starts the SystemC thread, whose sc_main (the test program's,
// over `makePlatformModule`) builds the platform's module; the simulation
// factory instantiates it and the session lists its targets. One session per
// process: the kernel elaborates once.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/kernel/PlatformFactoryModule.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kernel_test {

class EngineSession
{
public:
    /// Instantiation parameters by published name, each given as text; a
    /// name the simulation factory does not publish leaves the session not
    /// ready, so that a misspelt name fails the test that gave it.
    using Named = std::vector<std::pair<std::string, std::string>>;

    explicit EngineSession(Named const& named = Named()) : host_("Meridan")
    {
        if (host_.factory == nullptr)
            return;
        std::vector<vexal::VOKAParameterInfo_t> const published = publishedParameters(*host_.factory);
        std::vector<vexal::VOKAParameterValue_t> values;
        for (auto const& [name, text] : named) {
            auto const info =
                std::find_if(published.begin(), published.end(),
                             [&name = name](vexal::VOKAParameterInfo_t const& p) { return name == p.name; });
            if (info == published.end())
                return;
            values.emplace_back(info->id, vexal::VOKA_PARAM_STRING, 0, text.c_str());
        }
        values.emplace_back();
        simulation_ = host_.factory->Instantiate(values.data(), nullptr, nullptr, nullptr);
        if (simulation_ == nullptr)
            return;
        // Page by page to the end, as a debugger lists them: a platform has
        // more than any one page holds.
        constexpr std::uint32_t kPage = 256;
        for (;;) {
            std::size_t const start = targets.size();
            targets.resize(start + kPage);
            std::uint32_t listed = 0;
            if (simulation_->GetTargetInfos(static_cast<std::uint32_t>(start), kPage, targets.data() + start,
                                            &listed) != vexal::VOKA_STATUS_OK)
                listed = 0;
            targets.resize(start + listed);
            if (listed < kPage)
                break;
        }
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

    /// The targets by instance name; `twice` receives each name listed more
    /// than once, `executing` those that execute software, in list order.
    std::map<std::string, vexal::VOKATargetInfo_t> byName(std::vector<std::string>& twice,
                                                          std::vector<std::string>& executing) const
    {
        std::map<std::string, vexal::VOKATargetInfo_t> named;
        for (vexal::VOKATargetInfo_t const& info : targets) {
            if (!named.emplace(info.instanceName, info).second)
                twice.emplace_back(info.instanceName);
            if (info.executesSoftware != 0)
                executing.emplace_back(info.instanceName);
        }
        return named;
    }

    std::vector<vexal::VOKATargetInfo_t> targets;

private:
    PlatformBroker host_;
    vexal::VOKASimulation* simulation_ = nullptr;
};

}  // namespace kernel_test

#endif
