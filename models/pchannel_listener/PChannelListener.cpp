#include "models/pchannel_listener/PChannelListener.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/ParameterDefaults.h"
#include "models/pchannel_listener/Messages.h"
#include "models/pchannel_listener/PChannelListenerFactory.h"

#include <iterator>

namespace PChannelListener_Component {

namespace listener_detail {

char const* stateName(std::uint32_t state)
{
    return state < std::size(msg::kPowerStateNames) ? msg::kPowerStateNames[state] : msg::kUnknownState;
}

}  // namespace listener_detail

PChannelListener::PChannelListener(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params)
    : zg::Component(instanceName, context)
{
    view_ = std::make_unique<PChannelListener_VOKA>(getName(),
                                                    context != nullptr ? context->getExecutionComponent() : nullptr);
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    zg::TargetInfoEntry const& entry = PChannelListenerFactory::TargetInfo::instance().getTargetInfoEntry();
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
    diagnostics_ = zg::getIntParameterOrDefault(params, msg::kParamDiagnostics, 0);
    publishPort(msg::kPortChannel, &channel_);
    channel_.prequest.bindMember<&PChannelListener::prequest>(this);
    registerDescribedSources(view_->getComponentTrace(), staticTrace_, dynamicTrace_);
}

PChannelListener::~PChannelListener()
{
    unregisterVOKAInterface("");
    channel_.disconnectAll();
    view_.reset();
}

zg::PChannel::presp_t PChannelListener::prequest(unsigned int state)
{
    std::uint32_t const old = powerState_;
    powerState_ = state;
    if (diagnostics_ != 0)
        printMessage(kSeverityInfo, msg::kGotRequest, getHierarchicalName().c_str(), state,
                     listener_detail::stateName(state));
    staticTrace_.fire(old, state);
    return zg::PChannel::Accept;
}

}  // namespace PChannelListener_Component
