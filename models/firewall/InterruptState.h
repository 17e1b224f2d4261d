#ifndef MODELS_FIREWALL_INTERRUPTSTATE_H
#define MODELS_FIREWALL_INTERRUPTSTATE_H

#include <cstdint>

namespace zg {
class Signal;
}

namespace FirewallComponent_ns {

struct FirewallComponentConfig;

/// The register bank of an access: secure for an effectively secure access.
enum Bank : std::uint32_t
{
    SecureBank = 0,
    NonSecureBank = 1,
};

constexpr std::uint32_t kComponentCount = 32;

/// The firewall's interrupt state: per bank and firewall component (FC) a
/// status word (FCn_INT_ST, bits 1 to 3 used) and a mask word (FCn_INT_MSK, a
/// set bit suppresses its event), and per bank a summary word (FW_INT_ST,
/// bit n while FC n's status is not 0). Events drive `irq_signal` Set every
/// time, also when it is Set already; an access error drives
/// `irq_signal_tamper` Set under a lockdown extension, whatever the mask.
/// Outputs are driven only while connected. Simulation thread.
class InterruptState
{
public:
    /// FC `fc`'s configuration (ME_LVL, PE_LVL, LDE_LVL); not owned.
    void setConfig(std::uint32_t fc, FirewallComponentConfig const* config) { configs_[fc] = config; }
    void attachOutputs(zg::Signal* irq, zg::Signal* tamper);

    /// Bit 3, when FC `fc` has a monitor extension.
    void accessError(std::uint32_t fc, Bank bank);
    /// Bit 2, when FC `fc` has a protection extension.
    void recordOverflow(std::uint32_t fc, Bank bank);
    /// Bit 1, when FC `fc` has a protection extension.
    void regionError(std::uint32_t fc, Bank bank);

    /// Write-one-to-clear of bits 0 to 4; `irq_signal` goes Clear once every
    /// status word of both banks is 0.
    void writeStatus(std::uint32_t fc, std::uint32_t data, Bank bank);
    /// Bits 4:0 with a monitor extension, else 2:0; bits 2:0 only with a
    /// protection extension.
    void writeMask(std::uint32_t fc, std::uint32_t data, Bank bank);

    std::uint32_t status(std::uint32_t fc, Bank bank) const { return status_[bank][fc]; }
    std::uint32_t mask(std::uint32_t fc, Bank bank) const { return mask_[bank][fc]; }
    std::uint32_t summary(Bank bank) const { return summary_[bank]; }

private:
    void raise(std::uint32_t fc, Bank bank, std::uint32_t bit);

    FirewallComponentConfig const* configs_[kComponentCount] = {};
    std::uint32_t status_[2][kComponentCount] = {};
    std::uint32_t mask_[2][kComponentCount] = {};
    std::uint32_t summary_[2] = {};
    zg::Signal* irq_ = nullptr;
    zg::Signal* tamper_ = nullptr;
};

/// The firewall's lockdown level (LD_CTRL) and the last state of its
/// `lockdown` input.
struct LockdownControl
{
    std::uint32_t level = 0;
    bool locked = false;
};

}  // namespace FirewallComponent_ns

#endif
