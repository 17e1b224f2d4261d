#ifndef MODELS_HOSTBRIDGE_HOSTBRIDGECOMPONENTVOKA_H
#define MODELS_HOSTBRIDGE_HOSTBRIDGECOMPONENTVOKA_H

#include "Framework/components/VOKAInterface.h"

#include <string>

/// The host bridge's debug view: target "HostBridge", version "11.23.25";
/// the bridge adds its one register at init. Owned by the bridge.
class HostBridgeComponentVOKA : public tq::VOKAInterface
{
public:
    HostBridgeComponentVOKA(std::string const& instanceName, zg::ComponentBase* engine);
    ~HostBridgeComponentVOKA() override;
};

#endif
