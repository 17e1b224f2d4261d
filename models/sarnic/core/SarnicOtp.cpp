// The lifecycle state and the OTP as the core sees it: the reads of the
// power-on reset, the OTP window of the register port with its lifecycle
// filter and its emulation of OTP writes, the code port, the key shadow
// registers, and the access filter in front of every register-port access.
//
// OTP layout (byte offsets, little-endian words): 0x00 Kdr (8 words), 0x20
// Kpicv, 0x30 Kceicv (4 each), 0x40 manufacturer flags, 0x44-0x63 read at
// power-on only, 0x64 Kcp, 0x74 Kce (4 each), 0x84 OEM flags, 0x88-0x9B
// bit-setting words, 0x9C the general-purpose word, 0xA0-0xAF read at
// power-on only, 0xB0 on the user area, which the code port shows.

#include "models/sarnic/core/SarnicCore.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr std::uint32_t kUserArea = 0xB0;
constexpr std::uint32_t kManufacturerFlags = 0x40;
constexpr std::uint32_t kOemFlags = 0x84;
constexpr std::uint32_t kGeneralPurposeWord = 0x9C;
constexpr std::uint32_t kCodePortLast = 0x1F5B;

/// The OTP write modes of OTP_READ_MODIFY_WRITE: 0 plain, 2 OR, others XOR.
constexpr std::uint32_t kPlainWrite = 0;
constexpr std::uint32_t kOrWrite = 2;

/// A set of lifecycle states, one bit per state value.
constexpr std::uint32_t states(std::initializer_list<std::uint32_t> list)
{
    std::uint32_t set = 0;
    for (std::uint32_t state : list)
        set |= 1u << state;
    return set;
}
constexpr std::uint32_t kAllStates = 0xFF;

bool inStates(std::uint32_t set, std::uint32_t lcs)
{
    return lcs < 32 && (set >> lcs & 1) != 0;
}

/// Which lifecycle states may read and write the OTP words below the user
/// area.
struct WordRights
{
    std::uint32_t firstWord;
    std::uint32_t lastWord;
    std::uint32_t read;
    std::uint32_t write;
};

constexpr WordRights kWordRights[] = {
    {0, 15, states({0}), states({0, 7})}, {16, 16, kAllStates, states({0, 7})},
    {17, 24, kAllStates, states({0, 1})}, {25, 32, states({0, 1}), states({1, 7})},
    {33, 38, kAllStates, kAllStates},     {39, 39, kAllStates, states({0})},
    {40, 43, kAllStates, states({0, 1})},
};

// The fields of the flag words the lifecycle state hides from reads and
// guards against writes.
constexpr std::uint32_t kManufacturerHiddenUnlessCm = 0x007F7FFF;
constexpr std::uint32_t kOemHiddenAfterDm = 0x007F7F00;
constexpr std::uint32_t kOemDmRmaFields = 0x00FFFFFF;
constexpr std::uint32_t kOemAlwaysFields = 0x3F000000;
constexpr std::uint32_t kOemTopFields = 0xC0000000;

std::uint32_t loadWord(std::uint8_t const* bytes)
{
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void storeWord(std::uint8_t* bytes, std::uint32_t word)
{
    std::memcpy(bytes, &word, sizeof word);
}

}  // namespace

bool SarnicCore::filterRefuses(bool secure, bool privileged) const
{
    std::uint32_t const filtering = AO_AO_APB_FILTERING.getValue();
    return ((filtering & 0x1) != 0 && !secure) || ((filtering & 0x4) != 0 && !privileged);
}

bool SarnicCore::otpAccessAllowed(std::uint32_t offset, bool read, bool bypass) const
{
    if (bypass)
        return true;
    if (offset >= kUserArea)
        return read || configuration().USER_OTP_FILTERING_DISABLE || lcs_ == kLcsChipManufacture;
    std::uint32_t const word = offset / 4;
    for (WordRights const& rights : kWordRights)
        if (word >= rights.firstWord && word <= rights.lastWord)
            return inStates(read ? rights.read : rights.write, lcs_);
    return false;
}

bool SarnicCore::otpAccess(bool read, std::uint32_t offset, std::uint8_t* data, std::uint32_t length,
                           std::uint32_t mode)
{
    if (!nvmAccess)
        return false;
    if (read || mode == kPlainWrite)
        return nvmAccess(read, offset, data, length);
    // OTP bits can only be set (OR) or, in the other mode, are toggled (XOR):
    // each piece is read, combined and written back.
    for (std::uint32_t done = 0; done < length;) {
        std::uint32_t const left = length - done;
        std::uint32_t const piece = left >= 4 ? 4 : left >= 2 ? 2 : 1;
        std::uint8_t old[4] = {};
        if (!nvmAccess(true, offset + done, old, piece))
            return false;
        for (std::uint32_t i = 0; i < piece; ++i)
            old[i] = mode == kOrWrite ? old[i] | data[done + i] : old[i] ^ data[done + i];
        if (!nvmAccess(false, offset + done, old, piece))
            return false;
        done += piece;
    }
    return true;
}

void SarnicCore::loadOtp()
{
    // A failed read leaves its destination as it was.
    std::uint8_t bytes[32];
    auto const read = [&](std::uint32_t offset, std::uint32_t length, void* destination) {
        if (nvmAccess && nvmAccess(true, offset, bytes, length) && destination != nullptr)
            std::memcpy(destination, bytes, length);
    };
    read(kManufacturerFlags, 4, &manufacturerFlags_);
    read(kOemFlags, 4, &oemFlags_);
    // Both bits 31:30 of the OEM word mark RMA (which an all-zero OTP is
    // not); an empty manufacturer word CM.
    if ((oemFlags_ & 0xC0000000) == 0xC0000000)
        lcs_ = kLcsReturnMerchandise;
    else if (manufacturerFlags_ == 0)
        lcs_ = kLcsChipManufacture;
    else
        lcs_ = (oemFlags_ & 0xFF) != 0 ? kLcsSecure : kLcsDeviceManufacture;
    bool const keysStored = lcs_ == kLcsSecure || lcs_ == kLcsDeviceManufacture;
    if (keysStored) {
        read(0x00, 32, keys_.kdr);
        read(0x20, 16, keys_.kpicv);
        read(0x30, 16, keys_.kceicv);
    }
    read(0x44, 32, nullptr);
    if (keysStored) {
        read(0x64, 16, keys_.kcp);
        read(0x74, 16, keys_.kce);
    }
    read(0x88, 8, nullptr);
    read(0x90, 8, nullptr);
    read(kGeneralPurposeWord, 4, &word39_);
    read(0xA0, 16, nullptr);
}

bool SarnicCore::onBusRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                           bool debug)
{
    if (!debug && filterRefuses(secure, privileged))
        return false;
    if (address < kRegisterSpaceEnd)
        return true;
    std::uint64_t const offset = address - kRegisterSpaceEnd;
    // A debugger reads past the lifecycle's read rights, but not in the
    // Secure state, whose keys no one may read.
    bool const bypass = debug && lcs_ != kLcsSecure;
    if (offset < kUserArea && !otpAccessAllowed(static_cast<std::uint32_t>(offset), true, bypass)) {
        std::memset(data, 0xFF, size);
        return true;
    }
    // Only an access wholly inside the window reaches the OTP.
    if (offset + size > otpSize_)
        return true;
    if (!otpAccess(true, static_cast<std::uint32_t>(offset), data, size, kPlainWrite))
        return false;
    if (size == 4 && offset == kManufacturerFlags)
        storeWord(data, manufacturerFlags_ & (lcs_ == kLcsChipManufacture ? ~0u : ~kManufacturerHiddenUnlessCm));
    if (size == 4 && offset == kOemFlags)
        storeWord(data, oemFlags_ & (lcs_ <= kLcsDeviceManufacture ? ~0u : ~kOemHiddenAfterDm));
    return true;
}

bool SarnicCore::onBusWrite(std::uint64_t address, std::uint8_t const* data, std::uint32_t size, bool secure,
                            bool privileged, bool debug)
{
    if (!debug && filterRefuses(secure, privileged))
        return false;
    if (address < kRegisterSpaceEnd)
        return true;
    std::uint64_t const wide = address - kRegisterSpaceEnd;
    // Denied writes and writes not wholly inside the window are dropped.
    if (wide + size > otpSize_ || !otpAccessAllowed(static_cast<std::uint32_t>(wide), false, debug))
        return true;
    auto const offset = static_cast<std::uint32_t>(wide);
    auto* const bytes = const_cast<std::uint8_t*>(data);
    std::uint32_t const mode = configuration().OTP_READ_MODIFY_WRITE;
    if (offset >= kUserArea)
        return otpAccess(false, offset, bytes, size, mode);
    std::uint8_t word[4] = {};
    if (size == 4)
        std::memcpy(word, data, sizeof word);
    std::uint32_t const value = loadWord(word);
    if (size == 4 && offset == kGeneralPurposeWord) {
        word39_ = value == 0xAA ? 0xFF : value;
        storeWord(word, word39_);
        otpAccess(false, offset, word, 4, mode);
        AO_AO_CC_GPPC.setValue(word39_ & 0xFF);
    } else if (size == 4 && offset == kOemFlags) {
        std::uint32_t taken = kOemAlwaysFields;
        if (lcs_ == kLcsDeviceManufacture || lcs_ == kLcsReturnMerchandise)
            taken |= kOemDmRmaFields;
        if (lcs_ == kLcsChipManufacture || lcs_ == kLcsDeviceManufacture || lcs_ == kLcsSecure)
            taken |= kOemTopFields;
        oemFlags_ = (oemFlags_ & ~taken) | (value & taken);
        storeWord(word, oemFlags_);
        otpAccess(false, offset, word, 4, mode);
    } else if (size == 4 && offset == kManufacturerFlags) {
        if (lcs_ == kLcsChipManufacture || lcs_ == kLcsReturnMerchandise)
            manufacturerFlags_ = value;
        storeWord(word, manufacturerFlags_);
        otpAccess(false, offset, word, 4, mode);
    } else if (size == 4 && offset >= 0x88 && offset <= 0x98) {
        otpAccess(false, offset, word, 4, kOrWrite);
    } else {
        otpAccess(false, offset, bytes, size, mode);
    }
    return true;
}

bool SarnicCore::onCodeRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                            bool)
{
    std::uint32_t const filtering = AO_AO_APB_FILTERING.getValue();
    if (((filtering & 0x10) != 0 && !secure) || ((filtering & 0x40) != 0 && !privileged) || address > kCodePortLast)
        return false;
    return otpAccess(true, static_cast<std::uint32_t>(address) + kUserArea, data, size, kPlainWrite);
}

void SarnicCore::shadowWrite(std::uint32_t* key, std::uint32_t otpOffset, std::uint32_t words, std::uint32_t& index,
                             bool allowed, std::uint32_t value)
{
    if (!allowed)
        return;
    key[index] = value;
    std::uint8_t bytes[4];
    storeWord(bytes, value);
    otpAccess(false, otpOffset + 4 * index, bytes, 4, configuration().OTP_READ_MODIFY_WRITE);
    index = (index + 1) % words;
}

void SarnicCore::set_HOST_SHADOW_KDR_REG(std::uint32_t value)
{
    shadowWrite(keys_.kdr, 0x00, 8, kdrIndex_,
                inStates(states({kLcsChipManufacture, kLcsDeviceManufacture, kLcsReturnMerchandise}), lcs_), value);
}

void SarnicCore::set_HOST_SHADOW_KCP_REG(std::uint32_t value)
{
    shadowWrite(keys_.kcp, 0x64, 4, kcpIndex_, lcs_ <= kLcsDeviceManufacture, value);
}

void SarnicCore::set_HOST_SHADOW_KCE_REG(std::uint32_t value)
{
    shadowWrite(keys_.kce, 0x74, 4, kceIndex_, lcs_ <= kLcsDeviceManufacture, value);
}

void SarnicCore::set_HOST_SHADOW_KPICV_REG(std::uint32_t value)
{
    shadowWrite(keys_.kpicv, 0x20, 4, kpicvIndex_, lcs_ <= kLcsDeviceManufacture, value);
}

void SarnicCore::set_HOST_SHADOW_KCEICV_REG(std::uint32_t value)
{
    shadowWrite(keys_.kceicv, 0x30, 4, kceicvIndex_, lcs_ <= kLcsDeviceManufacture, value);
}

std::uint32_t SarnicCore::get_AIB_FUSE_PROG_COMPLETED()
{
    NVM_AIB_FUSE_PROG_COMPLETED.setValue(1);
    return 1;
}

std::uint32_t SarnicCore::get_NVM_DEBUG_STATUS()
{
    return 14;
}
