#ifndef FRAMEWORK_ZG_PARAMETERS_MESSAGES_H
#define FRAMEWORK_ZG_PARAMETERS_MESSAGES_H

// Every text that parameter values, multithreading-domain terms and the
// parameter log print or return, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Checks of parameter texts.
constexpr const char kParamStringTooLong[] = "string value length exceeds maximum";
constexpr const char kParamInvalidBool[] = "invalid boolean value";
constexpr const char kParamInvalidInteger[] = "invalid integer value";
constexpr const char kParamOutOfRange[] = "value is out of range";
constexpr const char kParamUnknownType[] = "unknown parameter type";

// Multithreading-domain term parser. Each message is followed by the echoed text;
// the caret line is indented by the message's length.
constexpr const char kMTExpectedOpenParen[] = "Expected to find '(' : ";
constexpr const char kMTExpectedName[] = "Expected to find name : ";
constexpr const char kMTExpectedCloseParen[] = "Expected ')': ";
constexpr const char kMTExpectedComma[] = "Expected ',': ";
constexpr const char kMTExpectedMoreAfterComma[] = "Expected more after ',': ";
constexpr const char kMTErrorCaret[] = "^--- HERE\n";

// Parameter log. The open failure is followed by the file name and "'", without
// a line end; the rule line frames each instance's heading.
constexpr const char kParamsLogUnableToOpen[] = "ParamsLogger: Unable to open file '";
constexpr const char kParamsLogRule[] = "#******************************************************";

}  // namespace msg
}  // namespace zg

#endif
