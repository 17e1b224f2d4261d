#include "models/mhu/MHUv2ComponentFactory.h"

#include "models/mhu/MHUv2Registers.h"
#include "models/mhu/MessageHandlingUnitV2.h"
#include "models/mhu/Messages.h"

MHUv2ComponentFactory::TargetInfo& MHUv2ComponentFactory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void MHUv2ComponentFactory::TargetInfo::describe()
{
    namespace text = MHUv2NS::msg;
    setTargetInfo(text::kTargetName, text::kTargetDescription, nullptr);
    setVersion(text::kTargetVersion);
    addIntParameter(text::kParamNumCh, 1, MHUv2NS::kMaxChannels, 1, false, text::kParamNumChDescription);
    addIntParameter(text::kParamMinorRevision, 0, 1, 0, false, text::kParamMinorRevisionDescription);
    addIntParameter(text::kParamProductId, 0, 0xFFF, 0, false, text::kParamProductIdDescription);
}

MHUv2ComponentFactory* MHUv2ComponentFactory::create()
{
    return new MHUv2ComponentFactory();
}

MHUv2ComponentFactory::MHUv2ComponentFactory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

MHUv2ComponentFactory::~MHUv2ComponentFactory() = default;

zg::ComponentBase* MHUv2ComponentFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                      zg::Params const& params)
{
    return new MHUv2NS::MessageHandlingUnitV2(instanceName, context, params);
}
