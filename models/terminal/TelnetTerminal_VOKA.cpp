#include "models/terminal/TelnetTerminal_VOKA.h"

#include "models/terminal/Messages.h"

namespace msg = terminal::msg;

namespace {
/// The register value the callbacks receive.
constexpr uint32_t kPortRegisterValue = 1;
}  // namespace

TelnetTerminal_VOKA::TelnetTerminal_VOKA(std::string const& instanceName, zg::ComponentBase* engine, ReadCallback read,
                                         WriteCallback write)
    : tq::VOKAInterface(instanceName, engine), write_(write)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kTargetVersion);
    setRegisterDefaults(msg::kRegisterGroup, read, write, false);
    portRegister_ = addRegister(msg::kRegisterPort, kPortRegisterValue, 16, msg::kRegisterPortDescription,
                                vexal::VOKA_REG_READ_ONLY, false, vexal::VOKA_REGTYPE_HEX, -1);
}

TelnetTerminal_VOKA::~TelnetTerminal_VOKA() = default;

zg::AccessFuncResult TelnetTerminal_VOKA::RegisterWrite(uint32_t registerId, uint64_t* words, bool doSideEffects)
{
    if (registerId != portRegister_ || write_.function == nullptr)
        return tq::VOKAInterface::RegisterWrite(registerId, words, doSideEffects);
    return write_.function(write_.object, kPortRegisterValue, words, doSideEffects);
}
