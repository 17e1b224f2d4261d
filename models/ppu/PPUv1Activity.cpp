// The inputs of the PPUv1 besides its registers: the device-active vector on
// the power channel, the wake request and the reset input; the interrupt
// status writes and the deferred hardware status report.

#include "Framework/zg/ports/SignalDrive.h"
#include "models/ppu/Messages.h"
#include "models/ppu/PPUv1.h"

namespace PPUv1NS {

namespace ppu_activity_detail {

using namespace PPUBaseNS;

constexpr std::uint32_t kWakeBit = 1u << ON;
// Bit 0 selects no mode: dynamicPowerTarget looks at the bits above the policy mode, and
// handle_pactive leaves bit 0 out of PPU_DISR.
constexpr std::uint32_t kNoWake = 1;
constexpr std::uint32_t kWakeEdgeBit = 16;  // PPU_ISR: the edge of power input 8

bool offOrEmulatedOff(std::uint32_t mode)
{
    return mode == OFF || mode == OFF_EMU;
}

/// Whether the change of one input from `was` to `now` is an edge that the
/// two selection bits ask for (bit 0 rising, bit 1 falling).
bool selectedEdge(std::uint32_t was, std::uint32_t now, std::uint32_t selection)
{
    if (was == now)
        return false;
    // Both values are 0 or 1. With selection 2 a change from 1 to 0 counts and one from 0 to 1
    // does not; selection 3 takes both.
    return now != 0 ? (selection & 1) != 0 : (selection & 2) != 0;
}

}  // namespace ppu_activity_detail

using namespace ppu_activity_detail;

using Unit = PPUv1<PPUv1BaseRegisters>;

std::uint32_t Unit::wakeContribution() const
{
    // On a core unit the wake request counts in OFF and OFF_EMU, the modes below MEM_RET; from
    // MEM_RET up it adds nothing. Other units pass it on in every mode.
    return is_core_ppu && currentMode() >= MEM_RET ? 0 : pactiveWake;
}

void Unit::pactiveChanged(unsigned int vector)
{
    // Kept without the wake bits, so that a later change of the wake request can be merged with
    // the device vector.
    pactiveInput = vector;
    handle_pactive(vector | wakeContribution());
    triggerHwStatus();
    applyDelayedWakeRule();
}

void Unit::wakeRequestChanged(zg::Signal::State state)
{
    if (state == zg::Signal::Set) {
        if (wakeRequestState == 1)
            return;
        v1Trace_.wakeRequest.fire(msg::kWakeSet);
        v1Trace_.pactive.fire(RECEIVE_WAKEUP_SIG, 1);
        wakeRequestState = 1;
        pactiveWake = kWakeBit;
        handle_pactive(wakeContribution() | pactiveInput);
        triggerHwStatus();
        applyDelayedWakeRule();
        if (currentMode() != ON)
            v1Trace_.wakeFailed.fire(isr_->peek(), iesr_->peek());
        return;
    }
    if (wakeRequestState == 0)
        return;
    v1Trace_.wakeRequest.fire(msg::kWakeClear);
    wakeRequestState = 0;
    pactiveWake = kNoWake;
    handle_pactive(pactiveInput | kNoWake);
    triggerHwStatus();
}

void Unit::resetInputChanged(zg::Signal::State state)
{
    if (state == zg::Signal::Set)
        resetComponent();
}

void Unit::handle_pactive(std::uint32_t vector)
{
    v1Trace_.pactive.fire(RECEIVE_SIG, vector);
    pactivePrevious = pactiveCurrent;
    pactiveCurrent = vector;
    // Operating inputs move from vector bits 16-23 to register bits 24-31, while power inputs 1-9
    // keep their place. A vector of 0x00030101 thus shows as 0x03000100, and bits 11-23 of the
    // register stay as they were.
    disr_->store((disr_->peek() & 0x00FFF800) | ((vector >> 16) & 0xFF) << 24 | (vector & 0x3FE));
    bool irqWanted = false;
    if (!powerDynamicActive && transitionPending) {
        v1Trace_.transition.fire(TRANS_RESUME);
        // Cleared before the retry, because processPolicy sets it again if the inputs still block
        // the move.
        transitionPending = false;
        processPolicy();
    } else if (powerDynamicActive || operatingDynamicActive) {
        std::uint32_t const c = currentMode();
        std::uint32_t t = c;
        std::uint32_t to = currentOpMode();
        if (powerDynamicActive)
            t = dynamicPowerTarget(vector);
        if (operatingDynamicActive)
            to = dynamicOperatingTarget();
        // Under the lock the one dynamic step let through is from an emulated mode to its real
        // counterpart.
        if (!lockActive() || emulatedStep(c, t))
            irqWanted = dynamicTransition(t, to);
    }
    std::uint32_t const previous = pactivePrevious;
    std::uint32_t const edges = iesr_->peek();
    for (std::uint32_t k = 0; k <= 10; ++k) {
        // Two selection bits per input: input 8 uses PPU_IESR bits 16-17 and latches PPU_ISR bit
        // 16. The status is stored directly, so PPU_IMR does not hold it back.
        if (selectedEdge((previous & 0x3FF) >> k & 1, (vector & 0x3FF) >> k & 1, edges >> (2 * k) & 3)) {
            isr_->store(isr_->peek() | 1u << (8 + k));
            irqWanted = true;
        }
    }
    std::uint32_t const opEdges = opsr_->peek();
    for (std::uint32_t j = 0; j < 8; ++j) {
        if (selectedEdge(previous >> (16 + j) & 1, vector >> (16 + j) & 1, opEdges >> (2 * j) & 3)) {
            isr_->store(isr_->peek() | 1u << (24 + j));
            irqWanted = true;
        }
    }
    if (irqWanted)
        raiseIrq();
    applyDelayedWakeRule();
    triggerHwStatus();
    emitKeyRegisters(msg::kSourceHandlePactive);
}

void Unit::applyDelayedWakeRule()
{
    if (!is_core_ppu || (pactiveWake & kWakeBit) == 0 || delayedWakePending || !offOrEmulatedOff(currentMode()))
        return;
    delayedWakePending = true;
    delayedWake.addSchedulerCallback();
}

void Unit::notifyHwStatus()
{
    triggerHwStatus();
    applyDelayedWakeRule();
}

void Unit::triggerHwStatus()
{
    if (hwstatPending)
        return;
    // Further triggers before the callback fold into one report, which carries the mode found when
    // it runs.
    hwstatPending = true;
    hwstatNotify.addSchedulerCallback();
}

void Unit::delayedWakeRequest()
{
    if (is_core_ppu && offOrEmulatedOff(currentMode())) {
        handle_pactive(pactiveWake | pactiveInput);
        if (offOrEmulatedOff(currentMode()))
            v1Trace_.wakeFailed.fire(isr_->peek(), iesr_->peek());
        else
            triggerHwStatus();
    }
    // Cleared last: handle_pactive ends in applyDelayedWakeRule, which would otherwise schedule
    // another attempt as long as the unit stays off.
    delayedWakePending = false;
}

void Unit::reportHwStatus()
{
    hwstatPending = false;
    std::uint32_t const mode = currentMode();
    if (ppuhwstat.setValue.getPeers().empty() || mode == lastReportedMode)
        return;
    lastReportedMode = mode;
    // The mode is reported one-hot, so ON, mode 8, gives 0x100.
    ppuhwstat.setValue(1u << mode);
}

void Unit::releaseIrqIfIdle()
{
    if (isr_->peek() == 0 && aisr_->peek() == 0)
        zg::driveIfConnected(irq, zg::Signal::Clear);
}

void Unit::isrCleared()
{
    releaseIrqIfIdle();
}

void Unit::aisrCleared()
{
    // The summary bit must fall before the idle check, which needs PPU_ISR to be zero. With
    // PPU_ISR at 0x80, clearing the last PPU_AISR event releases the interrupt.
    if (aisr_->peek() == 0)
        isr_->set_OTHER_IRQ(0);
    releaseIrqIfIdle();
}

void Unit::iesrWritten(std::uint32_t value)
{
    if ((value >> 16 & 3) != 0)
        return;
    isr_->store(isr_->peek() & ~(1u << kWakeEdgeBit));
    releaseIrqIfIdle();
}

void Unit::emitKeyRegisters(char const* source)
{
    v1Trace_.keyRegisters.fire(source, pwsr_->peek(), pwpr_->peek(), iesr_->peek(), isr_->peek(), disr_->peek());
}

}  // namespace PPUv1NS
