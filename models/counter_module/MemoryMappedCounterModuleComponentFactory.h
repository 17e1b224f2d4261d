#ifndef MODELS_COUNTER_MODULE_MEMORYMAPPEDCOUNTERMODULECOMPONENTFACTORY_H
#define MODELS_COUNTER_MODULE_MEMORYMAPPEDCOUNTERMODULECOMPONENTFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

/// Makes memory-mapped counter modules. Its one entry describes
/// "MemoryMappedCounterModule" with its 13 init-time parameters. Reference
/// counted as every zg::TQComponentFactory: create gives one reference,
/// dereference releases it. Elaborating thread.
class MemoryMappedCounterModuleComponentFactory : public zg::TQComponentFactory
{
public:
    /// The description, built once on first use from any thread.
    class TargetInfo : public BasicTargetInfo
    {
    public:
        static TargetInfo& instance();

    protected:
        void describe() override;
    };

    static MemoryMappedCounterModuleComponentFactory* create();

    /// Frees the module when its constructor throws.
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    MemoryMappedCounterModuleComponentFactory();
    ~MemoryMappedCounterModuleComponentFactory() override;
};

#endif
