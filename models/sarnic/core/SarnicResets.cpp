// The core's two reset levels (0 power-on, 1 soft), the debug control unit
// (128 enable outputs under locks and the lifecycle state's permanent
// disable mask), the sticky lock bits with the fatal-error state, and the
// lock pairs of the access filter register.

#include "Framework/zg/support/ValueParsers.h"
#include "models/sarnic/core/SarnicCore.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

namespace {

/// HOST_AO_LOCK_BITS: the latched bits 0-5 and the DFA lock.
constexpr std::uint32_t kLockBitsStored = 0x1FF;
constexpr std::uint32_t kDfaLock = 0x100;
/// The lifecycle state's bits of LCS_REG.
constexpr std::uint32_t kLcsField = 0x7;

}  // namespace

SarnicCore::Word128 SarnicCore::parseHex128(std::string const& text)
{
    Word128 value = {};
    std::uint32_t position = 0;
    for (auto at = text.rbegin(); at != text.rend() && position < 32; ++at) {
        int const digit = zg::digitValue(*at);
        if (digit >= 16)
            continue;
        value[position / 8] |= static_cast<std::uint32_t>(digit) << (4 * (position % 8));
        ++position;
    }
    return value;
}

void SarnicCore::resetCore(int level)
{
    resetRegisters();
    ns_Sarnic::IRegister* const icvMasks[] = {&AO_AO_ICV_DCU_RESTRICTION_MASK0, &AO_AO_ICV_DCU_RESTRICTION_MASK1,
                                              &AO_AO_ICV_DCU_RESTRICTION_MASK2, &AO_AO_ICV_DCU_RESTRICTION_MASK3};
    if (level == 0) {
        loadOtp();
        fatalError_ = kpicvLock_ = kceicvLock_ = kcpLock_ = kceLock_ = icvRmaLock_ = false;
        dcuLock_ = {};
        SarnicConfiguration const& config = configuration();
        krtl_ = parseHex128(config.KRTL_VAL);
        NVM_LCS_REG.setValue((NVM_LCS_REG.getValue() & ~kLcsField) | lcs_);
        if (lcsOutput)
            lcsOutput(lcs_);
        std::string const* mask = &config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE;
        std::string const* defaults = &config.DEFAULT_DCU_VAL_LCS_SECURE;
        if (lcs_ == kLcsChipManufacture) {
            mask = &config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM;
            defaults = &config.DEFAULT_DCU_VAL_LCS_CM;
        } else if (lcs_ == kLcsDeviceManufacture) {
            mask = &config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM;
            defaults = &config.DEFAULT_DCU_VAL_LCS_DM;
        } else if (lcs_ == kLcsReturnMerchandise) {
            mask = &config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA;
            defaults = &config.DEFAULT_DCU_VAL_LCS_RMA;
        }
        permanentDisableMask_ = parseHex128(*mask);
        applyDefaultDcu(*defaults);
        // Loaded after the default DCU value, whose write may run a soft
        // reset that puts these registers back to their reset values.
        Word128 const restriction = parseHex128(config.ICV_DCU_RESTRICTION_MASK);
        for (std::size_t n = 0; n < restriction.size(); ++n)
            icvMasks[n]->setValue(restriction[n]);
    }
    NVM_LCS_REG.setValue((NVM_LCS_REG.getValue() & ~kLcsField) | lcs_);
    for (std::size_t n = 0; n < dcuEnable_.size(); ++n) {
        dcuRegister(false, n).setValue(dcuEnable_[n]);
        dcuRegister(true, n).setValue(dcuLock_[n]);
    }
    std::uint32_t const filtering = AO_AO_APB_FILTERING.getValue();
    for (IndexEntry const& entry : offsetIndex()) {
        entry.reg->setSecureOnly((filtering & 0x1) != 0);
        entry.reg->setPrivilegedOnly((filtering & 0x4) != 0);
    }
    NVM_NVM_IS_IDLE.setValue(NVM_NVM_IS_IDLE.getValue() | 1);
    NVM_LCS_IS_VALID.setValue(NVM_LCS_IS_VALID.getValue() | 1);
    AO_AO_CC_GPPC.setValue(word39_ & 0xFF);
    kdrIndex_ = kcpIndex_ = kceIndex_ = kpicvIndex_ = kceicvIndex_ = 0;
    bool const latches[] = {fatalError_, kpicvLock_, kceicvLock_, kcpLock_, kceLock_, icvRmaLock_};
    // Bits 6 and 7 read 0 after a reset.
    std::uint32_t lockBits = dfaLock_ ? kDfaLock : 0;
    for (std::size_t k = 0; k < std::size(latches); ++k)
        lockBits |= static_cast<std::uint32_t>(latches[k]) << k;
    AO_HOST_AO_LOCK_BITS.setValue(lockBits);
    ghashFirst_ = true;
    chachaFirst_ = true;
    cmacInProgress_ = false;
    inFifoBytes_ = 0;
    // The key registers are 0 again: no hardware word stands in for them.
    std::memset(hardwareKey_, 0, sizeof hardwareKey_);
    hardwareKeyWords_[0] = hardwareKeyWords_[1] = 0;
    DIN_DIN_MEM_DMA_BUSY.setValue(0);
    DIN_DIN_SRAM_DMA_BUSY.setValue(0);
    otpSize_ = 1u << ((NVM_OTP_ADDR_WIDTH_DEF.getValue() & 0xF) + 2);
    // The request register is clear now: an irq left Set would never drop.
    updateIrq();
}

void SarnicCore::onSystemReset(bool asserted)
{
    dfaLock_ = false;
    if (asserted)
        resetCore(1);
}

void SarnicCore::onPowerOnReset(bool asserted)
{
    dfaLock_ = false;
    if (asserted)
        resetCore(0);
}

ns_Sarnic::IRegister& SarnicCore::dcuRegister(bool lock, std::uint32_t n)
{
    ns_Sarnic::IRegister* const enables[] = {&AO_HOST_DCU_EN0, &AO_HOST_DCU_EN1, &AO_HOST_DCU_EN2, &AO_HOST_DCU_EN3};
    ns_Sarnic::IRegister* const locks[] = {&AO_HOST_DCU_LOCK0, &AO_HOST_DCU_LOCK1, &AO_HOST_DCU_LOCK2,
                                           &AO_HOST_DCU_LOCK3};
    return lock ? *locks[n] : *enables[n];
}

void SarnicCore::applyDefaultDcu(std::string const& text)
{
    Word128 const value = parseHex128(text);
    for (std::uint32_t n = 0; n < value.size(); ++n)
        writeDcuEnable(n, value[n]);
}

void SarnicCore::writeDcuEnable(std::uint32_t n, std::uint32_t value)
{
    ns_Sarnic::IRegister& enable = dcuRegister(false, n);
    std::uint32_t const old = enable.getValue();
    std::uint32_t const lock = dcuRegister(true, n).getValue();
    std::uint32_t const enabled = ((lock & old) | (value & ~lock)) & permanentDisableMask_[n];
    enable.setValue(enabled);
    dcuEnable_[n] = enabled;
    // Outputs follow their bits: each one whose level differs from the one
    // last driven, ascending. After a power-on reset cleared the registers,
    // this also drives Clear what an earlier state had Set.
    std::uint32_t const changed = enabled ^ dcuDriven_[n];
    dcuDriven_[n] = enabled;
    for (std::uint32_t i = 0; i < 32; ++i)
        if ((changed >> i & 1) != 0 && dcuEnableOutput)
            dcuEnableOutput(32 * n + i, (enabled >> i & 1) != 0);
    if ((enabled & ~old) != 0 && lcs_ == kLcsSecure) {
        kpicvLock_ = kceicvLock_ = kcpLock_ = kceLock_ = false;
        krtl_ = parseHex128(configuration().KRTL_VAL);
        resetCore(1);
    }
}

void SarnicCore::writeDcuLock(std::uint32_t n, std::uint32_t value)
{
    ns_Sarnic::IRegister& lock = dcuRegister(true, n);
    lock.setValue(lock.getValue() | value);
    dcuLock_[n] = lock.getValue();
}

void SarnicCore::set_HOST_DCU_EN0(std::uint32_t value)
{
    writeDcuEnable(0, value);
}

void SarnicCore::set_HOST_DCU_EN1(std::uint32_t value)
{
    writeDcuEnable(1, value);
}

void SarnicCore::set_HOST_DCU_EN2(std::uint32_t value)
{
    writeDcuEnable(2, value);
}

void SarnicCore::set_HOST_DCU_EN3(std::uint32_t value)
{
    writeDcuEnable(3, value);
}

void SarnicCore::set_HOST_DCU_LOCK0(std::uint32_t value)
{
    writeDcuLock(0, value);
}

void SarnicCore::set_HOST_DCU_LOCK1(std::uint32_t value)
{
    writeDcuLock(1, value);
}

void SarnicCore::set_HOST_DCU_LOCK2(std::uint32_t value)
{
    writeDcuLock(2, value);
}

void SarnicCore::set_HOST_DCU_LOCK3(std::uint32_t value)
{
    writeDcuLock(3, value);
}

void SarnicCore::set_HOST_AO_LOCK_BITS(std::uint32_t value)
{
    // Bits 0-5 are sticky: once latched, every later write keeps them set.
    bool* const latches[] = {&fatalError_, &kpicvLock_, &kceicvLock_, &kcpLock_, &kceLock_, &icvRmaLock_};
    for (std::size_t k = 0; k < std::size(latches); ++k) {
        if (*latches[k])
            value |= 1u << k;
        else
            *latches[k] = (value >> k & 1) != 0;
    }
    value |= AO_HOST_AO_LOCK_BITS.getValue() & kDfaLock;
    AO_HOST_AO_LOCK_BITS.setValue((AO_HOST_AO_LOCK_BITS.getValue() & ~kLockBitsStored) | (value & kLockBitsStored));
    fatalError_ = (value & 1) != 0;
    if (fatalError_)
        resetCore(1);
    dfaLock_ = (AO_HOST_AO_LOCK_BITS.getValue() & kDfaLock) != 0;
}

void SarnicCore::set_AO_APB_FILTERING(std::uint32_t value)
{
    // Five pairs of (allow bit 2j, lock bit 2j + 1): a locked pair keeps both
    // bits, an unlocked one takes both from the value. The rule works on the
    // whole word; reads see bits 0-9 only.
    std::uint32_t const old = AO_AO_APB_FILTERING.getValue();
    std::uint32_t const locked = (old >> 1) & 0x7FFFFD55;
    std::uint32_t const open = ~locked & 0xFFFFFD55;
    AO_AO_APB_FILTERING.setValue((locked & old) | (value & (open | open << 1)) | (locked << 1));
}

void SarnicCore::set_HOST_RGF_CC_SW_RST(std::uint32_t value)
{
    if ((value & 1) != 0)
        resetCore(1);
}
