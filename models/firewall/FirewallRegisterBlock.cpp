/*
 * Serves the firewall-wide registers by offset. Only the control, status and tamper words are
 * register objects here; interrupt status and masks are passed on to the shared interrupt state,
 * and the identification words are computed from the configuration. Both interrupt accesses and
 * access errors are kept per bank. setUp() must supply the shared objects before the first read or
 * write.
 */
#include "models/firewall/FirewallRegisterBlock.h"

#include "models/firewall/FirewallComponentConfig.h"
#include "models/registers/RegisterMasked.h"

namespace FirewallComponent_ns {

namespace register_block_detail {

constexpr char const kDescription[] = "Register description";

/// The index n of an offset in a block of 32 words from `base`, or 32.
std::uint32_t wordIndex(std::uint32_t offset, std::uint32_t base)
{
    // The lower bound is tested first so that the subtraction below cannot wrap. Offset base + 8
    // gives 2, and base + 0x80 is the first one past the block.
    if (offset < base || offset >= base + 4 * kComponentCount)
        return kComponentCount;
    return (offset - base) / 4;
}

}  // namespace register_block_detail

using namespace register_block_detail;

FirewallRegisterBlock::FirewallRegisterBlock()
{
    using ZimpaNS::ReadOnly;
    using ZimpaNS::ReadWrite;
    using ZimpaNS::RegisterMasked;
    // The pointer is kept because reads and writes of FW_CTRL go straight to this object.
    control_ = registers_.make<RegisterMasked>(FW_CTRL, 0x1u, 0x3u, ReadWrite, "FW_CTRL", kDescription);
    registers_.make<RegisterMasked>(FW_ST, 0u, 0x3u, ReadOnly, "FW_ST", kDescription);
    registers_.make<RegisterMasked>(FW_TMP_TA, 0u, 0x001FFFFCu, ReadOnly, "FW_TMP_TA",
                                    "Firewall Tamper Transaction Address");
    registers_.make<RegisterMasked>(FW_TMP_TP, 0u, 0x00130000u, ReadOnly, "FW_TMP_TP",
                                    "Firewall Tamper Transaction Properties");
    registers_.make<RegisterMasked>(FW_TMP_MID, 0u, 0xFFFFFFFFu, ReadOnly, "FW_TMP_MID", "Firewall Tamper Master ID");
    registers_.make<RegisterMasked>(FW_TMP_CTRL, 0u, 0xC0000001u, ReadWrite, "FW_TMP_CTRL", "Firewall Tamper Control");
}

// Stores the pointers only. The objects stay owned by the caller and must outlive their use here,
// since read() and write() follow the pointers without a null test.
void FirewallRegisterBlock::setUp(FirewallComponentConfig const* config, InterruptState* interrupts,
                                  LockdownControl const* lockdown)
{
    config_ = config;
    interrupts_ = interrupts;
    lockdown_ = lockdown;
}

// Must be kept in step with read(), which answers 0 for an unknown offset and so cannot tell a
// caller that it is unknown.
bool FirewallRegisterBlock::decodes(std::uint32_t offset)
{
    return offset == FW_CTRL || offset == FW_ST || wordIndex(offset, FCn_INT_ST) < kComponentCount ||
           offset == FW_INT_ST || wordIndex(offset, FCn_INT_MSK) < kComponentCount || offset == FW_TMP_TA ||
           offset == FW_TMP_TP || offset == FW_TMP_MID || offset == FW_TMP_CTRL || offset == IIDR || offset == AIDR;
}

std::uint32_t FirewallRegisterBlock::read(std::uint32_t offset, Bank bank) const
{
    if (offset == FW_CTRL)
        return control_->peek();
    if (offset == FW_INT_ST)
        return interrupts_->summary(bank);
    if (offset == IIDR)
        return config_->iidr();
    if (offset == AIDR)
        return config_->aidr();
    std::uint32_t const status = wordIndex(offset, FCn_INT_ST);
    if (status < kComponentCount)
        return interrupts_->status(status, bank);
    std::uint32_t const mask = wordIndex(offset, FCn_INT_MSK);
    if (mask < kComponentCount)
        return interrupts_->mask(mask, bank);
    // FW_ST and the tamper registers read 0, as everything not decoded.
    return 0;
}

// Returns false when the write is refused or the offset takes no writes. Only a refusal by
// lockdown also raises an access error, against component 0.
bool FirewallRegisterBlock::write(std::uint32_t offset, std::uint32_t data, Bank bank)
{
    bool const lockedDown = lockdown_->level >= 2;
    if (offset == FW_CTRL) {
        if (lockedDown) {
            interrupts_->accessError(0, bank);
            return false;
        }
        control_->write(data);
        // Writing bit 0 as 0 also drops the error response state; writing it as 1 leaves that
        // state as it is.
        if ((data & 1) == 0)
            errorResponse_ = false;
        return true;
    }
    std::uint32_t const status = wordIndex(offset, FCn_INT_ST);
    if (status < kComponentCount) {
        // Lockdown is not consulted here, so interrupt status can still be written at level 2 and
        // above, unlike the masks below.
        interrupts_->writeStatus(status, data, bank);
        return true;
    }
    std::uint32_t const mask = wordIndex(offset, FCn_INT_MSK);
    if (mask < kComponentCount) {
        if (lockedDown) {
            interrupts_->accessError(0, bank);
            return false;
        }
        interrupts_->writeMask(mask, data, bank);
        return true;
    }
    // FW_TMP_CTRL is taken and changes nothing: no event records a tamper.
    return offset == FW_TMP_CTRL;
}

void FirewallRegisterBlock::reset()
{
    // The lookup result is used without a test because the constructor creates all four registers.
    // FW_CTRL is not touched by this reset.
    for (std::uint32_t offset : {FW_TMP_TA, FW_TMP_TP, FW_TMP_MID, FW_TMP_CTRL})
        registers_.find(offset)->reg->reset();
}

}  // namespace FirewallComponent_ns
