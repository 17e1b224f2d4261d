#ifndef MODELS_SARNIC_SARNIC_H
#define MODELS_SARNIC_SARNIC_H

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/ValuePort.h"
#include "models/sarnic/SarnicTraceSources.h"
#include "models/sarnic/SarnicVOKA.h"

#include <cstdint>
#include <memory>
#include <string>

class SarnicCore;

namespace pv {
class TransactionGenerator;
}  // namespace pv

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace ns_Sarnic {

/// The crypto accelerator on the platform: the core (SarnicCore) behind
///   "wendra_s"     registers (offsets below 0x2000) and the OTP window,
///                  aligned 32-bit accesses only;
///   "wendra_code"  the read-only code view of the OTP;
///   "wendra_m"     the core's DMA master;
///   "wendra_nvm"   the core's master to the OTP device;
///   "core_clk"     a clock input nothing reads;
///   "sys_rst_n", "po_reset_n"  reset inputs: every value is traced and
///                  reaches the core, Set as asserted;
///   "irq", "is_idle", "dcu_en[0]".."dcu_en[127]", "lcs"  the core's
///                  outputs, driven and traced only while connected.
/// The bus slaves and masters are children named "<instance>:<port>_bus_slave"
/// and "<instance>:<port>_bus_master". The parameters are read once, while the
/// component is built, and handed to the core; an absent one leaves the
/// core's initial value. DISABLE_DEVICE makes the component inert: its bus
/// paths answer OK without touching data, its masters fail, its outputs and
/// resets do nothing and init lists no register and no trace source.
///
/// Register accesses by offset (bus and debug view) pass the filter of the
/// register (secure-only, privileged-only) and are traced on RegisterRead and
/// RegisterWrite; a refused access changes nothing. With idle trace sources
/// an access allocates nothing. Simulation thread.
class Sarnic : public zg::Component
{
public:
    using SarnicVOKA = ns_Sarnic::SarnicVOKA;
    using SarnicTraceSources = ns_Sarnic::SarnicTraceSources;

    static constexpr std::uint32_t kDcuEnCount = 128;

    /// The component around a core made by SarnicCore::create.
    Sarnic(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    /// The component around `core` (a core with behaviour of its own, such
    /// as a test's); the same construction otherwise.
    Sarnic(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
           std::unique_ptr<SarnicCore> core);
    ~Sarnic() override;

    // Device behaviours of "wendra_s" and "wendra_code" (offsets from 0).
    pv::Tx_Result slaveRead(pv::ReadTransaction transaction);
    pv::Tx_Result slaveDebugRead(pv::ReadTransaction transaction);
    pv::Tx_Result slaveWrite(pv::WriteTransaction transaction);
    pv::Tx_Result slaveDebugWrite(pv::WriteTransaction transaction);
    pv::Tx_Result codeRead(pv::ReadTransaction transaction);
    pv::Tx_Result codeDebugRead(pv::ReadTransaction transaction);
    pv::Tx_Result codeWrite(pv::WriteTransaction transaction);
    pv::Tx_Result codeDebugWrite(pv::WriteTransaction transaction);

    /// A read of the register at `offset` under the register's filter, traced
    /// on RegisterRead: `value` becomes the value read, or stays as passed in
    /// when the filter refuses. No register there: nothing at all.
    void readRegisterTraced(std::uint64_t offset, std::uint32_t& value, bool secure, bool privileged);
    /// The same for a write of `value`, traced on RegisterWrite.
    void writeRegisterTraced(std::uint64_t offset, std::uint32_t value, bool secure, bool privileged);

    /// The core's transfers on "wendra_m" and "wendra_nvm": split into
    /// naturally aligned accesses of 8, 4, 2 or 1 bytes, ending at the first
    /// that fails; one event per request. False when disabled.
    bool dmaAccess(bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length);
    bool nvmAccess(bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length);

    // The core's outputs.
    void setIrq(bool level);
    void setIdle(bool level);
    void setDcuEnable(std::uint32_t index, bool level);
    void setLcs(std::uint32_t value);
    /// One RunLog event (the message cut to 400 characters); never tests
    /// DISABLE_DEVICE.
    void runLog(bool type, char const* message);

    /// The control port's reset: the core's reset at `level`.
    void reset(int level);
    void onSysRstN(zg::Signal::State state);
    void onPoResetN(zg::Signal::State state);

    SarnicCore& core() { return *core_; }
    bool deviceDisabled() const { return disableDevice_; }
    SarnicVOKA& view() { return *view_; }
    SarnicTraceSources& traces() { return traces_; }

private:
    pv::Tx_Result busRead(pv::ReadTransaction const& transaction, bool debug);
    pv::Tx_Result busWrite(pv::WriteTransaction const& transaction, bool debug);
    pv::Tx_Result codePortRead(pv::ReadTransaction const& transaction, bool debug);
    pv::Tx_Result codePortWrite(pv::WriteTransaction const& transaction, bool debug);
    /// The traced register accesses; `allowed` false: the slave hook refused
    /// the access, which then counts as refused by the filter.
    void readRegisterFiltered(std::uint64_t offset, std::uint32_t& value, bool secure, bool privileged, bool allowed);
    void writeRegisterFiltered(std::uint64_t offset, std::uint32_t value, bool secure, bool privileged, bool allowed);
    void init();
    void readParameters(zg::Params const& params);
    void attachSlave(pv::Bus& port, pv::Device& device, char const* name, char const* suffix,
                     zg::SimulationContext* context);
    pv::TransactionGenerator* attachMaster(pv::Bus& port, char const* name, char const* suffix,
                                           zg::SimulationContext* context);
    void publishSignals();

    pv::Bus wendra_s_;
    pv::Device slaveDevice_;
    pv::Bus wendra_code_;
    pv::Device codeDevice_;
    pv::Bus wendra_m_;
    pv::TransactionGenerator* dmaGenerator_ = nullptr;
    pv::Bus wendra_nvm_;
    pv::TransactionGenerator* nvmGenerator_ = nullptr;
    zg::Signal irq_;
    zg::Signal is_idle_;
    zg::ClockSignal core_clk_;
    zg::Signal sys_rst_n_;
    zg::Signal po_reset_n_;
    zg::Signal dcu_en_[kDcuEnCount];
    zg::ValuePort lcs_;
    std::unique_ptr<SarnicCore> core_;
    bool disableDevice_ = false;
    std::unique_ptr<SarnicVOKA> view_;
    SarnicTraceSources traces_;
};

}  // namespace ns_Sarnic

#endif
