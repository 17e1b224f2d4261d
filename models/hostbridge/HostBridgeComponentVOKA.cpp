#include "models/hostbridge/HostBridgeComponentVOKA.h"

#include "models/hostbridge/Messages.h"

HostBridgeComponentVOKA::HostBridgeComponentVOKA(std::string const& instanceName, zg::ComponentBase* engine)
    : tq::VOKAInterface(instanceName, engine)
{
    vexal::copyVOKAText(targetFeatures().targetName, hostbridge::msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, hostbridge::msg::kViewVersion);
}

HostBridgeComponentVOKA::~HostBridgeComponentVOKA() = default;
