#ifndef FRAMEWORK_PV_MEMORY_WARNINGMEMORYFACTORY_H
#define FRAMEWORK_PV_MEMORY_WARNINGMEMORYFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/ComponentFactory.h"

/// Makes warning memories. Its one target-information entry describes
/// "WarningMemory" and its parameters. Released with dereference, which
/// deletes it.
class WarningMemory_Factory : public zg::BasicComponentFactory
{
public:
    /// The description, built once on first use from any thread.
    class bti : public BasicTargetInfo
    {
    public:
        static bti& instance();

    protected:
        void describe() override;
    };

    /// A new factory holding the caller's one reference.
    static WarningMemory_Factory* create();

    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    WarningMemory_Factory();
    ~WarningMemory_Factory() override = default;
};

#endif
