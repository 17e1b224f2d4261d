#include "models/hostbridge/HostBridgeComponentFactory.h"

#include "models/hostbridge/HostBridgeComponent.h"
#include "models/hostbridge/Messages.h"

HostBridgeComponentFactory::TargetInfo& HostBridgeComponentFactory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void HostBridgeComponentFactory::TargetInfo::describe()
{
    namespace msg = hostbridge::msg;
    setTargetInfo(msg::kTargetName, msg::kTargetDescription, nullptr);
    setVersion(msg::kTargetVersion);
    addStringParameter(msg::kParamInterfaceName, "", false, msg::kParamInterfaceNameDescription);
    addBoolParameter(msg::kParamUserNetworking, false, false, msg::kParamUserNetworkingDescription);
    addStringParameter(msg::kParamUserNetSubnet, msg::kDefaultSubnet, false, msg::kParamUserNetSubnetDescription);
    addStringParameter(msg::kParamUserNetPorts, "", false, msg::kParamUserNetPortsDescription);
    addStringParameter(msg::kParamUserNetOptions, "", false, msg::kParamUserNetOptionsDescription);
}

HostBridgeComponentFactory* HostBridgeComponentFactory::create()
{
    return new HostBridgeComponentFactory(nullptr);
}

HostBridgeComponentFactory* HostBridgeComponentFactory::createForOwner(zg::Component* owner)
{
    return new HostBridgeComponentFactory(owner);
}

HostBridgeComponentFactory::HostBridgeComponentFactory(zg::Component* owner) : owner_(owner)
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

HostBridgeComponentFactory::~HostBridgeComponentFactory() = default;

zg::ComponentBase* HostBridgeComponentFactory::instantiate(std::string const& instanceName,
                                                           zg::SimulationContext* context, zg::Params const& params)
{
    return new HostBridgeComponent(instanceName, context, params, owner_);
}
