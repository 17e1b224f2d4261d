#ifndef TESTS_SUPPORT_TESTSIMULATIONCONTEXT_H
#define TESTS_SUPPORT_TESTSIMULATIONCONTEXT_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"

namespace zg_test {

/// A simulation's context as the engine builds it: a global interface
/// registry in which its component registry is registered (left out when
/// `withComponentRegistry` is false).
class TestSimulationContext : public zg::SimulationContext
{
public:
    explicit TestSimulationContext(bool withComponentRegistry = true) : global_("global", true), components_(&global_)
    {
        if (withComponentRegistry)
            global_.RegisterInterface("zg.ComponentRegistry", 0, &components_);
    }
    qor::SimulationEngine* getSimulationEngine() override { return nullptr; }
    vexal::PlexonRegistry* getGlobalInterface() override { return &global_; }
    zg::ComponentRegistry& components() { return components_; }

private:
    vexal::PlexonRegistry global_;
    zg::SimpleComponentRegistry components_;
};

/// A context without a global interface registry.
class NoGlobalContext : public zg::SimulationContext
{
public:
    qor::SimulationEngine* getSimulationEngine() override { return nullptr; }
    vexal::PlexonRegistry* getGlobalInterface() override { return nullptr; }
};

}  // namespace zg_test

#endif
