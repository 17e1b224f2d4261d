#include "models/sarnic/core/Sarnic_core.h"

#include <algorithm>
#include <utility>

namespace sarnic_core_detail {

using ns_Sarnic::RegisterAccess;

/// The base read: the stored bits of the fields, or 0 for a write-only
/// register.
template <RegisterAccess Access, class R>
inline std::uint32_t readMasked(R const& reg)
{
    constexpr std::uint32_t kMask = ns_Sarnic::readMaskOf(Access, R::definedMask());
    return reg.raw() & kMask;
}

/// The base write: the bits of the fields from `value`, every other stored
/// bit kept; nothing for a read-only register.
template <RegisterAccess Access, class R>
inline void writeMasked(R& reg, std::uint32_t value)
{
    constexpr std::uint32_t kMask = ns_Sarnic::writeMaskOf(Access, R::definedMask());
    if constexpr (kMask != 0)
        reg.setRaw((value & kMask) | (reg.raw() & ~kMask));
}

}  // namespace sarnic_core_detail

// Every register with its name, description and reset value; the filter flags
// start false.
#define SARNIC_REGISTER_WITHOUT_FIELDS(at, GROUP, REG, reset, access, description)                                     \
    GROUP##_##REG(#GROUP "_" #REG, description, reset, false, false),
#define SARNIC_REGISTER(at, GROUP, REG, reset, access, description, ...)                                               \
    SARNIC_REGISTER_WITHOUT_FIELDS(at, GROUP, REG, reset, access, description)
Sarnic_core::Sarnic_core()
    :
#include "models/sarnic/core/SarnicRegisters.def"
      index_()
#undef SARNIC_REGISTER
#undef SARNIC_REGISTER_WITHOUT_FIELDS
{
    index_.reserve(kRegisterCount);
#define SARNIC_REGISTER(at, GROUP, REG, ...) addRegisterAtOffset(at, GROUP##_##REG);
#define SARNIC_REGISTER_WITHOUT_FIELDS SARNIC_REGISTER
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
#undef SARNIC_REGISTER_WITHOUT_FIELDS
    // The base pass, even under a derived core: its additions to the reset
    // read configuration that is not handed over yet.
    Sarnic_core::resetRegisters();
}

Sarnic_core::~Sarnic_core() = default;

bool Sarnic_core::addRegisterAtOffset(std::uint32_t offset, ns_Sarnic::IRegister& reg)
{
    auto const at =
        std::lower_bound(index_.begin(), index_.end(), offset,
                         [](IndexEntry const& entry, std::uint32_t wanted) { return entry.offset < wanted; });
    if (at != index_.end() && at->offset == offset)
        return false;
    index_.insert(at, IndexEntry{offset, &reg});
    return true;
}

ns_Sarnic::IRegister* Sarnic_core::findRegister(std::uint64_t offset) const
{
    if (offset >= kRegisterSpaceEnd)
        return nullptr;
    auto const at =
        std::lower_bound(index_.begin(), index_.end(), offset,
                         [](IndexEntry const& entry, std::uint64_t wanted) { return entry.offset < wanted; });
    return at != index_.end() && at->offset == offset ? at->reg : nullptr;
}

// The dispatch is a switch on the offset that ends in one accessor call.
#define SARNIC_REGISTER_WITHOUT_FIELDS SARNIC_REGISTER

std::uint32_t Sarnic_core::readRegister(std::uint32_t offset)
{
    switch (offset) {
#define SARNIC_REGISTER(at, GROUP, REG, ...)                                                                           \
    case at:                                                                                                           \
        return get_##REG();
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
    default:
        return 0;
    }
}

void Sarnic_core::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    switch (offset) {
#define SARNIC_REGISTER(at, GROUP, REG, ...)                                                                           \
    case at:                                                                                                           \
        set_##REG(value);                                                                                              \
        break;
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
    default:
        return;
    }
    registerWritten(offset);
}

std::uint32_t Sarnic_core::peekRegister(std::uint32_t offset)
{
    switch (offset) {
#define SARNIC_REGISTER(at, GROUP, REG, ...)                                                                           \
    case at:                                                                                                           \
        return Sarnic_core::get_##REG();
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
    default:
        return 0;
    }
}

void Sarnic_core::resetRegisters()
{
#define SARNIC_REGISTER(at, GROUP, REG, ...) GROUP##_##REG.reset();
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
}

#undef SARNIC_REGISTER_WITHOUT_FIELDS

// The base accessors.
#define SARNIC_REGISTER(at, GROUP, REG, reset, access, ...)                                                            \
    std::uint32_t Sarnic_core::get_##REG()                                                                             \
    {                                                                                                                  \
        return sarnic_core_detail::readMasked<ns_Sarnic::RegisterAccess::access>(GROUP##_##REG);                       \
    }                                                                                                                  \
    void Sarnic_core::set_##REG(std::uint32_t value)                                                                   \
    {                                                                                                                  \
        sarnic_core_detail::writeMasked<ns_Sarnic::RegisterAccess::access>(GROUP##_##REG, value);                      \
    }
#define SARNIC_REGISTER_WITHOUT_FIELDS SARNIC_REGISTER
#include "models/sarnic/core/SarnicRegisters.def"
#undef SARNIC_REGISTER
#undef SARNIC_REGISTER_WITHOUT_FIELDS

bool Sarnic_core::onBusRead(std::uint64_t, std::uint8_t*, std::uint32_t, bool, bool, bool)
{
    return true;
}

bool Sarnic_core::onBusWrite(std::uint64_t, std::uint8_t const*, std::uint32_t, bool, bool, bool)
{
    return true;
}

bool Sarnic_core::onCodeRead(std::uint64_t, std::uint8_t*, std::uint32_t, bool, bool, bool)
{
    return true;
}

bool Sarnic_core::onCodeWrite(std::uint64_t, std::uint8_t const*, std::uint32_t, bool, bool, bool)
{
    return true;
}

void Sarnic_core::onSystemReset(bool) {}

void Sarnic_core::onPowerOnReset(bool) {}

void Sarnic_core::resetCore(int)
{
    resetRegisters();
}

void Sarnic_core::configure_DEFAULT_DCU_VAL_LCS_CM(std::string value)
{
    config_.DEFAULT_DCU_VAL_LCS_CM = std::move(value);
}

void Sarnic_core::configure_DEFAULT_DCU_VAL_LCS_DM(std::string value)
{
    config_.DEFAULT_DCU_VAL_LCS_DM = std::move(value);
}

void Sarnic_core::configure_DEFAULT_DCU_VAL_LCS_RMA(std::string value)
{
    config_.DEFAULT_DCU_VAL_LCS_RMA = std::move(value);
}

void Sarnic_core::configure_DEFAULT_DCU_VAL_LCS_SECURE(std::string value)
{
    config_.DEFAULT_DCU_VAL_LCS_SECURE = std::move(value);
}

void Sarnic_core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM(std::string value)
{
    config_.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM = std::move(value);
}

void Sarnic_core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM(std::string value)
{
    config_.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM = std::move(value);
}

void Sarnic_core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA(std::string value)
{
    config_.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA = std::move(value);
}

void Sarnic_core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE(std::string value)
{
    config_.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE = std::move(value);
}

void Sarnic_core::configure_DCU_BITS_IN_SDE_SYNC(std::string value)
{
    config_.DCU_BITS_IN_SDE_SYNC = std::move(value);
}

void Sarnic_core::configure_KRTL_VAL(std::string value)
{
    config_.KRTL_VAL = std::move(value);
}

void Sarnic_core::configure_ICV_DCU_RESTRICTION_MASK(std::string value)
{
    config_.ICV_DCU_RESTRICTION_MASK = std::move(value);
}

void Sarnic_core::configure_DISABLE_DEVICE(bool value)
{
    config_.DISABLE_DEVICE = value;
}

void Sarnic_core::configure_RNG_SEED(std::uint32_t value)
{
    config_.RNG_SEED = value;
    seedRandom();
}

void Sarnic_core::configure_OTP_READ_MODIFY_WRITE(std::uint32_t value)
{
    config_.OTP_READ_MODIFY_WRITE = value;
}

void Sarnic_core::configure_REMOVE_GHASH_ENGINE(bool value)
{
    config_.REMOVE_GHASH_ENGINE = value;
}

void Sarnic_core::configure_USER_OTP_FILTERING_DISABLE(bool value)
{
    config_.USER_OTP_FILTERING_DISABLE = value;
}

void Sarnic_core::configure_OTP_ADDR_WIDTH_DEF(std::uint32_t value)
{
    config_.OTP_ADDR_WIDTH_DEF = value;
}
