#ifndef FRAMEWORK_ZG_PARAMETERS_PARAMETERVALUE_H
#define FRAMEWORK_ZG_PARAMETERS_PARAMETERVALUE_H

// Conversions between parameter texts and the VOKA parameter records, with the
// checks a debugger's or host's input must pass.

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <string>

namespace vexal {
class VOKA;
}

namespace zg {

/// Whether `text` is acceptable for the parameter `info` describes. On false,
/// `error` holds the code (9 malformed, 8 out of range, 11 unknown type), the
/// parameter's id, the message and VOKAFACT_SEVERITY_WARNING. An integer must
/// read whole as unsigned 64-bit (zg::parseWholeUnsigned64): a text without
/// digits or beyond 2^64 - 1 is malformed, never a wrapped or zero value.
bool checkParameterValue(vexal::VOKAParameterInfo_t const& info, std::string const& text,
                         vexal::VOKAFactoryErrorMessage_t& error);

/// Fills the value of `record`, whose dataType is set, from `text`:
/// VOKA_STATUS_IllegalArgument for a text that does not fit the type (the same
/// texts checkParameterValue calls malformed).
vexal::VOKAReturn_t parseParameterValue(vexal::VOKAParameterValue_t& record, std::string const& text);

/// Writes the value of `record` as text ("true"/"false", signed decimal or the
/// string); VOKA_STATUS_IllegalArgument for an unknown dataType.
vexal::VOKAReturn_t formatParameterValue(vexal::VOKAParameterValue_t const& record, std::string& text);

/// Whether `value` lies in [minimum, maximum]; the bounds are compared signed
/// when maximum >= minimum as signed numbers, unsigned otherwise. The extreme
/// bounds (maximum INT64_MAX, minimum INT64_MIN, or 0 and all ones) accept all.
bool isValueInRange(uint64_t value, uint64_t minimum, uint64_t maximum);

/// The target's current error text, whole. A target's text is gone once it has
/// been queried, so the first query already offers a large buffer and a text
/// delivered in part is kept if the target has nothing left for a second query.
/// VOKA_STATUS_InsufficientResources when memory runs out; any other failure of
/// the target is returned as it is.
vexal::VOKAReturn_t getTargetErrorText(vexal::VOKA* target, std::string& text);

}  // namespace zg

#endif
