#ifndef FRAMEWORK_SCHEDULER_CLOCKS_CLOCKDIVIDERFACTORY_H
#define FRAMEWORK_SCHEDULER_CLOCKS_CLOCKDIVIDERFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/ComponentFactory.h"

namespace zg {

/// Makes clock dividers. Created with new by the composition that needs one
/// and released with dereference, which deletes it. Its one target-info entry
/// describes the divider and its parameters "mul" and "div".
class ClockDividerFactory : public BasicComponentFactory
{
public:
    /// The divider's description, built once on first use from any thread.
    class ThisTargetInfo : public BasicTargetInfo
    {
    public:
        static ThisTargetInfo& instance();

    protected:
        void describe() override;
    };

    ClockDividerFactory();
    ~ClockDividerFactory() override;

    void dereference() override;
    ComponentBase* instantiate(std::string const& instanceName, SimulationContext* context,
                               Params const& params) override;
};

}  // namespace zg

#endif
