#ifndef MODELS_PPU_POWERPOLICYUNITBASE_H
#define MODELS_PPU_POWERPOLICYUNITBASE_H

#include "Framework/components/runtime/ComponentWithSchedulerAccess.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/ValuePort.h"
#include "models/ppu/PPUBaseTrace.h"
#include "models/ppu/PPUBase_VOKA.h"
#include "models/registers/RegisterBank.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace PPUBaseNS {

/// Power modes, numbered as in the policy and status registers and in the
/// requests of the power channel; a higher number is a higher mode.
enum PowerMode : std::uint32_t
{
    OFF = 0,
    OFF_EMU = 1,
    MEM_RET = 2,
    MEM_RET_EMU = 3,
    LOGIC_RET = 4,
    FULL_RET = 5,
    MEM_OFF = 6,
    FUNC_RET = 7,
    ON = 8,
    WARM_RST = 9,
    DBG_RECOV = 10,
    kPowerModeCount = 11,
};

/// What every power policy unit has whatever its register layout: a 64 KiB
/// register window on "wendra_s" whose map the subclass fills (exact offsets,
/// aligned 32-bit accesses only), the five register-access trace sources, the
/// debug view, the signal ports "standbywfi", "smpen", "wakerequest" (inputs),
/// "irq", "powerdown" (outputs) and "ppuhwstat" (a value output), the
/// power-mode capability parameters and the reset sequence: every register
/// back to its reset value, lowest offset first, then resetPolicyUnit.
///
/// Bus and debug accesses take one path, readRegister and writeRegister, with
/// the same traces and side effects; the transaction's attributes play no
/// part. Parameters absent from the set take their declared defaults. Owns
/// its ports, view and bus slave; the registers belong to the bank.
/// Simulation thread.
class PowerPolicyUnitBase : public zg::ComponentWithSchedulerAccess
{
public:
    PowerPolicyUnitBase(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~PowerPolicyUnitBase() override;

    /// Behaviours of the device port: aborts an access that is not 32 bits
    /// wide or not aligned to 4 bytes, without trace; else answers OK.
    pv::Tx_Result busRead(pv::ReadTransaction transaction);
    pv::Tx_Result busWrite(pv::WriteTransaction transaction);

    /// The register at exactly `offset`, traced; 0 for an offset without
    /// register and for a write-only register (with their refusal traces).
    std::uint32_t readRegister(std::uint64_t offset);
    /// Writes through the register's own rule (its side effects run), then
    /// traces old and new value; refusals are traced and change nothing.
    void writeRegister(std::uint64_t offset, std::uint32_t data);
    /// The reset sequence; the reset level plays no part.
    void resetComponent();

    /// The new state of "wakerequest".
    virtual void wakeRequestChanged(zg::Signal::State state) = 0;
    /// The new state of "standbywfi".
    virtual void standbyWfiChanged(zg::Signal::State state) = 0;
    /// The subclass's part of a reset, after every register has its reset
    /// value.
    virtual void resetPolicyUnit() = 0;
    virtual bool operatingModesSupported();

    ZimpaNS::RegisterBank& bank() { return bank_; }
    PPUBase_VOKA& view() { return *view_; }

protected:
    void smpenChanged(zg::Signal::State state);
    BaseTraceSources& baseTrace() { return trace_; }

    std::unique_ptr<PPUBase_VOKA> view_;
    BaseTraceSources trace_;
    pv::Bus wendra_s;
    zg::Signal standbywfi;
    zg::Signal smpen;
    zg::Signal wakerequest;
    zg::Signal irq;
    zg::Signal powerdown;
    zg::ValuePort ppuhwstat;
    pv::Device device_;
    ZimpaNS::RegisterBank bank_;

    bool transitionPending = false;
    bool powerDynamicActive = false;
    /// The state of "smpen": true for Set; nothing else reads it.
    bool smpenActive = false;

    std::uint32_t device_channels = 0;
    bool default_power_state_on = false;
    // Support level of a power mode: 0 none, 1 static only, 2 static and dynamic.
    std::uint32_t func_ret = 0;
    std::uint32_t mem_off = 0;
    std::uint32_t full_ret = 0;
    std::uint32_t mem_ret = 0;
    std::uint32_t off_emu = 0;
    std::uint32_t dbg_recov = 0;
    std::uint32_t mem_ret_emu = 0;
    bool dynamic_off = false;
    bool dynamic_on = false;
    std::uint32_t logic_ret = 0;
    bool dynamic_warm_reset = false;
    /// Read and kept; no behaviour uses it.
    bool use_active_signal = false;
    /// Read and kept; no behaviour uses it.
    std::string revision = "r0p0";

private:
    void readParameters(zg::Params const& params);
    void publishPorts();
};

}  // namespace PPUBaseNS

#endif
