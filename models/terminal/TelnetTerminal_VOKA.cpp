#include "models/terminal/TelnetTerminal_VOKA.h"

#include "models/terminal/Messages.h"

namespace msg = terminal::msg;

namespace {
/// The register value the callbacks receive.
constexpr uint32_t kPortRegisterValue = 1;
}  // namespace

TelnetTerminal_VOKA::TelnetTerminal_VOKA(std::string const& instanceName, zg::ComponentBase* engine, ReadCallback read,
                                         WriteCallback write)
    : tq::VOKAInterface(instanceName, engine)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kTargetVersion);
    setRegisterDefaults(msg::kRegisterGroup, read, write, false);
    addRegister(msg::kRegisterPort, kPortRegisterValue, 16, msg::kRegisterPortDescription, vexal::VOKA_REG_READ_ONLY,
                false, vexal::VOKA_REGTYPE_HEX, -1);
}

TelnetTerminal_VOKA::~TelnetTerminal_VOKA() = default;
