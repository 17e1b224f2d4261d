#ifndef FRAMEWORK_ZG_SERIALIZATION_MESSAGES_H
#define FRAMEWORK_ZG_SERIALIZATION_MESSAGES_H

// Every text that JSON values, the JSON reader and checkpoints print or return,
// in one place.
// Format strings take printf arguments in the order their comment gives.

namespace zg {
namespace msg {

// JSON values: exception texts. Arguments in order: actual and requested type
// names; the member name; index and element count; the value and the type name.
constexpr const char kJsonWrongType[] = "tried to access value of type %s as %s";
constexpr const char kJsonNoKey[] = "JSON object has no key \"%s\"";
constexpr const char kJsonIndexOutOfRange[] = "JSON array index out of range (index %llu but array size %llu)";
constexpr const char kJsonTooLarge[] = "Value %llu is too large for %s";
constexpr const char kJsonTooSmall[] = "Value %lld is too small for %s";
constexpr const char kJsonInvalidKey[] = "<invalid>";

// JSON reader. Each message is appended as kJsonReaderError: message, line, column.
constexpr const char kJsonReaderError[] = "Error: %s\nat line %u column %u\n";
constexpr const char kJsonInvalidValue[] = "Invalid value";
constexpr const char kJsonNoIntegralPart[] = "Number has no integral part";
constexpr const char kJsonNegativeHex[] = "Negative hexadecimal number";
constexpr const char kJsonInvalidHex[] = "Invalid hex number";
constexpr const char kJsonLeadingZero[] = "Invalid non-zero number with leading zero";
constexpr const char kJsonNoFractionDigits[] = "Number has a decimal point but no fractional digits";
constexpr const char kJsonNoExponentDigits[] = "Number has exponent with no digits";
constexpr const char kJsonBadUnicodeEscape[] = "\\u must be followed by 4 hex digits in the range 0000-00FF";
constexpr const char kJsonUnicodeEscapeRange[] =
    "\\u must be followed by 4 hex digits in the range 0000-00FF. Value out of range";
constexpr const char kJsonInvalidString[] = "Invalid string";
constexpr const char kJsonInvalidPair[] = "Invalid pair";
constexpr const char kJsonExpectingMember[] = "Invalid object, expecting another member after ','";
constexpr const char kJsonTrailingText[] = "Non-whitespace characters found after object";
// Nesting limit of the reader: the limit.
constexpr const char kJsonTooDeep[] = "Nesting deeper than %u levels";

// Checkpoints. A %s after an operation name and "(" takes the name in double
// quotes, or nothing for an unnamed element.
constexpr const char kCpErrorPrefix[] = "Error: %s";
constexpr const char kCpFailedToReadStream[] = "Failed to read stream";
constexpr const char kCpErrorParsingJson[] = "Error parsing JSON";
constexpr const char kCpPreconditionsFailed[] = "Checkpointing preconditions do not hold true";
constexpr const char kCpStreamAlreadyOpen[] = "Stream \"%s\" is already open";
// Comparison: path of the value, stored value, current value.
constexpr const char kCpInconsistent[] = "%s is inconsistent: Expected %s, found %s";
constexpr const char kCpFieldNamedInArray[] =
    "field(%s, ...) current container is an array, so cannot have named members";
constexpr const char kCpFieldUnnamedInObject[] = "field(...) current container is an object, so members must be named";
constexpr const char kCpFieldExists[] = "field %s already exists";
constexpr const char kCpStartObjectNamedInArray[] =
    "start_object(%s) current container is an array, so cannot have named members";
constexpr const char kCpStartObjectUnnamedInObject[] =
    "start_object() current container is an object, so members must be named";
constexpr const char kCpStartArrayNamedInArray[] =
    "start_array(%s) current container is an array, so cannot have named members";
constexpr const char kCpStartArrayUnnamedInObject[] =
    "start_array() current container is an object, so members must be named";
constexpr const char kCpMemberExists[] = "member %s already exists";
constexpr const char kCpEndArrayUnnamedInObject[] =
    "end_array() current container is an object, so members must be named";
constexpr const char kCpEndArrayOnObject[] = "end_array(%s) current item is an object not an array";
constexpr const char kCpEndArrayMismatch[] = "end_array(%s) does not match current array";
constexpr const char kCpEndArrayNamedInArray[] =
    "end_array(%s) current container is an array, so cannot have named members";
// Elements left unread: name, number read, element count.
constexpr const char kCpEndArrayUnconsumed[] =
    "end_array(%s) called before all elements were consumed. %lluitems consumed but array has %llu elements";
constexpr const char kCpEndArrayNoStart[] = "end_array(%s) has no matching start_array";
constexpr const char kCpEndObjectUnnamedInObject[] =
    "end_object() current container is an object, so members must be named";
constexpr const char kCpEndObjectOnArray[] = "end_object(%s) current item is an array not an object";
constexpr const char kCpEndObjectMismatch[] = "end_object(%s) does not match current object";
constexpr const char kCpEndObjectNamedInArray[] =
    "end_object(%s) current container is an array, so cannot have named members";
constexpr const char kCpEndObjectNoStart[] = "end_object(%s) has no matching start_object";

}  // namespace msg
}  // namespace zg

#endif
