#include "models/pchannel_listener/PChannelListenerFactory.h"

#include "models/pchannel_listener/Messages.h"
#include "models/pchannel_listener/PChannelListener.h"

namespace PChannelListener_Component {

PChannelListenerFactory::TargetInfo& PChannelListenerFactory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void PChannelListenerFactory::TargetInfo::describe()
{
    setTargetInfo(msg::kTargetName, msg::kTargetDescription, nullptr);
    setVersion(msg::kTargetVersion);
    addIntParameter(msg::kParamDiagnostics, 0, 4, 0, false, msg::kParamDiagnosticsDescription);
}

PChannelListenerFactory::PChannelListenerFactory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

PChannelListenerFactory::~PChannelListenerFactory() = default;

zg::ComponentBase* PChannelListenerFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                        zg::Params const& params)
{
    return new PChannelListener(instanceName, context, params);
}

}  // namespace PChannelListener_Component
