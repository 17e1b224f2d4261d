#ifndef MODELS_INTERRUPT_ROUTER_INTERRUPT_ROUTER_H
#define MODELS_INTERRUPT_ROUTER_INTERRUPT_ROUTER_H

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"
#include "models/interrupt_router/RouterRegister.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace Interrupt_Router_NS {

/// Routes shared interrupt inputs to up to sixteen interrupt controller
/// interfaces (ICIs). A change of input j is driven onto element j of every
/// output array i whose bit is set in SHD_INT_INFO[j] AND SHD_INT_CFG[j];
/// nothing remembers input states. Software reconfigures the routes through
/// a register file on "wendra_s" guarded by a lockdown scheme and an access
/// check by master identifier; refused accesses are recorded in
/// INT_RTR_TMP_ST and raise "tamper_interrupt".
///
/// `num_shd_int` above NUM_INTERRUPTS and `num_ici` above 16 are clamped
/// with a warning before any table or port is indexed. Inputs at or above 64
/// have no outputs. Owns its ports, registers and bus slave. Simulation
/// thread.
class Interrupt_Router : public zg::Component
{
public:
    static constexpr std::uint32_t NUM_INTERRUPTS = 428;
    static constexpr std::uint32_t kIcis = 16;
    static constexpr std::uint32_t kOutputsPerIci = 64;

    Interrupt_Router(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~Interrupt_Router() override;

    void resetRouter(zg::Signal::State state);
    void lockdownChanged(zg::Signal::State state);
    void setOutInterrupts(std::uint32_t index, zg::Signal::State state);
    /// Fills consecutive elements of `array` from a route list; a list longer
    /// than the array is refused with a warning and changes nothing.
    void loadRouteList(std::string const& text, std::vector<std::unique_ptr<RouterRegister>>& array);

    // The register file (device-port behaviours and their decoding).
    pv::Tx_Result busRead(pv::ReadTransaction transaction);
    pv::Tx_Result busWrite(pv::WriteTransaction transaction);
    std::uint32_t readRegister(std::uint64_t offset, std::uint32_t masterId);
    void writeRegister(std::uint64_t offset, std::uint32_t data, std::uint32_t masterId);
    void reportViolation(std::uint64_t offset);

private:
    void readParameters(zg::Params const& params);
    void createRegisters();
    void publishPorts();
    void warn(char const* text);
    /// Refuses an access: `text` (if any), then the record and the tamper
    /// interrupt.
    void refuse(std::uint64_t offset, char const* text);
    std::uint32_t lde() const;
    std::uint32_t lockdownState() const;
    bool lockSet() const;
    /// The selected element, or null (with `text` as warning) when it is not
    /// below num_shd_int.
    RouterRegister* selected(std::vector<std::unique_ptr<RouterRegister>>& array, char const* text);
    void writeConfig(std::uint32_t data);
    void writeLockControl(std::uint32_t data);
    void writeTamperStatus(std::uint32_t data, std::uint32_t masterId);
    RouterRegister* identification(std::uint64_t offset);

    std::uint32_t rw_access = 0;
    /// Stored; nothing reads it.
    std::uint32_t ro_access = 0;
    std::uint32_t num_shd_int = 2;
    std::uint32_t num_ici = 2;
    std::string ici_dst;
    std::string ici_en;
    std::uint32_t lde_lvl = 2;
    std::uint32_t diagnostics = 0;

    RouterRegister INT_RTR_CTRL;
    RouterRegister LD_CTRL;
    RouterRegister SHD_INT_SEL;
    RouterRegister INT_RTR_TMP_ST;
    std::unique_ptr<RouterRegister> INT_RTR_CAP;
    std::unique_ptr<RouterRegister> INT_RTR_CFG;
    /// PID4..PID7, PID0..PID3, CID0..CID3: offsets 0xFD0 to 0xFFC.
    std::vector<std::unique_ptr<RouterRegister>> idRegisters_;
    std::vector<std::unique_ptr<RouterRegister>> SHD_INT_INFO;
    std::vector<std::unique_ptr<RouterRegister>> SHD_INT_CFG;
    std::vector<std::unique_ptr<RouterRegister>> SHD_INT_LCTRL;
    bool violationPending = false;
    /// The `lockdown` input: LD_CTRL bit 2 mirrors it, also after an
    /// accepted LD_CTRL write.
    bool lockdownInput_ = false;

    pv::Bus wendra_s;
    zg::Signal reset_signal;
    zg::Signal tamper_interrupt;
    zg::Signal lockdown;
    zg::Signal shared_interrupt[NUM_INTERRUPTS];
    zg::Signal out_interrupts[kIcis][kOutputsPerIci];
    pv::Device device_;
    /// What the input j's binding carries: the router and j.
    struct InputBinding
    {
        Interrupt_Router* router;
        std::uint32_t index;
    };
    InputBinding inputBindings_[NUM_INTERRUPTS] = {};
};

}  // namespace Interrupt_Router_NS

#endif
