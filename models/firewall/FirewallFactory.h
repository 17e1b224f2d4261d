#ifndef MODELS_FIREWALL_FIREWALLFACTORY_H
#define MODELS_FIREWALL_FIREWALLFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/ComponentFactory.h"

#include <cstdint>
#include <string>

/// Makes firewalls (Firewall_ns::Firewall). Its one target-info entry
/// describes "Firewall" ("SystemIP", version "11.23.25") with the 22 declared
/// parameters, ids 1 to 22. Created holding one reference; the dereference
/// that releases the last deletes it. Elaborating thread.
class FirewallFactory : public zg::BasicComponentFactory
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

    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;
    /// The type of component the factory makes: "Firewall".
    char const* componentTypeName() const;

private:
    FirewallFactory();
    ~FirewallFactory() override;

    std::uint32_t references_ = 1;
};

#endif
