/*
 * Gives debuggers a register view by forwarding accesses to the component and its core.
 * setupRegisters uses each register's offset as its id, and the hooks pass that id straight back
 * as the offset to access.
 */
#include "models/sarnic/SarnicVOKA.h"

#include "models/sarnic/Messages.h"
#include "models/sarnic/Sarnic.h"
#include "models/sarnic/core/SarnicCore.h"

#include <algorithm>
#include <cstring>

namespace ns_Sarnic {

SarnicVOKA::SarnicVOKA(std::string const& instanceName, zg::ComponentBase* engine, Sarnic& component)
    : tq::VOKAInterface(instanceName, engine), component_(&component)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kTargetVersion);
}

SarnicVOKA::~SarnicVOKA() = default;

void SarnicVOKA::setupRegisters()
{
    if (component_->deviceDisabled())
        return;
    // Set before the loop, since the addRegisterStr calls name neither group nor hooks.
    setRegisterDefaults(msg::kRegisterGroup, {this, &VOKAInterface::invokeRegisterReadHook},
                        {this, &VOKAInterface::invokeRegisterWriteHook}, false);
    for (Sarnic_core::IndexEntry const& entry : component_->core().offsetIndex())
        addRegisterStr(entry.reg->getName(), entry.offset, 32, entry.reg->getDescription(), vexal::VOKA_REG_READ_WRITE,
                       false, vexal::VOKA_REGTYPE_HEX, -1);
}

std::uint32_t SarnicVOKA::registerReadHook(std::uint32_t id, void* data, std::uint32_t capacity, bool sideEffects)
{
    if (component_->deviceDisabled())
        return 0;
    // Preloaded from the caller's buffer, so peeking at an id that findRegister does not know
    // returns the first four bytes unchanged.
    std::uint32_t value = 0;
    std::memcpy(&value, data, std::min<std::uint32_t>(capacity, sizeof value));
    if (sideEffects)
        component_->readRegisterTraced(id, value, true, true);
    else if (component_->core().findRegister(id) != nullptr)
        value = component_->core().peekRegister(id);
    // Clears the whole buffer before copying at most four bytes: a capacity of 8 yields the value
    // and four zero bytes.
    std::memset(data, 0, capacity);
    std::memcpy(data, &value, std::min<std::uint32_t>(capacity, sizeof value));
    return 0;
}

std::uint32_t SarnicVOKA::registerWriteHook(std::uint32_t id, void const* data, bool)
{
    if (component_->deviceDisabled())
        return 0;
    std::uint32_t value = 0;
    // Takes four bytes, the 32-bit width declared in setupRegisters, so data must hold at least
    // that many.
    std::memcpy(&value, data, sizeof value);
    component_->writeRegisterTraced(id, value, true, true);
    return 0;
}

}  // namespace ns_Sarnic
