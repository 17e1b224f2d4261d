/*
 * Connects a register bank to the bus, the reset port, the debug view and the trace sources of a
 * power policy unit. Bus transactions are checked for shape in busRead and busWrite, then go to
 * readRegister or writeRegister, which look up the bank, apply the access type and fire traces.
 * Signal changes and the last step of a reset go to virtual methods that the subclass implements.
 * The constructor leaves the bank empty, so offsets trace as unimplemented until the subclass adds
 * registers.
 */
#include "models/ppu/PowerPolicyUnitBase.h"

#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "models/ppu/Messages.h"
#include "models/ppu/PPUParameters.h"
#include "models/registers/RegisterWindow.h"

namespace PPUBaseNS {

namespace ppu_base_detail {

constexpr std::uint64_t kWindowSize = 0x10000;

pv::Tx_Result ok()
{
    return pv::Tx_Result(1);
}

pv::Tx_Result abort()
{
    return pv::Tx_Result(2);
}

}  // namespace ppu_base_detail

using namespace ppu_base_detail;

PowerPolicyUnitBase::PowerPolicyUnitBase(std::string const& instanceName, zg::SimulationContext* context,
                                         zg::Params const& params)
    : zg::ComponentWithSchedulerAccess(instanceName, context), wendra_s(0)
{
    readParameters(params);
    publishPorts();
    ZimpaNS::attachRegisterWindow<&PowerPolicyUnitBase::busRead, &PowerPolicyUnitBase::busWrite>(
        *this, this, wendra_s, device_, makeChildName(msg::kBusSlaveName), context, kWindowSize);
    view_ = std::make_unique<PPUBase_VOKA>(getName(), context != nullptr ? context->getExecutionComponent() : nullptr,
                                           *this);
    std::uint32_t revisionFound = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revisionFound));
    zg::ZGControlProtocol& control = getControlPort();
    // The lambda drops the integer argument, so every call on the reset port runs the full
    // sequence.
    control.reset.bind(this, [](void* self, int) { static_cast<PowerPolicyUnitBase*>(self)->resetComponent(); });
    standbywfi.setValue.bindMember<&PowerPolicyUnitBase::standbyWfiChanged>(this);
    smpen.setValue.bindMember<&PowerPolicyUnitBase::smpenChanged>(this);
    wakerequest.setValue.bindMember<&PowerPolicyUnitBase::wakeRequestChanged>(this);
    // Comes after view_ is built, because the component trace is obtained from the view.
    trace_.registerWith(view_->getComponentTrace());
}

PowerPolicyUnitBase::~PowerPolicyUnitBase()
{
    // The registered interface came from view_, so it is withdrawn before the view is destroyed.
    // Left to member order, view_ would go last, being declared first; resetting it here ends it
    // while trace_ and bank_ still exist.
    unregisterVOKAInterface("");
    view_.reset();
    wendra_s.disconnectAll();
    device_.disconnectAll();
}

void PowerPolicyUnitBase::readParameters(zg::Params const& params)
{
    device_channels = readUint(params, kDeviceChannels);
    default_power_state_on = readBool(params, kDefaultPowerStateOn);
    func_ret = readUint(params, kFuncRet);
    mem_off = readUint(params, kMemOff);
    full_ret = readUint(params, kFullRet);
    mem_ret = readUint(params, kMemRet);
    off_emu = readUint(params, kOffEmu);
    dbg_recov = readUint(params, kDbgRecov);
    mem_ret_emu = readUint(params, kMemRetEmu);
    dynamic_off = readBool(params, kDynamicOff);
    dynamic_on = readBool(params, kDynamicOn);
    logic_ret = readUint(params, kLogicRet);
    dynamic_warm_reset = readBool(params, kDynamicWarmReset);
    use_active_signal = readBool(params, kUseActiveSignal);
    revision = readText(params, kRevision);
}

void PowerPolicyUnitBase::publishPorts()
{
    publishPort(msg::kPortBus, &wendra_s);
    publishPort(msg::kPortStandbyWfi, &standbywfi);
    publishPort(msg::kPortSmpen, &smpen);
    publishPort(msg::kPortWakeRequest, &wakerequest);
    publishPort(msg::kPortIrq, &irq);
    publishPort(msg::kPortPowerdown, &powerdown);
    publishPort(msg::kPortHwStat, &ppuhwstat);
}

// Default answer for subclasses that do not override it.
bool PowerPolicyUnitBase::operatingModesSupported()
{
    return false;
}

void PowerPolicyUnitBase::smpenChanged(zg::Signal::State state)
{
    // Any state other than Set clears the flag.
    smpenActive = state == zg::Signal::Set;
}

pv::Tx_Result PowerPolicyUnitBase::busRead(pv::ReadTransaction transaction)
{
    if (!ZimpaNS::isAlignedWord(transaction.widthLog2, transaction.address))
        return abort();
    return transaction.setReturnData32(readRegister(transaction.address));
}

pv::Tx_Result PowerPolicyUnitBase::busWrite(pv::WriteTransaction transaction)
{
    if (!ZimpaNS::isAlignedWord(transaction.widthLog2, transaction.address))
        return abort();
    writeRegister(transaction.address, ZimpaNS::writtenWord(transaction));
    // Refusals inside writeRegister do not reach the bus: a write to a read-only or unimplemented
    // offset still answers ok, and only a wrong width or alignment aborts.
    return ok();
}

std::uint32_t PowerPolicyUnitBase::readRegister(std::uint64_t offset)
{
    // The entry's state is not consulted, so Reserved and Blocked entries are answered like
    // Accessible ones.
    ZimpaNS::RegisterEntry* const entry = bank_.find(offset);
    if (entry == nullptr) {
        // The first argument gives the direction: true for a read, false for a write.
        trace_.PPU_AccessToUnimplementedRegister.fire(true, offset);
        return 0;
    }
    ZimpaNS::RegisterBase& reg = *entry->reg;
    if (reg.access() == ZimpaNS::WriteOnly) {
        trace_.PPU_ReadToWriteOnlyRegister.fire(offset);
        return 0;
    }
    // Read once and kept, so that the traced and returned values agree and any side effect of the
    // read runs a single time.
    std::uint32_t const value = reg.read();
    trace_.PPU_RegRead.fire(offset, value, reg.name().c_str());
    return value;
}

void PowerPolicyUnitBase::writeRegister(std::uint64_t offset, std::uint32_t data)
{
    ZimpaNS::RegisterEntry* const entry = bank_.find(offset);
    if (entry == nullptr) {
        trace_.PPU_AccessToUnimplementedRegister.fire(false, offset);
        return;
    }
    ZimpaNS::RegisterBase& reg = *entry->reg;
    if (reg.access() == ZimpaNS::ReadOnly) {
        trace_.PPU_WriteToReadOnlyRegister.fire(offset);
        return;
    }
    // Must be taken before the write, which may replace the value.
    std::uint32_t const old = reg.read();
    ZimpaNS::RegisterBank::writeFromBus(*entry, data);
    // Reads the register back rather than tracing data, since the register may keep only some
    // bits: with mask 0x0F and old value 0xA0, writing 0xFF gives 0xAF. The isArmed test skips
    // that extra read when the source is not armed.
    if (trace_.PPU_RegWrite.isArmed())
        trace_.PPU_RegWrite.fire(offset, old, reg.read(), reg.name().c_str());
}

void PowerPolicyUnitBase::resetComponent()
{
    bank_.reset();
    // Pure virtual in this class, so resetComponent must not run from this class's constructor or
    // destructor.
    resetPolicyUnit();
}

}  // namespace PPUBaseNS
