#ifndef MODELS_FIREWALL_FIREWALLREGISTERBLOCK_H
#define MODELS_FIREWALL_FIREWALLREGISTERBLOCK_H

#include "models/firewall/InterruptState.h"
#include "models/registers/RegisterBank.h"

#include <cstdint>

namespace FirewallComponent_ns {

struct FirewallComponentConfig;

/// The register block the firewall components share, in window 0 beside FC
/// 0's registers: FW_CTRL, FW_ST, the interrupt status and mask words of every
/// FC, FW_INT_ST, the tamper registers, IIDR and AIDR, and the error-response
/// flag (1 at construction, cleared for good by an FW_CTRL write with bit 0
/// clear). Simulation thread.
class FirewallRegisterBlock
{
public:
    static constexpr std::uint32_t FW_CTRL = 0x000;
    static constexpr std::uint32_t FW_ST = 0x004;
    static constexpr std::uint32_t FW_BPS = 0x008;
    static constexpr std::uint32_t FCn_INT_ST = 0xD00;
    static constexpr std::uint32_t FW_INT_ST = 0xD90;
    static constexpr std::uint32_t FCn_INT_MSK = 0xE00;
    static constexpr std::uint32_t FW_TMP_TA = 0xE90;
    static constexpr std::uint32_t FW_TMP_TP = 0xE98;
    static constexpr std::uint32_t FW_TMP_MID = 0xE9C;
    static constexpr std::uint32_t FW_TMP_CTRL = 0xEA4;
    static constexpr std::uint32_t IIDR = 0xFC8;
    static constexpr std::uint32_t AIDR = 0xFCC;

    FirewallRegisterBlock();

    /// The firewall-level set-up: FC 0's configuration (for IIDR, AIDR and the
    /// bank of FW_INT_ST), the interrupt state and the lockdown control; none
    /// is owned.
    void setUp(FirewallComponentConfig const* config, InterruptState* interrupts, LockdownControl const* lockdown);

    /// Whether the block decodes the offset (of window 0).
    static bool decodes(std::uint32_t offset);
    /// The value at `offset`, 0 for offsets the block does not decode.
    /// `bank` is that of the access on FC 0.
    std::uint32_t read(std::uint32_t offset, Bank bank) const;
    /// Whether the write was taken. Refusals of FW_CTRL and FCn_INT_MSK under
    /// lockdown record an access error on FC 0.
    bool write(std::uint32_t offset, std::uint32_t data, Bank bank);
    /// The tamper registers return to their reset values.
    void reset();

    bool errorResponse() const { return errorResponse_; }

private:
    ZimpaNS::RegisterBank registers_;
    ZimpaNS::RegisterBase* control_ = nullptr;
    FirewallComponentConfig const* config_ = nullptr;
    InterruptState* interrupts_ = nullptr;
    LockdownControl const* lockdown_ = nullptr;
    bool errorResponse_ = true;
};

}  // namespace FirewallComponent_ns

#endif
