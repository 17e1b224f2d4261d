/*
 * Constructs a power policy unit and routes the register writes that have behaviour back to it.
 * Construction creates the registers, reads the parameters, publishes the ports, and then derives
 * the per-mode support tables and the PPU_IDR0 and PPU_IDR1 contents from the parameters before
 * filling the debug view. Afterwards, a write to one of five register classes calls the unit
 * through the handler set during construction. The handler setup and updateCapabilities both
 * depend on the register pointers that createRegisters fills.
 */
#include "models/ppu/PPUv1.h"

#include "Framework/zg/parameters/ParameterDefaults.h"
#include "models/ppu/Messages.h"
#include "models/ppu/PPUParameters.h"
#include "models/ppu/PPUv1ComponentFactory.h"

namespace PPUv1NS {

namespace ppu_v1_detail {

using PPUBaseNS::kParameters;
using ZimpaNS::ReadOnly;
using ZimpaNS::ReadWrite;

/// An identification register: its offset, name and value.
struct IdRow
{
    std::uint64_t offset;
    char const* name;
    std::uint32_t value;
};

// Twelve consecutive words from 0xFD0 to 0xFFC, in offset order, which is why PIDR_4 to PIDR_7
// come before PIDR_0 to PIDR_3.
constexpr IdRow kIdRegisters[] = {
    {0xFD0, "PPU_PIDR_4", 0x04}, {0xFD4, "PPU_PIDR_5", 0x00}, {0xFD8, "PPU_PIDR_6", 0x00}, {0xFDC, "PPU_PIDR_7", 0x00},
    {0xFE0, "PPU_PIDR_0", 0xB6}, {0xFE4, "PPU_PIDR_1", 0xB0}, {0xFE8, "PPU_PIDR_2", 0x1B}, {0xFEC, "PPU_PIDR_3", 0x10},
    {0xFF0, "PPU_CIDR_0", 0x0D}, {0xFF4, "PPU_CIDR_1", 0xF0}, {0xFF8, "PPU_CIDR_2", 0x05}, {0xFFC, "PPU_CIDR_3", 0xB1},
};

// PPU_IDR0 bits the capabilities leave as their reset value set them.
constexpr std::uint32_t kIdr0Kept = 0xC0AC0A00;

// `position` must be below 32, as a wider shift is undefined. bitIf(true, 10) gives 0x400.
std::uint32_t bitIf(bool value, unsigned position)
{
    return value ? 1u << position : 0u;
}

}  // namespace ppu_v1_detail

using namespace ppu_v1_detail;

PPUv1<PPUv1BaseRegisters>::PPUv1(std::string const& instanceName, zg::SimulationContext* context,
                                 zg::Params const& params)
    : PowerPolicyUnitBase(instanceName, context, params), delayedWake(msg::kDelayedWakeName, context),
      hwstatNotify(msg::kHwStatNotifyName, context)
{
    createRegisters(params);
    readParameters(params);
    publishPorts();
    // These five registers forward their writes to the unit, so each needs its handler before the
    // first write reaches it. A new register class with such a write needs a line here too.
    pwpr_->setHandler(this);
    iesr_->setHandler(this);
    isr_->setHandler(this);
    aisr_->setHandler(this);
    unlk_->setHandler(this);
    updateCapabilities();
    view_->setTargetName(msg::kTargetName);
    // Must follow createRegisters, since the view lists the registers the bank holds.
    view_->setupRegisters();
    // The debug view takes its parameter descriptions from the factory's target information, so
    // both present the same list.
    zg::TargetInfoEntry const& entry =
        PPUv1ComponentFactory<PPUv1BaseRegisters>::TargetInfo::instance().getTargetInfoEntry();
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
    v1Trace_.registerWith(view_->getComponentTrace());
    // The deferred signals call back into this object, so their callbacks are bound here, before
    // anything can trigger them.
    delayedWake.async_callback.signal.bindMember<&PPUv1::delayedWakeRequest>(this);
    hwstatNotify.async_callback.signal.bindMember<&PPUv1::reportHwStatus>(this);
    // Withdraws two ports this unit does not offer; standbyWfiChanged is accordingly empty.
    unpublishPort(PPUBaseNS::msg::kPortSmpen);
    unpublishPort(PPUBaseNS::msg::kPortStandbyWfi);
}

PPUv1<PPUv1BaseRegisters>::~PPUv1()
{
    // Runs in the destructor body, while the members and the base are still alive; the channel's
    // pactive callback is bound to this object.
    devpactive.disconnectAll();
}

void PPUv1<PPUv1BaseRegisters>::createRegisters(zg::Params const& params)
{
    // Looks up a reset value by name with a literal fallback, without going through kParameters.
    auto hidden = [&params](char const* name, std::uint32_t fallback) {
        return zg::getUintParameterOrDefault(params, name, fallback);
    };
    ZimpaNS::RegisterBank& b = bank();
    // Pointers are kept just for the registers the unit works with later; the others are created
    // and left to the bank.
    pwpr_ = b.make<R::PPU_PWPR_Reg>(0x000, 0, ReadWrite, msg::kPWPR, "");
    pmer_ = b.make<R::PPU_PMER>(0x004, 0, ReadWrite, msg::kPMER, "");
    pwsr_ = b.make<R::PPU_PWSR>(0x008, 0, ReadOnly, msg::kPWSR, "");
    disr_ = b.make<R::PPU_DISR>(0x010, 0, ReadOnly, msg::kDISR, "");
    b.make<R::PPU_MISR>(0x014, 0, ReadOnly, msg::kMISR, "");
    b.make<R::PPU_STSR>(0x018, 0, ReadOnly, msg::kSTSR, "");
    unlk_ = b.make<R::PPU_UNLK_Reg>(0x01C, 0, ReadWrite, msg::kUNLK, "");
    pwcr_ = b.make<R::PPU_PWCR_Reg>(0x020, hidden(msg::kPwcrResetValue, 0), ReadWrite, msg::kPWCR, "");
    ptcr_ = b.make<R::PPU_PTCR>(0x024, 0, ReadWrite, msg::kPTCR, "");
    imr_ = b.make<R::PPU_IMR>(0x030, hidden(msg::kImrResetValue, 0), ReadWrite, msg::kIMR, "");
    aimr_ = b.make<R::PPU_AIMR>(0x034, hidden(msg::kAimrResetValue, 0), ReadWrite, msg::kAIMR, "");
    isr_ = b.make<R::PPU_ISR_Reg>(0x038, 0, ReadWrite, msg::kISR, "");
    aisr_ = b.make<R::PPU_AISR_Reg>(0x03C, 0, ReadWrite, msg::kAISR, "");
    iesr_ = b.make<R::PPU_IESR_Reg>(0x040, 0, ReadWrite, msg::kIESR, "");
    opsr_ = b.make<R::PPU_OPSR_Reg>(0x044, 0, ReadWrite, msg::kOPSR, "");
    b.make<R::PPU_FUNRR>(0x050, 0, ReadWrite, msg::kFUNRR, "");
    b.make<R::PPU_FULRR>(0x054, 0, ReadWrite, msg::kFULRR, "");
    b.make<R::PPU_MEMRR>(0x058, 0, ReadWrite, msg::kMEMRR, "");
    b.make<R::PPU_EDTR0>(0x160, 0, ReadWrite, msg::kEDTR0, "");
    b.make<R::PPU_EDTR1>(0x164, 0, ReadWrite, msg::kEDTR1, "");
    b.make<R::PPU_DCDR0>(0x170, 0, ReadWrite, msg::kDCDR0, "");
    b.make<R::PPU_DCDR1>(0x174, 0, ReadWrite, msg::kDCDR1, "");
    idr0_ = b.make<R::PPU_IDR0>(0xFB0, hidden(msg::kIdr0ResetValue, 0), ReadOnly, msg::kIDR0, "");
    idr1_ = b.make<R::PPU_IDR1>(0xFB4, hidden(msg::kIdr1ResetValue, 0), ReadOnly, msg::kIDR1, "");
    b.make<R::PPU_IIDR>(0xFC8, hidden(msg::kIidrResetValue, 0x43B), ReadOnly, msg::kIIDR, "");
    b.make<R::PPU_AIDR>(0xFCC, hidden(msg::kAidrResetValue, 0x11), ReadOnly, msg::kAIDR, "");
    for (IdRow const& row : kIdRegisters)
        b.make<ZimpaNS::RegisterMasked>(row.offset, row.value, 0u, ReadOnly, row.name, "");
}

void PPUv1<PPUv1BaseRegisters>::readParameters(zg::Params const& params)
{
    using namespace PPUBaseNS;
    // Runs before updateCapabilities, which needs num_opmode_cfg, op_active_cfg and lock_support.
    // The retention and off levels it also uses are not read here but come from the base class.
    default_op_dyn_en = zg::getBoolParameterOrDefault(params, kParameters[kDefaultOpDynEn].name, false);
    default_pwr_dyn_en = zg::getBoolParameterOrDefault(params, kParameters[kDefaultPwrDynEn].name, false);
    lock_support = zg::getBoolParameterOrDefault(params, kParameters[kLockSupport].name, false);
    RevD_support = zg::getBoolParameterOrDefault(params, kParameters[kRevDSupport].name, true);
    default_op_policy = zg::getUintParameterOrDefault(params, kParameters[kDefaultOpPolicy].name, 0);
    op_active_cfg = zg::getUintParameterOrDefault(params, kParameters[kOpActiveCfg].name, 0);
    num_opmode_cfg = zg::getUintParameterOrDefault(params, kParameters[kNumOpmodeCfg].name, 0);
    is_core_ppu = readBool(params, kIsCorePpu);
}

void PPUv1<PPUv1BaseRegisters>::publishPorts()
{
    publishPort(msg::kPortDevpactive, &devpactive);
    publishPort(msg::kPortResetIn, &reset_in);
    publishPort(msg::kPortClkEn, &dev_clk_en_out);
    publishPort(msg::kPortEmuClkEn, &dev_emu_clk_en_out);
    publishPort(msg::kPortPoresetn, &dev_poresetn_out);
    publishPort(msg::kPortRetResetn, &dev_ret_resetn_out);
    publishPort(msg::kPortWarmResetn, &dev_warm_resetn_out);
    publishPort(msg::kPortIsolaten, &dev_isolaten_out);
    publishPort(msg::kPortEmuIsolaten, &dev_emu_isolaten_out);
    zg::ZGControlProtocol& control = getControlPort();
    // Control init and terminate change nothing in the unit; entering the first power mode is left
    // to reset.
    control.init.bind(this, [](void*) {});
    control.terminate.bind(this, [](void*) {});
    devpactive.pactive.bindMember<&PPUv1::pactiveChanged>(this);
    reset_in.setValue.bindMember<&PPUv1::resetInputChanged>(this);
}

void PPUv1<PPUv1BaseRegisters>::updateCapabilities()
{
    using PPUBaseNS::PowerMode;
    struct Level
    {
        PowerMode mode;
        std::uint32_t level;
    };
    Level const levels[] = {{PPUBaseNS::FUNC_RET, func_ret},      {PPUBaseNS::MEM_OFF, mem_off},
                            {PPUBaseNS::FULL_RET, full_ret},      {PPUBaseNS::MEM_RET, mem_ret},
                            {PPUBaseNS::OFF_EMU, off_emu},        {PPUBaseNS::DBG_RECOV, dbg_recov},
                            {PPUBaseNS::MEM_RET_EMU, mem_ret_emu}};
    // Level 0 supports neither kind of move, 1 static only, 2 both. With mem_ret at 1, MEM_RET
    // becomes statically supported but not dynamically.
    for (Level const& level : levels) {
        staticSupported_[level.mode] = level.level != 0;
        dynamicSupported_[level.mode] = level.level == 2;
    }
    // Logic retention counts only with device_channels at 0, the P-Channel setting. With logic_ret
    // 2 and two Q-Channels, both flags stay false.
    bool const logicStatic = logic_ret != 0 && device_channels == 0;
    bool const logicDynamic = logic_ret == 2 && device_channels == 0;
    staticSupported_[PPUBaseNS::LOGIC_RET] = logicStatic;
    dynamicSupported_[PPUBaseNS::LOGIC_RET] = logicDynamic;
    dynamicSupported_[PPUBaseNS::OFF] = dynamic_off;
    dynamicSupported_[PPUBaseNS::ON] = dynamic_on;
    dynamicSupported_[PPUBaseNS::WARM_RST] = dynamic_warm_reset;
    // OFF, ON and WARM_RST can be reached statically in every configuration; parameters decide
    // only their dynamic support.
    staticSupported_[PPUBaseNS::OFF] = true;
    staticSupported_[PPUBaseNS::ON] = true;
    staticSupported_[PPUBaseNS::WARM_RST] = true;

    // Every bit is either kept through kIdr0Kept or computed here, with no overlap. With
    // num_opmode_cfg 3, mem_ret 2, all other inputs 0 and a zero reset value, the fixed bits 8, 16
    // and 17 give 0x30100, the mode count adds 0x30 and mem_ret adds bits 10 and 22, making
    // 0x430530.
    std::uint32_t const idr0 = (idr0_->peek() & kIdr0Kept) | (device_channels & 0xF) | (num_opmode_cfg & 0xF) << 4 |
                               bitIf(true, 8) | bitIf(true, 16) | bitIf(true, 17) | bitIf(mem_ret != 0, 10) |
                               bitIf(logicStatic, 12) | bitIf(mem_off != 0, 13) | bitIf(full_ret != 0, 14) |
                               bitIf(func_ret != 0, 15) | bitIf(dynamic_off, 20) | bitIf(mem_ret == 2, 22) |
                               bitIf(logicDynamic, 24) | bitIf(mem_off == 2, 25) | bitIf(full_ret == 2, 26) |
                               bitIf(func_ret == 2, 27) | bitIf(dynamic_on, 28) | bitIf(dynamic_warm_reset, 29);
    idr0_->store(idr0);
    idr1_->set_OP_ACTIVE(op_active_cfg != 0 ? 1 : 0);
    idr1_->set_LOCK_SPT(lock_support ? 1 : 0);
}

bool PPUv1<PPUv1BaseRegisters>::operatingModesSupported()
{
    // Answers from the register, so it is valid only once updateCapabilities has stored PPU_IDR0.
    // That field holds four bits: a num_opmode_cfg of 16 would be masked to 0 and read as no
    // operating modes.
    return idr0_->get_NUM_OPMODE() != 0;
}

void PPUv1<PPUv1BaseRegisters>::standbyWfiChanged(zg::Signal::State) {}

void PPUv1BaseRegisters::PPU_PWPR_Reg::write(std::uint32_t value)
{
    // Stores nothing itself, unlike the other writes below; what PPU_PWPR ends up holding is
    // decided in doPWPRWrite.
    handler->doPWPRWrite(value);
}

void PPUv1BaseRegisters::PPU_UNLK_Reg::write(std::uint32_t value)
{
    // The value is stored first, so the handler finds the register already updated.
    store(value);
    handler->releaseOffLock(value);
}

void PPUv1BaseRegisters::PPU_ISR_Reg::write(std::uint32_t value)
{
    // Writing 1 clears a bit: with 0x07 pending, writing 0x02 leaves 0x05. Writing 0 clears
    // nothing but still calls the handler. Code that sets status bits therefore cannot use this
    // method.
    store(peek() & ~value);
    handler->isrCleared();
}

void PPUv1BaseRegisters::PPU_AISR_Reg::write(std::uint32_t value)
{
    // Clears by the same rule, in PPU_AISR alone; PPU_ISR is not touched at this point.
    store(peek() & ~value);
    handler->aisrCleared();
}

void PPUv1BaseRegisters::PPU_IESR_Reg::write(std::uint32_t value)
{
    store(value);
    handler->iesrWritten(value);
}

}  // namespace PPUv1NS
