/*
 * Defines the one parameter table that ties each name, default and range to the core setter
 * receiving the value. Three constexpr helpers build the rows, one per kind, and each fills the
 * setter pointer of its own kind and leaves the other two null. Code that walks the table must
 * therefore look at kind before it calls through a setter.
 */
#include "models/sarnic/SarnicParameters.h"

#include "models/sarnic/Messages.h"
#include "models/sarnic/core/Sarnic_core.h"

namespace ns_Sarnic {

namespace sarnic_parameters_detail {

namespace text = msg;
using Core = Sarnic_core;

// Only the pointers are stored, so the strings must live as long as the table. The numeric fields
// are fillers for this kind.
constexpr ParameterRow textRow(char const* name, char const* defaultText, char const* description,
                               void (Core::*setter)(std::string))
{
    return ParameterRow{name, ParameterRow::Text, defaultText, 0, 0, 0, description, setter, nullptr, nullptr};
}

// Takes no default: every flag row stores 0, which the factory turns into false. A flag that
// starts true would need another argument here.
constexpr ParameterRow flagRow(char const* name, char const* description, void (Core::*setter)(bool))
{
    return ParameterRow{name, ParameterRow::Flag, nullptr, 0, 0, 1, description, nullptr, setter, nullptr};
}

// The order is default, minimum, maximum, and all three share one type, so a mix-up still
// compiles. The setter takes std::uint32_t, so a range has to stay within 0 to 0xFFFFFFFF to
// arrive unchanged.
constexpr ParameterRow numberRow(char const* name, std::int64_t defaultValue, std::int64_t minimum,
                                 std::int64_t maximum, char const* description, void (Core::*setter)(std::uint32_t))
{
    return ParameterRow{name,    ParameterRow::Number, nullptr, defaultValue, minimum,
                        maximum, description,          nullptr, nullptr,      setter};
}

}  // namespace sarnic_parameters_detail

using namespace sarnic_parameters_detail;

// Name, description and setter are paired by hand; setters of one kind share a signature, so the
// compiler does not notice two swapped ones. Moving a row changes the order in which the core is
// configured.
ParameterRow const kParameterRows[] = {
    textRow(text::kParamDefaultDcuCm, text::kAllOnes128, text::kDescriptionDefaultDcuCm,
            &Core::configure_DEFAULT_DCU_VAL_LCS_CM),
    textRow(text::kParamDefaultDcuDm, text::kAllOnes128, text::kDescriptionDefaultDcuDm,
            &Core::configure_DEFAULT_DCU_VAL_LCS_DM),
    textRow(text::kParamDefaultDcuRma, text::kAllOnes128, text::kDescriptionDefaultDcuRma,
            &Core::configure_DEFAULT_DCU_VAL_LCS_RMA),
    textRow(text::kParamDefaultDcuSecure, text::kDefaultDcuSecure, text::kDescriptionDefaultDcuSecure,
            &Core::configure_DEFAULT_DCU_VAL_LCS_SECURE),
    textRow(text::kParamDisableMaskCm, text::kAllOnes128, text::kDescriptionDisableMaskCm,
            &Core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM),
    textRow(text::kParamDisableMaskDm, text::kAllOnes128, text::kDescriptionDisableMaskDm,
            &Core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM),
    textRow(text::kParamDisableMaskRma, text::kAllOnes128, text::kDescriptionDisableMaskRma,
            &Core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA),
    textRow(text::kParamDisableMaskSecure, text::kAllOnes128, text::kDescriptionDisableMaskSecure,
            &Core::configure_DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE),
    textRow(text::kParamDcuBitsInSdeSync, text::kDefaultDcuBitsInSdeSync, text::kDescriptionDcuBitsInSdeSync,
            &Core::configure_DCU_BITS_IN_SDE_SYNC),
    flagRow(text::kParamDisableDevice, text::kDescriptionDisableDevice, &Core::configure_DISABLE_DEVICE),
    numberRow(text::kParamRngSeed, 0, 0, 0xFFFFFFFF, text::kDescriptionRngSeed, &Core::configure_RNG_SEED),
    numberRow(text::kParamOtpReadModifyWrite, 0, 0, 0xFFFFFFFF, text::kDescriptionOtpReadModifyWrite,
              &Core::configure_OTP_READ_MODIFY_WRITE),
    textRow(text::kParamKrtlVal, text::kDefaultKrtlVal, text::kDescriptionKrtlVal, &Core::configure_KRTL_VAL),
    textRow(text::kParamIcvDcuRestrictionMask, text::kDefaultIcvDcuRestrictionMask,
            text::kDescriptionIcvDcuRestrictionMask, &Core::configure_ICV_DCU_RESTRICTION_MASK),
    flagRow(text::kParamRemoveGhashEngine, text::kDescriptionRemoveGhashEngine, &Core::configure_REMOVE_GHASH_ENGINE),
    flagRow(text::kParamUserOtpFilteringDisable, text::kDescriptionUserOtpFilteringDisable,
            &Core::configure_USER_OTP_FILTERING_DISABLE),
    numberRow(text::kParamOtpAddrWidthDef, 6, 6, 11, text::kDescriptionOtpAddrWidthDef,
              &Core::configure_OTP_ADDR_WIDTH_DEF),
};

// Follows the table by itself: 11 text, 3 flag and 3 number rows give 17. It has to be computed
// here, because the header declares the array without a size and sizeof fails on it there.
std::size_t const kParameterCount = sizeof kParameterRows / sizeof kParameterRows[0];

}  // namespace ns_Sarnic
