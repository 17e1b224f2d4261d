/*
 * Describes the firewall to the simulation framework and creates instances of it. The description
 * is generated from the parameter table, so a parameter added there is declared here without
 * further change.
 */
#include "models/firewall/FirewallFactory.h"

#include "models/firewall/Firewall.h"
#include "models/firewall/FirewallParameters.h"
#include "models/firewall/Messages.h"

FirewallFactory::TargetInfo& FirewallFactory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void FirewallFactory::TargetInfo::describe()
{
    namespace text = Firewall_ns::msg;
    using namespace FirewallComponent_ns;
    setTargetInfo(text::kTargetName, text::kTargetDescription, nullptr);
    setClassification(text::kTargetClassification);
    setVersion(text::kTargetVersion);
    setFirstParameterId(1);
    // Rows are declared in table order, starting at id 1, so moving a row changes the ids of those
    // it passes.
    for (std::uint32_t i = 0; i < kParameterCount; ++i) {
        ParameterRow const& row = parameterRow(static_cast<ParameterIndex>(i));
        // A list is declared as text; its range and fallback are meant for each element and are
        // applied when listElement() reads one.
        if (row.list)
            addStringParameter(row.name, row.minimum, row.maximum, row.fallback, defaultText(row).c_str(), false,
                               row.description);
        else
            addIntParameter(row.name, row.minimum, row.maximum, row.fallback, false, row.description);
    }
}

FirewallFactory* FirewallFactory::create()
{
    return new FirewallFactory();
}

FirewallFactory::FirewallFactory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

FirewallFactory::~FirewallFactory() = default;

zg::ComponentBase* FirewallFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                zg::Params const& params)
{
    return new Firewall_ns::Firewall(instanceName, context, params);
}
