#include "models/terminal/TelnetTerminal_Factory.h"

#include "models/terminal/Messages.h"
#include "models/terminal/TelnetTerminal.h"

namespace msg = terminal::msg;

TelnetTerminal_Factory::TargetInfo& TelnetTerminal_Factory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void TelnetTerminal_Factory::TargetInfo::describe()
{
    setTargetInfo(msg::kTargetName, msg::kTargetDescription, nullptr);
    setVersion(msg::kTargetVersion);
    setClassification(msg::kTargetClass);
    addStringParameter(msg::kParamMode, msg::kModeTelnet, false, msg::kParamModeDescription);
    addBoolParameter(msg::kParamStartTelnet, true, false, msg::kParamStartTelnetDescription);
    addIntParameter(msg::kParamStartPort, 0, 0xFFFFFFFF, 5000, false, msg::kParamStartPortDescription);
    addBoolParameter(msg::kParamQuiet, false, false, msg::kParamQuietDescription);
    addStringParameter(msg::kParamTerminalCommand, "", false, msg::kParamTerminalCommandDescription);
}

TelnetTerminal_Factory* TelnetTerminal_Factory::create()
{
    return new TelnetTerminal_Factory();
}

TelnetTerminal_Factory::TelnetTerminal_Factory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

TelnetTerminal_Factory::~TelnetTerminal_Factory() = default;

zg::ComponentBase* TelnetTerminal_Factory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                       zg::Params const& params)
{
    return new TelnetTerminal(instanceName, context, params);
}
