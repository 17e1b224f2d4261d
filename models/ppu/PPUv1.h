#ifndef MODELS_PPU_PPUV1_H
#define MODELS_PPU_PPUV1_H

#include "Framework/scheduler/clocks/AsyncSignal.h"
#include "Framework/zg/ports/PChannel.h"
#include "Framework/zg/ports/Signal.h"
#include "models/ppu/PPUv1Registers.h"
#include "models/ppu/PPUv1Trace.h"
#include "models/ppu/PowerPolicyUnitBase.h"
#include "models/registers/RegisterMasked.h"

#include <cstdint>
#include <string>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace PPUv1NS {

/// The power policy unit of the platform. Software selects a power policy
/// (and, with operating modes, an operating policy) in PPU_PWPR; the unit
/// moves its device between power modes by requests on "devpactive", in
/// static mode to the policy and in dynamic mode to the highest supported
/// mode the device-active inputs ask for, holds a static move down while an
/// enabled device-active input is active, keeps an off lock, drives the
/// device's clock, reset and isolation outputs for the mode reached, raises
/// "irq" on events software has not masked (released only by the status
/// writes) and reports the mode reached on "ppuhwstat" in a deferred
/// callback. Transitions complete within the call that starts them.
///
/// Construction does not enter a power mode: the first reset (control port or
/// "reset_in" Set) does. Outputs are driven only while connected. The unit
/// owns its ports, trace sources and deferred signals; its registers live in
/// the base's bank. Simulation thread; the deferred work runs in scheduler
/// callbacks on the same thread.
template <>
class PPUv1<PPUv1BaseRegisters> : public PPUBaseNS::PowerPolicyUnitBase
{
public:
    using R = PPUv1BaseRegisters;

    PPUv1(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~PPUv1() override;

    // The register writes with behaviour (the register classes' writes).
    void doPWPRWrite(std::uint32_t value);
    void releaseOffLock(std::uint32_t value);
    /// After PPU_ISR bits were cleared.
    void isrCleared();
    /// After PPU_AISR bits were cleared.
    void aisrCleared();
    /// After PPU_IESR took `value`.
    void iesrWritten(std::uint32_t value);

    // Inputs.
    void wakeRequestChanged(zg::Signal::State state) override;
    void standbyWfiChanged(zg::Signal::State state) override;
    void pactiveChanged(unsigned int vector);
    void resetInputChanged(zg::Signal::State state);

    void resetPolicyUnit() override;
    /// True when PPU_IDR0 announces operating modes (bits 7:4 non-zero).
    bool operatingModesSupported() override;

    /// Carries out a dynamic move to (t, to); true when the interrupt is to
    /// be raised.
    bool dynamicTransition(std::uint32_t t, std::uint32_t to);
    /// The highest mode above the power policy that `vector` asks for and
    /// dynamic mode supports; the policy when there is none.
    std::uint32_t dynamicPowerTarget(std::uint32_t vector);
    std::uint32_t dynamicOperatingTarget();

    /// OFF_EMU to OFF and MEM_RET_EMU to MEM_RET: the steps the off lock lets
    /// pass.
    static bool emulatedStep(std::uint32_t c, std::uint32_t t);

    bool staticSupported(std::uint32_t mode) const { return mode < kModes && staticSupported_[mode]; }
    bool dynamicSupported(std::uint32_t mode) const { return mode < kModes && dynamicSupported_[mode]; }
    PPUv1TraceSources& trace() { return v1Trace_; }

private:
    static constexpr std::uint32_t kModes = PPUBaseNS::kPowerModeCount;

    void createRegisters(zg::Params const& params);
    void readParameters(zg::Params const& params);
    void publishPorts();
    void updateCapabilities();

    // Policy and transitions.
    void applyPolicyControls();
    void processPolicy();
    std::uint32_t requestDeviceState(std::uint32_t t, std::uint32_t to);
    std::uint32_t sendPStateRequest(std::uint32_t t, std::uint32_t to);
    bool staticTransitionAllowed();
    bool reportAccept(std::uint32_t c, std::uint32_t co, std::uint32_t t, std::uint32_t to);
    bool reportDeny(std::uint32_t c, std::uint32_t co, std::uint32_t t, std::uint32_t to);
    void driveDeviceOutputs();
    void activateLock();
    void raiseIrq();
    /// Sets ISR bit `bit` unless IMR bit `bit` masks it; whether it was set.
    bool setIsr(std::uint32_t bit);
    /// Sets AISR bit `bit` and the ISR summary unless AIMR bit `bit` masks
    /// them; whether they were set.
    bool setAisr(std::uint32_t bit);
    /// A dynamic refusal: clears AISR bit 2 (which AISR lacks) and sets the
    /// ISR summary unless AIMR bit 2 masks it; whether it was set.
    bool noteDynamicDenial();

    // Device activity, wake requests and the hardware status.
    void handle_pactive(std::uint32_t vector);
    void applyDelayedWakeRule();
    void notifyHwStatus();
    void triggerHwStatus();
    void delayedWakeRequest();
    void reportHwStatus();
    void releaseIrqIfIdle();
    void emitKeyRegisters(char const* source);
    /// The wake contribution that applies now: none for a core unit in
    /// MEM_RET or above.
    std::uint32_t wakeContribution() const;

    std::uint32_t currentMode() const;
    std::uint32_t currentOpMode() const;
    std::uint32_t powerPolicy() const;
    std::uint32_t operatingPolicy() const;
    bool lockActive() const;
    void setCurrent(std::uint32_t mode, std::uint32_t opMode);

    // Registers, in offset order; owned by the bank.
    R::PPU_PWPR_Reg* pwpr_ = nullptr;
    R::PPU_PMER* pmer_ = nullptr;
    R::PPU_PWSR* pwsr_ = nullptr;
    R::PPU_DISR* disr_ = nullptr;
    R::PPU_UNLK_Reg* unlk_ = nullptr;
    R::PPU_PWCR_Reg* pwcr_ = nullptr;
    R::PPU_PTCR* ptcr_ = nullptr;
    R::PPU_IMR* imr_ = nullptr;
    R::PPU_AIMR* aimr_ = nullptr;
    R::PPU_ISR_Reg* isr_ = nullptr;
    R::PPU_AISR_Reg* aisr_ = nullptr;
    R::PPU_IESR_Reg* iesr_ = nullptr;
    R::PPU_OPSR_Reg* opsr_ = nullptr;
    R::PPU_IDR0* idr0_ = nullptr;
    R::PPU_IDR1* idr1_ = nullptr;

    bool default_op_dyn_en = false;
    bool default_pwr_dyn_en = false;
    std::uint32_t default_op_policy = 0;
    std::uint32_t op_active_cfg = 0;
    std::uint32_t num_opmode_cfg = 0;
    bool operatingDynamicActive = false;
    bool lockWasActive = false;
    bool lockArmed = false;
    bool RevD_support = true;
    bool lock_support = false;
    /// 2 until the wake request first changes, then 1 for Set and 0 for Clear.
    std::uint32_t wakeRequestState = 2;

    zg::PChannel devpactive;
    // Device-active vectors: bit k asks for power mode k, bits 23:16 are the
    // operating inputs.
    std::uint32_t pactiveCurrent = 1;
    std::uint32_t pactiveInput = 1;
    std::uint32_t pactiveWake = 1;
    std::uint32_t pactivePrevious = 1;

    zg::Signal reset_in;
    zg::Signal dev_clk_en_out;
    zg::Signal dev_emu_clk_en_out;
    zg::Signal dev_poresetn_out;
    zg::Signal dev_ret_resetn_out;
    zg::Signal dev_warm_resetn_out;
    zg::Signal dev_isolaten_out;
    zg::Signal dev_emu_isolaten_out;

    PPUv1TraceSources v1Trace_;
    bool dynamicSupported_[kModes] = {};
    bool staticSupported_[kModes] = {};
    bool is_core_ppu = false;

    zg::AsyncSignal delayedWake;
    zg::AsyncSignal hwstatNotify;
    std::uint32_t lastReportedMode = 1;
    bool delayedWakePending = false;
    /// hwstatNotify has been triggered and has not run yet; further triggers
    /// wait for it.
    bool hwstatPending = false;
};

}  // namespace PPUv1NS

#endif
