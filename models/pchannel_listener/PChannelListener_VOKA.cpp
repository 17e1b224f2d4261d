#include "models/pchannel_listener/PChannelListener_VOKA.h"

#include "models/pchannel_listener/Messages.h"

namespace PChannelListener_Component {

PChannelListener_VOKA::PChannelListener_VOKA(std::string const& instanceName, zg::ComponentBase* engine)
    : tq::VOKAInterface(instanceName, engine)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kViewVersion);
}

PChannelListener_VOKA::~PChannelListener_VOKA() = default;

}  // namespace PChannelListener_Component
