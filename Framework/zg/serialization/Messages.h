#ifndef FRAMEWORK_ZG_SERIALIZATION_MESSAGES_H
#define FRAMEWORK_ZG_SERIALIZATION_MESSAGES_H

// Every text that JSON values, the JSON reader and checkpoints print or return,
// in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// JSON values: exception texts. Arguments in order: actual and requested type
// names; the member name; index and element count; the value and the type name.
constexpr char const kJsonWrongType[] = "tried to access value of type %s as %s";
constexpr char const kJsonNoKey[] = "JSON object has no key \"%s\"";
constexpr char const kJsonIndexOutOfRange[] = "JSON array index out of range (index %llu but array size %llu)";
constexpr char const kJsonTooLarge[] = "Value %llu is too large for %s";
constexpr char const kJsonTooSmall[] = "Value %lld is too small for %s";
constexpr char const kJsonInvalidKey[] = "<invalid>";

// JSON reader. Each message is appended as kJsonReaderError: message, line, column.
constexpr char const kJsonReaderError[] = "Error: %s\nat line %u column %u\n";
constexpr char const kJsonInvalidValue[] = "Invalid value";
constexpr char const kJsonNoIntegralPart[] = "Number has no integral part";
constexpr char const kJsonNegativeHex[] = "Negative hexadecimal number";
constexpr char const kJsonInvalidHex[] = "Invalid hex number";
constexpr char const kJsonLeadingZero[] = "Invalid non-zero number with leading zero";
constexpr char const kJsonNoFractionDigits[] = "Number has a decimal point but no fractional digits";
constexpr char const kJsonNoExponentDigits[] = "Number has exponent with no digits";
constexpr char const kJsonBadUnicodeEscape[] = "\\u must be followed by 4 hex digits in the range 0000-00FF";
constexpr char const kJsonUnicodeEscapeRange[] =
    "\\u must be followed by 4 hex digits in the range 0000-00FF. Value out of range";
constexpr char const kJsonInvalidString[] = "Invalid string";
constexpr char const kJsonInvalidPair[] = "Invalid pair";
constexpr char const kJsonExpectingMember[] = "Invalid object, expecting another member after ','";
constexpr char const kJsonTrailingText[] = "Non-whitespace characters found after object";
// Nesting limit of the reader: the limit.
constexpr char const kJsonTooDeep[] = "Nesting deeper than %u levels";

// Checkpoints. A %s after an operation name and "(" takes the name in double
// quotes, or nothing for an unnamed element.
constexpr char const kCpErrorPrefix[] = "Error: %s";
// An exception that is no std::exception.
constexpr char const kCpUnknownError[] = "unknown exception";
constexpr char const kCpFailedToReadStream[] = "Failed to read stream";
constexpr char const kCpErrorParsingJson[] = "Error parsing JSON";
constexpr char const kCpPreconditionsFailed[] = "Checkpointing preconditions do not hold true";
constexpr char const kCpStreamAlreadyOpen[] = "Stream \"%s\" is already open";
// Comparison: path of the value, stored value, current value.
constexpr char const kCpInconsistent[] = "%s is inconsistent: Expected %s, found %s";
constexpr char const kCpFieldNamedInArray[] =
    "field(%s, ...) current container is an array, so cannot have named members";
constexpr char const kCpFieldUnnamedInObject[] = "field(...) current container is an object, so members must be named";
constexpr char const kCpFieldExists[] = "field %s already exists";
constexpr char const kCpStartObjectNamedInArray[] =
    "start_object(%s) current container is an array, so cannot have named members";
constexpr char const kCpStartObjectUnnamedInObject[] =
    "start_object() current container is an object, so members must be named";
constexpr char const kCpStartArrayNamedInArray[] =
    "start_array(%s) current container is an array, so cannot have named members";
constexpr char const kCpStartArrayUnnamedInObject[] =
    "start_array() current container is an object, so members must be named";
constexpr char const kCpMemberExists[] = "member %s already exists";
constexpr char const kCpEndArrayUnnamedInObject[] =
    "end_array() current container is an object, so members must be named";
constexpr char const kCpEndArrayOnObject[] = "end_array(%s) current item is an object not an array";
constexpr char const kCpEndArrayMismatch[] = "end_array(%s) does not match current array";
constexpr char const kCpEndArrayNamedInArray[] =
    "end_array(%s) current container is an array, so cannot have named members";
// Elements left unread: name, number read, element count.
constexpr char const kCpEndArrayUnconsumed[] =
    "end_array(%s) called before all elements were consumed. %lluitems consumed but array has %llu elements";
constexpr char const kCpEndArrayNoStart[] = "end_array(%s) has no matching start_array";
constexpr char const kCpEndObjectUnnamedInObject[] =
    "end_object() current container is an object, so members must be named";
constexpr char const kCpEndObjectOnArray[] = "end_object(%s) current item is an array not an object";
constexpr char const kCpEndObjectMismatch[] = "end_object(%s) does not match current object";
constexpr char const kCpEndObjectNamedInArray[] =
    "end_object(%s) current container is an array, so cannot have named members";
constexpr char const kCpEndObjectNoStart[] = "end_object(%s) has no matching start_object";

}  // namespace msg
}  // namespace zg

#endif
