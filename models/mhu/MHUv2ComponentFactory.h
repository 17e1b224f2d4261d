#ifndef MODELS_MHU_MHUV2COMPONENTFACTORY_H
#define MODELS_MHU_MHUV2COMPONENTFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

/// Makes message handling units (MHUv2NS::MessageHandlingUnitV2). Its one
/// target-info entry describes "MessageHandlingUnitV2" with NUM_CH,
/// minor_revision and product_id. Reference counted as every
/// zg::TQComponentFactory. Elaborating thread.
class MHUv2ComponentFactory : public zg::TQComponentFactory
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

    static MHUv2ComponentFactory* create();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    MHUv2ComponentFactory();
    ~MHUv2ComponentFactory() override;
};

#endif
