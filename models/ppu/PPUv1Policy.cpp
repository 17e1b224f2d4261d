// The power-mode state machine of the PPUv1: policy writes, static and
// dynamic transitions negotiated over the power channel, their status and
// interrupt bits, the device outputs and the off lock.

#include "Framework/zg/ports/SignalDrive.h"
#include "models/ppu/Messages.h"
#include "models/ppu/PPUv1.h"

namespace PPUv1NS {

namespace ppu_policy_detail {

using namespace PPUBaseNS;

// The union of the PPU_PWPR fields: bits 0-3, 8, 12, 16-19 and 24. Other written bits are dropped
// before the policy is checked or stored.
constexpr std::uint32_t kPolicyBits = 0x010F110F;
constexpr std::uint32_t kOpPolicyBits = 0x000F0000;
constexpr std::uint32_t kSummary = 7;  // PPU_ISR bit: an event of PPU_AISR is pending

// Whether arriving in t from c engages an armed lock. ON to OFF does, as OFF is among the four
// lowest modes; OFF_EMU to OFF does not, because the unit was already in the emulated form of that
// mode.
bool lockableEntry(std::uint32_t c, std::uint32_t t)
{
    return t <= MEM_RET_EMU && !PPUv1<PPUv1BaseRegisters>::emulatedStep(c, t);
}

// Whether a refused move from c engages an armed lock: the unit stays in one of the four lowest
// modes, and the refused step was more than leaving emulation for the real mode.
bool lockableRefusal(std::uint32_t c, std::uint32_t t)
{
    return c == OFF || c == MEM_RET || (c == OFF_EMU && t != OFF) || (c == MEM_RET_EMU && t != MEM_RET);
}

// The seven device outputs in driving order, by power mode: clock enable,
// emulation clock enable, power-on reset, warm reset, retention reset,
// isolation, emulation isolation (S = Set, C = Clear).
constexpr zg::Signal::State S = zg::Signal::Set;
constexpr zg::Signal::State C = zg::Signal::Clear;
// driveDeviceOutputs indexes the rows by mode value and the columns by its own output array, so
// the order of both must match.
constexpr zg::Signal::State kOutputs[kPowerModeCount][7] = {
    /* OFF         */ {C, C, C, C, C, C, C},
    /* OFF_EMU     */ {C, S, S, C, C, C, S},
    /* MEM_RET     */ {C, C, C, C, C, C, C},
    /* MEM_RET_EMU */ {C, S, S, C, C, C, S},
    /* LOGIC_RET   */ {C, C, S, C, S, C, C},
    /* FULL_RET    */ {C, C, S, C, S, C, C},
    /* MEM_OFF     */ {S, S, S, S, S, S, S},
    /* FUNC_RET    */ {S, S, S, S, S, S, S},
    /* ON          */ {S, S, S, S, S, S, S},
    /* WARM_RST    */ {S, S, S, C, C, S, S},
    /* DBG_RECOV   */ {S, S, S, C, C, S, S},
};

}  // namespace ppu_policy_detail

using namespace ppu_policy_detail;

using Unit = PPUv1<PPUv1BaseRegisters>;

// The step from an emulated mode to its real counterpart. It passes the lock and has its own
// interrupt bits, 3 for accepted and 4 for denied.
bool Unit::emulatedStep(std::uint32_t c, std::uint32_t t)
{
    return (c == OFF_EMU && t == OFF) || (c == MEM_RET_EMU && t == MEM_RET);
}

std::uint32_t Unit::currentMode() const
{
    return pwsr_->get_PWR_STATUS();
}

std::uint32_t Unit::currentOpMode() const
{
    return pwsr_->get_OP_STATUS();
}

std::uint32_t Unit::powerPolicy() const
{
    return pwpr_->get_PWR_POLICY();
}

std::uint32_t Unit::operatingPolicy() const
{
    return pwpr_->get_OP_POLICY();
}

bool Unit::lockActive() const
{
    return pwsr_->get_LOCK_STATUS() != 0;
}

void Unit::setCurrent(std::uint32_t mode, std::uint32_t opMode)
{
    pwsr_->set_PWR_STATUS(mode);
    pwsr_->set_OP_STATUS(opMode);
}

void Unit::raiseIrq()
{
    zg::driveIfConnected(irq, zg::Signal::Set);
}

// A masked event is dropped, not latched: unmasking it later does not bring it back. The result
// tells the caller whether to raise the interrupt, so that several events can share one raise.
bool Unit::setIsr(std::uint32_t bit)
{
    if ((imr_->peek() >> bit & 1) != 0)
        return false;
    isr_->store(isr_->peek() | 1u << bit);
    return true;
}

bool Unit::setAisr(std::uint32_t bit)
{
    if ((aimr_->peek() >> bit & 1) != 0)
        return false;
    aisr_->store(aisr_->peek() | 1u << bit);
    // The summary bit is set without asking PPU_IMR; aisrCleared takes it down once no additional
    // event is left.
    isr_->store(isr_->peek() | 1u << kSummary);
    return true;
}

bool Unit::noteDynamicDenial()
{
    if (aimr_->get_DYN_DENY_IRQ_MASK() != 0)
        return false;
    aisr_->store(aisr_->peek() & ~(1u << 2));
    isr_->store(isr_->peek() | 1u << kSummary);
    return true;
}

void Unit::activateLock()
{
    // Read before the bit is set, so that processPolicy can tell a new lock from one that was
    // already held.
    lockWasActive = lockActive();
    pwsr_->set_LOCK_STATUS(1);
    v1Trace_.lock.fire(LOCK_ACTIVE);
}

void Unit::doPWPRWrite(std::uint32_t value)
{
    // For example 0x00010108 asks for mode 8 under dynamic control with operating mode 1, so mode
    // 8 must have dynamic support.
    std::uint32_t const v = value & kPolicyBits;
    std::uint32_t const p = v & 0xF;
    std::uint32_t const op = (v >> 16) & 0xF;
    bool const dynamic = (v & 0x100) != 0;
    bool const refused = p >= kModes || (dynamic && !dynamicSupported(p)) || (!dynamic && !staticSupported(p)) ||
                         (operatingModesSupported() && op > num_opmode_cfg);
    if (refused) {
        // A refused write leaves the stored policy, the dynamic enables and the lock untouched.
        v1Trace_.transition.fire(TRANS_UNSUPPORTED);
        if (setAisr(0))
            raiseIrq();
        return;
    }
    pwpr_->store(operatingModesSupported() ? v : v & ~kOpPolicyBits);
    // Must come before processPolicy, which chooses between static and dynamic handling by the
    // flags set here.
    applyPolicyControls();
    processPolicy();
    notifyHwStatus();
    emitKeyRegisters(msg::kSourcePolicyWrite);
}

void Unit::applyPolicyControls()
{
    // A parked move down gives way when the new policy enables dynamic power control and the
    // inputs still block the static move. Clearing the flag lets the rest of the method switch
    // over.
    if (transitionPending && pwpr_->get_PWR_DYN_EN() != 0 && !powerDynamicActive && currentMode() > powerPolicy() &&
        !staticTransitionAllowed())
        transitionPending = false;
    // While a static move is parked, the dynamic enables and the lock keep their settings. Once a
    // resumed move is accepted, processPolicy turns on dynamic power control if PWR_DYN_EN asks
    // for it.
    if (transitionPending)
        return;
    powerDynamicActive = pwpr_->get_PWR_DYN_EN() != 0;
    pwsr_->set_PWR_DYN_STATUS(powerDynamicActive ? 1 : 0);
    operatingDynamicActive = pwpr_->get_OP_DYN_EN() != 0;
    pwsr_->set_OP_DYN_STATUS(operatingDynamicActive ? 1 : 0);
    if (lock_support && powerDynamicActive && pwpr_->get_LOCK_EN() != 0) {
        lockArmed = true;
        v1Trace_.lock.fire(LOCK_ENABLE);
        // In one of the four lowest modes the lock takes hold at once; in a higher mode it is
        // merely armed and engages on a later entry.
        if (currentMode() <= MEM_RET_EMU)
            activateLock();
        return;
    }
    lockArmed = false;
    lockWasActive = lockActive();
    pwsr_->set_LOCK_STATUS(0);
    v1Trace_.lock.fire(LOCK_DISABLE);
}

void Unit::processPolicy()
{
    std::uint32_t const c = currentMode();
    std::uint32_t const co = currentOpMode();
    std::uint32_t t = powerPolicy();
    std::uint32_t to = operatingPolicy();
    v1Trace_.transition.fire(TRANS_START);
    // Only a static move down waits for the device inputs. It is parked with the policy kept, and
    // handle_pactive retries it when the inputs change.
    if (!powerDynamicActive && c > t && !staticTransitionAllowed()) {
        v1Trace_.transition.fire(TRANS_PEND);
        transitionPending = true;
        return;
    }
    if (powerDynamicActive)
        t = dynamicPowerTarget(pactiveCurrent);
    if (operatingDynamicActive)
        to = dynamicOperatingTarget();
    if (lockActive() && !emulatedStep(c, t)) {
        if (to == co) {
            // Reports the lock when it is new. Writing a policy again in a locked mode runs
            // activateLock a second time, which leaves lockWasActive true and so raises nothing.
            if (!lockWasActive && setIsr(5))
                raiseIrq();
            return;
        }
        // Only the operating mode may change under the lock.
        t = c;
    }
    // Staying in OFF needs no consent from the device: the operating status is updated and the
    // outputs are left alone.
    if (c == OFF && t == OFF) {
        pwsr_->set_OP_STATUS(to);
        v1Trace_.transition.fire(TRANS_IGNORED);
        return;
    }
    if (requestDeviceState(t, to) == 0) {
        // The new mode must be stored first, because driveDeviceOutputs reads it back from
        // PPU_PWSR.
        setCurrent(t, to);
        driveDeviceOutputs();
        if (lockArmed && lockableEntry(c, t))
            activateLock();
        // Must run before dynamic control is switched on below, or the static move just made would
        // be reported as a dynamic one.
        bool const interrupt = reportAccept(c, co, t, to);
        v1Trace_.transition.fire(TRANS_ACCEPT);
        if (!transitionPending && !powerDynamicActive && pwpr_->get_PWR_DYN_EN() != 0) {
            pwsr_->set_PWR_DYN_STATUS(1);
            powerDynamicActive = true;
        }
        if (interrupt)
            raiseIrq();
        return;
    }
    // Denied: a static policy falls back to the state the unit is in.
    if (!powerDynamicActive)
        pwpr_->set_PWR_POLICY(c);
    // A dynamic policy is kept after a denial, since it is the lower bound for later requests and
    // not a single target.
    if (!operatingDynamicActive)
        pwpr_->set_OP_POLICY(co);
    if (lockArmed && lockableRefusal(c, t))
        activateLock();
    // Takes the refused target from the locals, as the policy register may already hold the old
    // state again.
    bool const interrupt = reportDeny(c, co, t, to);
    v1Trace_.transition.fire(TRANS_DENY);
    if (interrupt)
        raiseIrq();
}

bool Unit::staticTransitionAllowed()
{
    std::uint32_t const c = currentMode();
    std::uint32_t const t = powerPolicy();
    std::uint32_t const active = pactiveCurrent & ((pwcr_->peek() >> 8) & 0x3FF);
    for (std::uint32_t k = 0; k < 10; ++k) {
        if ((active >> k & 1) == 0)
            continue;
        // An enabled input blocks the move if its mode lies above the target and not above the
        // current mode, or if it lies higher still and has static support. Going from mode 8 to 2,
        // input 5 blocks and input 1 does not.
        if ((k > c && staticSupported(k)) || (k > t && k <= c))
            return false;
    }
    return true;
}

std::uint32_t Unit::dynamicPowerTarget(std::uint32_t vector)
{
    std::uint32_t const t = powerPolicy();
    // Searches downwards, so the highest active input with dynamic support wins, and the policy is
    // the floor. With policy 2 and vector 0x120 the result is 8, or 5 if mode 8 lacks dynamic
    // support, or 2 if both do.
    for (std::uint32_t m = kModes - 1; m > t; --m) {
        if ((vector >> m & 1) != 0 && dynamicSupported(m))
            return m;
    }
    return t;
}

std::uint32_t Unit::dynamicOperatingTarget()
{
    if (!operatingModesSupported()) {
        printMessage(kSeverityWarning, msg::kOpmodeDisabled, getName().c_str());
        return 0;
    }
    std::uint32_t const active = (pactiveCurrent >> 16) & 0xFF;
    std::uint32_t x = 0;
    // The operating inputs have two readings. With OP_ACTIVE set, the low four bits are the mode
    // number itself; otherwise the highest active input counts, plus one. Vector 0x00050000 gives
    // 5 in the first case and 3 in the second. The zero test is needed because __builtin_clz is
    // undefined for 0.
    if (idr1_->get_OP_ACTIVE() != 0)
        x = (pactiveCurrent >> 16) & 0xF;
    else if (active != 0)
        x = 32 - static_cast<std::uint32_t>(__builtin_clz(active));
    return x > operatingPolicy() ? x : operatingPolicy();
}

// Returns zero for an accepted state, whether the device agreed or did not have to be asked. Both
// processPolicy and dynamicTransition update the status after a zero and treat other results as a
// denial.
std::uint32_t Unit::requestDeviceState(std::uint32_t t, std::uint32_t to)
{
    std::uint32_t const c = currentMode();
    bool const deviceRequests = pwcr_->get_DEV_REQ_EN() != 0;
    if (t == c && to == currentOpMode())
        return 0;
    // Between ON and WARM_RST the device is asked only if both device requests and the warm reset
    // request are enabled, even under dynamic control.
    if ((c == WARM_RST && t == ON) || (c == ON && t == WARM_RST)) {
        if (deviceRequests && ptcr_->get_WARM_RST_DEVREQEN() != 0)
            return sendPStateRequest(t, to);
        return 0;
    }
    // A static move up is sent to the device even with device requests disabled; a static move
    // down, or a change of operating mode alone, then goes ahead unasked.
    if (!powerDynamicActive && !deviceRequests && t <= c)
        return 0;
    return sendPStateRequest(t, to);
}

std::uint32_t Unit::sendPStateRequest(std::uint32_t t, std::uint32_t to)
{
    // The power mode sits in bits 0-3 and the operating mode above it: mode 8 with operating mode
    // 1 is sent as 0x18.
    std::uint32_t const state = t | to << 4;
    v1Trace_.pactive.fire(SEND_SIG, state);
    return devpactive.prequest(state);
}

bool Unit::reportAccept(std::uint32_t c, std::uint32_t co, std::uint32_t t, std::uint32_t to)
{
    bool irqWanted = false;
    // The powerdown output changes on arrival in ON or OFF; moves to other modes leave its level
    // as it was.
    if (c != t) {
        if (t == ON)
            zg::driveIfConnected(powerdown, zg::Signal::Clear);
        else if (t == OFF)
            zg::driveIfConnected(powerdown, zg::Signal::Set);
    }
    if (emulatedStep(c, t))
        return setIsr(3);
    // Power and operating mode are judged separately, since one can be static while the other is
    // dynamic. An unmasked static move from ON to OFF ends with PPU_ISR at 0x83 and PPU_AISR at
    // 0x08, starting from zero.
    bool const staticPower = !powerDynamicActive && c != t;
    bool const staticOp = !operatingDynamicActive && co != to;
    bool const dynamicPower = powerDynamicActive && c != t;
    bool const dynamicOp = operatingDynamicActive && co != to;
    bool const powerReached = staticPower && t == powerPolicy();
    bool const opReached = staticOp && to == operatingPolicy();
    if (powerReached || opReached)
        irqWanted |= setIsr(0);
    if (powerReached)
        irqWanted |= setAisr(3);
    if (opReached)
        irqWanted |= setAisr(4);
    if (staticPower || staticOp)
        irqWanted |= setIsr(1);
    if (!dynamicPower && !dynamicOp)
        return irqWanted;
    irqWanted |= setAisr(1);
    // With RevD_support the locked interrupt needs a step that engages the lock; without it,
    // dynamic arrival in the policy mode is enough. dynamicTransition applies the same rule.
    if (RevD_support && !(lockableEntry(c, t) && lockArmed))
        return irqWanted;
    if (powerDynamicActive && t == powerPolicy())
        irqWanted |= setIsr(5);
    return irqWanted;
}

bool Unit::reportDeny(std::uint32_t c, std::uint32_t co, std::uint32_t t, std::uint32_t to)
{
    if (emulatedStep(c, t))
        return setIsr(4);
    bool irqWanted = false;
    bool const staticPower = !powerDynamicActive && c != t;
    bool const staticOp = !operatingDynamicActive && co != to;
    bool const dynamicPower = powerDynamicActive && c != t;
    bool const dynamicOp = operatingDynamicActive && co != to;
    // Bit 0 is set on denial as well as on acceptance, so software must read bits 1 and 2 to learn
    // the outcome. An unmasked static denial from ON to OFF gives 0x85 with the summary bit.
    if (staticPower || staticOp)
        irqWanted |= setIsr(0);
    if (staticPower)
        irqWanted |= setAisr(3);
    if (staticOp)
        irqWanted |= setAisr(4);
    if (staticPower || staticOp)
        irqWanted |= setIsr(2);
    if (dynamicPower || dynamicOp)
        irqWanted |= noteDynamicDenial();
    return irqWanted;
}

// Tries one move on behalf of handle_pactive and leaves raising the interrupt to it, so that edge
// events can share the same raise.
bool Unit::dynamicTransition(std::uint32_t t, std::uint32_t to)
{
    std::uint32_t const c = currentMode();
    bool irqWanted = false;
    v1Trace_.transition.fire(TRANS_START);
    ppu_transition_status_enum_t status = TRANS_ACCEPT;
    if (requestDeviceState(t, to) == 0) {
        setCurrent(t, to);
        driveDeviceOutputs();
        irqWanted |= setAisr(1);
        // Judged with the mode held before the step, because setCurrent has already replaced the
        // status.
        bool const locks = lockArmed && lockableEntry(c, t);
        if ((!RevD_support || locks) && powerDynamicActive && t == powerPolicy())
            irqWanted |= setIsr(5);
        if (locks)
            activateLock();
    } else {
        irqWanted |= noteDynamicDenial();
        if (lockArmed && lockableRefusal(c, t))
            activateLock();
        status = TRANS_DENY;
    }
    v1Trace_.transition.fire(status);
    return irqWanted;
}

void Unit::driveDeviceOutputs()
{
    std::uint32_t const mode = currentMode();
    // PWR_STATUS has four bits and can hold values beyond the last table row.
    if (mode >= kModes)
        return;
    zg::Signal* const outputs[7] = {&dev_clk_en_out,      &dev_emu_clk_en_out, &dev_poresetn_out,
                                    &dev_warm_resetn_out, &dev_ret_resetn_out, &dev_isolaten_out,
                                    &dev_emu_isolaten_out};
    for (std::uint32_t i = 0; i < 7; ++i) {
        zg::Signal::State state = kOutputs[mode][i];
        // The table releases the power-on reset in DBG_RECOV; this enable asserts it instead, for
        // this mode alone.
        if (mode == DBG_RECOV && outputs[i] == &dev_poresetn_out && ptcr_->get_DBG_RECOV_PORST_EN() != 0)
            state = zg::Signal::Clear;
        zg::driveIfConnected(*outputs[i], state);
    }
}

void Unit::releaseOffLock(std::uint32_t value)
{
    if ((value & 1) == 0)
        return;
    lockWasActive = lockActive();
    // The lock is dropped but stays armed, so the policy run below can move the unit, and entering
    // a low mode again locks it.
    pwsr_->set_LOCK_STATUS(0);
    processPolicy();
    v1Trace_.lock.fire(LOCK_DISABLE_ONETIME);
    notifyHwStatus();
}

void Unit::resetPolicyUnit()
{
    // Masks PPU_ISR events 1, 3, 4 and 5, leaving 0 and 2 open; the next line masks additional
    // events 1 to 4 and leaves 0 open. Mask bits already set stay set.
    imr_->store(imr_->peek() | 0x3A);
    aimr_->store(aimr_->peek() | 0x1E);
    powerDynamicActive = default_pwr_dyn_en;
    operatingDynamicActive = default_op_dyn_en;
    transitionPending = false;
    lockWasActive = false;
    lockArmed = false;
    smpenActive = true;
    pwpr_->set_PWR_DYN_EN(default_pwr_dyn_en ? 1 : 0);
    pwpr_->set_OP_DYN_EN(default_op_dyn_en ? 1 : 0);
    pwpr_->set_OP_POLICY(default_op_policy & 0xF);
    pwpr_->set_PWR_POLICY(default_power_state_on ? ON : OFF);
    updateCapabilities();
    // Mode 1 is OFF_EMU, so a first report of OFF or ON counts as a change and is sent.
    lastReportedMode = 1;
    delayedWakePending = false;
    zg::driveIfConnected(powerdown, default_power_state_on ? zg::Signal::Clear : zg::Signal::Set);
    // The unit starts in OFF even if the default is ON. processPolicy then makes the move up, so
    // the device is asked as for an ordinary transition and can refuse it.
    pwsr_->set_PWR_STATUS(OFF);
    driveDeviceOutputs();
    if (default_power_state_on)
        processPolicy();
}

}  // namespace PPUv1NS
