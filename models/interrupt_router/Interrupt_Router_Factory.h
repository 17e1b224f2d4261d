#ifndef MODELS_INTERRUPT_ROUTER_INTERRUPT_ROUTER_FACTORY_H
#define MODELS_INTERRUPT_ROUTER_INTERRUPT_ROUTER_FACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

/// Makes interrupt routers (Interrupt_Router_NS::Interrupt_Router). Its one
/// entry describes "Interrupt_Router" with its eight parameters, ids 1 to 8.
/// Reference counted as every zg::TQComponentFactory. Elaborating thread.
class Interrupt_Router_Factory : public zg::TQComponentFactory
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

    static Interrupt_Router_Factory* create();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    Interrupt_Router_Factory();
    ~Interrupt_Router_Factory() override;
};

#endif
