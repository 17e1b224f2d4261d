#ifndef FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITORFACTORY_H
#define FRAMEWORK_PV_EXCLUSIVE_WENDRAEXCLUSIVEMONITORFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <string>

namespace pv {

/// Makes global exclusive monitors ("WendraExclusiveMonitor"). Holds the
/// type's one target-info entry. Elaborating thread only.
class WendraExclusiveMonitorFactory : public zg::BasicComponentFactory
{
public:
    /// A new factory holding one reference, which dereference gives back.
    static WendraExclusiveMonitorFactory* create();

    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    WendraExclusiveMonitorFactory();
    ~WendraExclusiveMonitorFactory() override;

    unsigned references_ = 1;
};

}  // namespace pv

#endif
