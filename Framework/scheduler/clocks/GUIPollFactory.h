#ifndef FRAMEWORK_SCHEDULER_CLOCKS_GUIPOLLFACTORY_H
#define FRAMEWORK_SCHEDULER_CLOCKS_GUIPOLLFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

/// Makes GUIPoll components. Each factory object is made with new for one
/// user and deletes itself at dereference. It lists one entry: GUIPoll's
/// target record (class "Target") with one counted parameter, delay_ms; the
/// parameter array also holds has_gui, which a parent can set by name
/// although it is not counted.
class GUIPollFactory : public zg::BasicComponentFactory
{
public:
    GUIPollFactory();

    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

    /// The shared entry; built once, on first use, from any thread.
    static zg::TargetInfoEntry const& targetInfoEntry();

private:
    ~GUIPollFactory() override;
};

#endif
