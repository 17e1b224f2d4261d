#ifndef MODELS_FIREWALL_FIREWALLFACTORY_H
#define MODELS_FIREWALL_FIREWALLFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

/// Makes firewalls (Firewall_ns::Firewall). Its one target-info entry
/// describes "Firewall" ("SystemIP", version "11.23.25") with the 22 declared
/// parameters, ids 1 to 22. Reference counted as every
/// zg::TQComponentFactory. Elaborating thread.
class FirewallFactory : public zg::TQComponentFactory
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

    static FirewallFactory* create();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    FirewallFactory();
    ~FirewallFactory() override;
};

#endif
