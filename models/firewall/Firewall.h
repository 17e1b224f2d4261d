#ifndef MODELS_FIREWALL_FIREWALL_H
#define MODELS_FIREWALL_FIREWALL_H

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"
#include "models/firewall/FirewallComponent.h"
#include "models/firewall/FirewallComponentConfig.h"
#include "models/firewall/FirewallRegisterBlock.h"
#include "models/firewall/FirewallTrace.h"
#include "models/firewall/InterruptState.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace Firewall_ns {

class Firewall_VOKA;

/// The firewall controller: it sits in 32 bus paths, one per firewall
/// component (FC). FC i's path enters on "wendra_component_s[i]" (also
/// published as "wendra_s<i>"), runs through the bus logger "BusLogger<i>" and
/// the bus mapper "BusMapper<i>" (children, with the parameters under their
/// names) and leaves on "wendra_component_m[i]" ("wendra_m<i>"); the mapper
/// asks FC i for a remap decision. Software programs every FC through
/// "wendra_program_iface" (64 KiB per FC; window 0 also holds the firewall's
/// own register block). "reset_signal" Set resets, "lockdown" Set locks;
/// "irq_signal" and "irq_signal_tamper" are the interrupts. The shape comes
/// from the parameters, read once at construction (22 declared ones and
/// CONFIG_FILE). All 32 paths are built whatever NUM_FC says.
/// Simulation thread.
class Firewall : public zg::Component
{
public:
    static constexpr std::uint64_t kProgramSize =
        std::uint64_t(FirewallComponent_ns::kComponentCount) * FirewallComponent_ns::FirewallComponent::kWindowSize;

    Firewall(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~Firewall() override;

    /// The programming interface's read and write (bus and bus debug accesses).
    pv::Tx_Result programRead(pv::ReadTransaction transaction);
    pv::Tx_Result programWrite(pv::WriteTransaction transaction);
    /// A debugger's register read or write: routed as the programming
    /// interface routes, without its width check and its own error reports.
    /// Whether a window took the offset (the value is 0 when none did).
    bool debugRead(std::uint32_t offset, bool secure, std::uint32_t& value);
    bool debugWrite(std::uint32_t offset, bool secure, std::uint32_t value);

    FirewallComponent_ns::FirewallComponent& component(std::uint32_t index) { return *components_[index]; }
    FirewallComponent_ns::InterruptState& interrupts() { return interrupts_; }
    FirewallComponent_ns::LockdownControl& lockdownControl() { return lockdownControl_; }
    FirewallComponent_ns::FirewallRegisterBlock& registerBlock() { return block_; }
    FirewallComponent_ns::FirewallComponentConfig const& configuration() const { return config_; }
    Firewall_VOKA& view() { return *view_; }
    FirewallTrace::Sources& traces() { return traces_; }

private:
    using Bank = FirewallComponent_ns::Bank;

    Bank bankOnComponent0(bool secure) const;
    /// Whether a programming-interface access is other than 4 bytes at a
    /// 4-byte aligned offset; such an access is traced and recorded as an
    /// access error on FC 0.
    bool misaligned(std::uint64_t address, std::uint32_t widthLog2, bool write, bool secure);
    /// The window read of `offset`; `took` is false when no window holds it.
    std::uint32_t windowRead(std::uint32_t offset, bool secure, bool& took);
    bool windowWrite(std::uint32_t offset, std::uint32_t data, bool secure, bool& took);
    void onReset(zg::Signal::State state);
    void onLockdown(zg::Signal::State state);
    void buildPath(std::uint32_t index, zg::SimulationContext* context, zg::Params const& params);

    zg::Signal reset_signal_;
    zg::Signal lockdown_;
    zg::Signal irq_signal_;
    zg::Signal irq_signal_tamper_;
    pv::Bus wendra_program_iface_;
    pv::Device device_;
    pv::Bus wendra_component_s_[FirewallComponent_ns::kComponentCount];
    pv::Bus wendra_component_m_[FirewallComponent_ns::kComponentCount];
    std::unique_ptr<FirewallComponent_ns::FirewallComponent> components_[FirewallComponent_ns::kComponentCount];
    FirewallComponent_ns::FirewallComponentConfig config_;
    FirewallComponent_ns::FirewallRegisterBlock block_;
    FirewallComponent_ns::InterruptState interrupts_;
    FirewallComponent_ns::LockdownControl lockdownControl_;
    std::unique_ptr<Firewall_VOKA> view_;
    FirewallTrace::Sources traces_;
};

}  // namespace Firewall_ns

#endif
