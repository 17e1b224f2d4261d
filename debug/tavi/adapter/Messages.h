#ifndef DEBUG_TAVI_ADAPTER_MESSAGES_H
#define DEBUG_TAVI_ADAPTER_MESSAGES_H

// Every text that the VOKA-to-Tavi adapter prints, publishes or returns, in
// one place, one block per part of the library. Format strings take printf
// arguments in the order their comment gives.

namespace tavi {
namespace msg {
namespace adapter {

// --- trace sources ---

// Host pointer of a component's trace interface: interface name and the
// description of its function.
constexpr char const kTraceInterfaceName[] = "ComponentTraceInterface";
constexpr char const kTraceInterfaceDescription[] =
    "Get C++ host-pointer to RUVO::ComponentTraceInterface of this instance.";
// Error text of an event stream's setOptions: prefix, option name, suffix.
constexpr char const kUnknownOptionPrefix[] = "Unknown option '";
constexpr char const kUnknownOptionSuffix[] = "'";

// --- resources ---
constexpr char const kParametersGroup[] = "Parameters";
constexpr char const kParametersGroupDescription[] = "Group containing parameters of this component.";
/// A parameter with this exact description is not published.
constexpr char const kHiddenParameterDescription[] = "null";
constexpr char const kTypeNumericSigned[] = "numericSigned";
constexpr char const kTypeNumericFp[] = "numericFp";
constexpr char const kReadOnly[] = "r";
constexpr char const kWriteOnly[] = "w";

// --- memory ---
constexpr char const kEndiannessLittle[] = "little";
constexpr char const kEndiannessBig[] = "big";
constexpr char const kEndiannessVariable[] = "variable";
constexpr char const kEndiannessNone[] = "none";
constexpr char const kSupportedByteWidths[] = "supportedByteWidths";

}  // namespace adapter
}  // namespace msg
}  // namespace tavi

#endif
