#ifndef FRAMEWORK_ZG_PARAMETERS_MESSAGES_H
#define FRAMEWORK_ZG_PARAMETERS_MESSAGES_H

// Every text that parameter values, multithreading-domain terms and the
// parameter log print or return, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// Checks of parameter texts.
constexpr char const kParamStringTooLong[] = "string value length exceeds maximum";
constexpr char const kParamInvalidBool[] = "invalid boolean value";
constexpr char const kParamInvalidInteger[] = "invalid integer value";
constexpr char const kParamOutOfRange[] = "value is out of range";
constexpr char const kParamUnknownType[] = "unknown parameter type";

// Multithreading-domain term parser. Each message is followed by the echoed text;
// the caret line is indented by the message's length.
constexpr char const kMTExpectedOpenParen[] = "Expected to find '(' : ";
constexpr char const kMTExpectedName[] = "Expected to find name : ";
constexpr char const kMTExpectedCloseParen[] = "Expected ')': ";
constexpr char const kMTExpectedComma[] = "Expected ',': ";
constexpr char const kMTExpectedMoreAfterComma[] = "Expected more after ',': ";
constexpr char const kMTErrorCaret[] = "^--- HERE\n";

// Parameter log. The open failure is followed by the file name and "'", without
// a line end; the rule line frames each instance's heading.
constexpr char const kParamsLogUnableToOpen[] = "ParamsLogger: Unable to open file '";
constexpr char const kParamsLogRule[] = "#******************************************************";

}  // namespace msg
}  // namespace zg

#endif
