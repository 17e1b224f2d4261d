#ifndef MODELS_HOSTBRIDGE_HOSTBRIDGECOMPONENTFACTORY_H
#define MODELS_HOSTBRIDGE_HOSTBRIDGECOMPONENTFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

namespace zg {
class Component;
}

/// Makes host bridges ("HostBridge"). The board makes a factory without an
/// owner; a device that keeps its bridge as a child makes one for itself, and
/// every bridge it creates then registers its debug view in the owner's map
/// under "hostbridge". Released with dereference. Elaborating thread.
class HostBridgeComponentFactory : public zg::TQComponentFactory
{
public:
    class TargetInfo : public BasicTargetInfo
    {
    public:
        static TargetInfo& instance();

    protected:
        void describe() override;
    };

    static HostBridgeComponentFactory* create();
    /// owner must outlive every bridge the factory makes.
    static HostBridgeComponentFactory* createForOwner(zg::Component* owner);

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    explicit HostBridgeComponentFactory(zg::Component* owner);
    ~HostBridgeComponentFactory() override;

    zg::Component* owner_;
};

#endif
