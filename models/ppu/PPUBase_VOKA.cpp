/*
 * Gives a debugger access to a unit's registers, passing register ids on as offsets and copying
 * 32-bit words between the unit and the debugger's buffer. The constructor sets provisional target
 * texts, setupRegisters lists the bank's registers with this view's hooks, and the two hooks then
 * serve the accesses.
 */
#include "models/ppu/PPUBase_VOKA.h"

#include "models/ppu/Messages.h"
#include "models/ppu/PowerPolicyUnitBase.h"

#include <algorithm>
#include <cstring>

namespace PPUBaseNS {

PPUBase_VOKA::PPUBase_VOKA(std::string const& instanceName, zg::ComponentBase* engine, PowerPolicyUnitBase& unit)
    : tq::VOKAInterface(instanceName, engine), unit_(&unit)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kBaseViewName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kViewVersion);
}

PPUBase_VOKA::~PPUBase_VOKA() = default;

void PPUBase_VOKA::setupRegisters()
{
    unit_->bank().listIn(*this, msg::kRegisterGroup, {this, &tq::VOKAInterface::invokeRegisterReadHook},
                         {this, &tq::VOKAInterface::invokeRegisterWriteHook});
}

void PPUBase_VOKA::setTargetName(std::string const& name)
{
    vexal::copyVOKAText(targetFeatures().targetName, name.c_str());
}

std::uint32_t PPUBase_VOKA::registerReadHook(std::uint32_t value, void* data, std::uint32_t capacity, bool)
{
    std::uint32_t const word = unit_->readRegister(value);
    // Zero-fills whatever the word does not reach: with capacity 8, bytes 4 to 7 become 0; with
    // capacity 2, only the word's first two bytes are copied.
    std::memset(data, 0, capacity);
    std::memcpy(data, &word, std::min<std::uint32_t>(capacity, sizeof word));
    return 0;
}

std::uint32_t PPUBase_VOKA::registerWriteHook(std::uint32_t value, void const* data, bool)
{
    std::uint32_t word = 0;
    // Copies four bytes with no size to check against, so `data` must hold at least four.
    std::memcpy(&word, data, sizeof word);
    unit_->writeRegister(value, word);
    return 0;
}

}  // namespace PPUBaseNS
