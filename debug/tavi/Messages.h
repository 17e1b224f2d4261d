/*
 * Supplies the wording for the codec, the JSON writer and parser, and the console logger as plain
 * character arrays, without functions or state. Some entries are whole messages, some are
 * fragments to be joined, and some are printf formats whose conversions fix the argument types a
 * caller must pass. As constexpr arrays at namespace scope they have internal linkage, so several
 * source files can include the header without duplicate definitions.
 */
#ifndef DEBUG_TAVI_MESSAGES_H
#define DEBUG_TAVI_MESSAGES_H

// Every text that the Tavi protocol code prints or returns, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace tavi {
namespace msg {

// U64JSON codec: word encoding, values, readers and message records.
constexpr const char kInvalidMsb8[] = "Invalid MSB8 in uint64_t ";  // then kWordFormat
constexpr const char kInvalidMsb4[] = "Invalid MSB4 in uint64_t ";  // then kWordFormat
// %llX needs an unsigned long long, so a uint64_t of another underlying type has to be cast. There
// is no zero padding: the word 31 gives "0x1F.", and the period ends the sentence that the prefix
// began.
constexpr const char kWordFormat[] = "0x%llX.";                      // the word
constexpr const char kMessageTooLarge[] = "U64JSON encoding error: message too large";
// The spaces at the joints belong to the fragments: this one, the type name Null and kToString
// give "Not implicitly converting Null to String."
constexpr const char kNotImplicitlyConverting[] = "Not implicitly converting ";  // then type name and one of:
constexpr const char kToString[] = " to String.";
constexpr const char kToNumberDouble[] = " to NumberDouble.";
constexpr const char kNotMultipleOf8ToU64Array[] = " which is not a multiple of 8 to U64Array.";
constexpr const char kToU64Array[] = " to U64Array.";
constexpr const char kToByteArray[] = " to ByteArray.";
constexpr const char kObjectOrArrayOnly[] =
    "getU64JsonDataForObjectOrArray() may only be called for Object, Array or Message.";
constexpr const char kInvalidType[] = "(invalid type)";
constexpr const char kOutOfData[] = "Out of data.";
constexpr const char kExpectedArray[] = "Expected array.";
// Objects, requests and responses below follow the same split as arrays: wrong kind of value, a
// length that runs past the data, and malformed content.
constexpr const char kArrayLengthExceeds[] = "Array length exceeds data length.";
constexpr const char kMalformattedArray[] = "Malformatted array.";
constexpr const char kExpectedObject[] = "Expected object.";
constexpr const char kObjectLengthExceeds[] = "Object length exceeds data length.";
constexpr const char kMalformattedObject[] = "Malformatted object.";
constexpr const char kMemberNameNotString[] = "Member name is not a string.";
constexpr const char kValueNotString[] = "Value is not a string.";
// Without a refusal, -1 would wrap to 18446744073709551615 as a uint64_t.
constexpr const char kNegativeToU64[] = "Cannot convert negative number to NumberU64.";
// Converting a double outside the target's range is undefined in C++; for uint64_t that starts at
// 18446744073709551616, which is 2 to the power 64.
constexpr const char kDoubleRangeU64[] = "Double out of range when converting to NumberU64.";
constexpr const char kNonNumericToNumber[] = "Cannot convert non-numeric type to Number.";
// Values from 9223372036854775808 up fit uint64_t but not int64_t.
constexpr const char kHighPositiveToS64[] = "Cannot convert high positive number to NumberS64.";
constexpr const char kDoubleRangeS64[] = "Double out of range when converting to NumberS64.";
constexpr const char kNonNumericToS64[] = "Cannot convert non-numeric type or high positive number to NumberS64.";
constexpr const char kNonNumericToDouble[] = "Cannot convert non-numeric type to double.";
constexpr const char kNotBool[] = "Cannot convert value to bool.";
constexpr const char kExpectedByteArray[] = "Expected ByteArray but got ";  // then type name and "."
constexpr const char kUnalignedByteArray[] = "Expecting array of uint64_t and got ByteArray with unaligned size.";
constexpr const char kExpectedU64Array[] = "Expected an array of uint64_t but got ";  // then type name and "."
constexpr const char kNotNull[] = "Got non-Null value when expecting Null.";
constexpr const char kUnknownMember[] = "Unknown object member.";
constexpr const char kExpectedRequest[] = "Expected request.";
constexpr const char kBadJsonRpcVersion[] = "Unrecognised JSON-RPC version";
constexpr const char kRequestLengthExceeds[] = "Request length exceeds data length.";
constexpr const char kMalformattedRequest[] = "Malformatted request.";
constexpr const char kExpectedResponse[] = "Expected response.";
constexpr const char kResponseLengthExceeds[] = "Response length exceeds data length.";
constexpr const char kMalformattedResponse[] = "Malformatted response.";
// The adjacent literals form one string; the space that ends the first keeps "optional" and
// "params" apart.
constexpr const char kReceivedMalformattedRequest[] =
    "Received malformatted request. Expecting optional id (NumberU64), mandatory method (String), optional "
    "params (Object).";
constexpr const char kInvalidMethod[] = "<invalid>";
constexpr const char kResultFromErrorResponse[] = "Tried to read result from an error response";
constexpr const char kErrorDataFromSuccess[] = "Tried to read error data from a non-error response";
constexpr const char kMissingMandatoryArgument[] = "Missing mandatory argument.";
constexpr const char kNoMessage[] = "(no message)";
constexpr const char kNotification[] = "Notification:";
constexpr const char kUnknownErrorCode[] = "(unknown error code)";
constexpr const char kUnknownErrorCodeFormat[] = "(unknown error code 0x%04llx)";          // the code
// The minus sign is in the text, so the argument must already be positive: -32601 is passed as
// 32601 and prints as -0x7f59. The negation has to be done in a type wider than 32 bits if the
// code can be the lowest int32_t, whose magnitude does not fit that type.
constexpr const char kUnknownNegativeErrorCodeFormat[] = "(unknown error code -0x%04llx)";  // its magnitude

// JSON text: U64JSON words to text (writer) and text to words (parser).
constexpr const char kNullText[] = "(null)";
constexpr const char kEncNoJsonData[] = "(encoding error: no JSON data)";
constexpr const char kEncStringTooLong[] = "(encoding error: string too long)";
// The 0x8x here is literal text, not a conversion; x stands for any low hex digit.
constexpr const char kEncU64ArrayTooLong[] = "(encoding error: array/0x8x-encoding too long)";
constexpr const char kEncMissing9x[] = "(encoding error: missing data for 0x9x-encoding)";
constexpr const char kEncArrayTooLong[] = "(encoding error: array/0xax-encoding too long)";
constexpr const char kEncObjectTooLong[] = "(encoding error: object/0xbx-encoding too long)";
constexpr const char kEncMissingU64[] = "(encoding error: missing data for U64)";
constexpr const char kEncMissingS64[] = "(encoding error: missing data for S64)";
constexpr const char kEncMissingDouble[] = "(encoding error: missing data for double)";
constexpr const char kEncMissingByteArray[] = "(encoding error: missing data for ByteArray)";
constexpr const char kEncMissingString[] = "(encoding error: missing data for string)";
constexpr const char kEncUnknownMsb8[] = "(encoding error: unknown MSB8 in uint64_t 0x%llX)";  // the word
constexpr const char kEncUnknownMsb4[] = "(encoding error: unknown MSB4 in uint64_t 0x%llX)";  // the word
constexpr const char kEncMessageTooLong[] = "(encoding error: message too long)";
constexpr const char kEncInvalidVersion[] = "(encoding error: invalid jsonrpc version)";
constexpr const char kEncInvalidMessageType[] = "(encoding error: invalid message type)";
constexpr const char kEncIncorrectMessageSize[] = "(encoding error: incorrect message size)";
constexpr const char kEncInvalidStyle[] = "(encoding error: invalid JSON format)";
constexpr const char kEncNotAllConsumed[] = "(encoding error: not all data consumed)";
constexpr const char kEncNestingTooDeep[] = "(encoding error: nesting too deep)";
// %02x takes an unsigned int, so the top byte must first be shifted down from its word; a byte of
// 5 prints as 0x05. JSON has no comments, so a strict parser rejects text that contains this.
constexpr const char kReservedEncoding[] = "/*Reserved 0x%02x enconding*/";  // the top byte
constexpr const char kMessageDumpHead[] = "TaviMessage: ";
constexpr const char kWordDumpHead[] = "U64JSON: ";
// Parser errors; "%s" is the unread rest of the text.
constexpr const char kJsonTextAfterValue[] = "unexpected text after end of JSON value ('%s')";
constexpr const char kJsonMissingValue[] = "unexpected end of string or missing JSON value";
constexpr const char kJsonExpectedValue[] = "syntax error at '%s', expected JSON value";
constexpr const char kJsonBadFloat[] = "syntax error at '%s' in floating point value";
// A number can be well formed and still land here: 1e999 is valid JSON, but the largest double is
// about 1.8e308.
constexpr const char kJsonFloatRange[] =
    "floating point value out of range at '%s' (must be representable as double)";
constexpr const char kJsonBadInteger[] = "syntax error at '%s' in integer";
// Together the two types cover -9223372036854775808 to 18446744073709551615.
constexpr const char kJsonIntegerRange[] =
    "integer value out of range at '%s' (must be representable as uint64_t or int64_t)";
// The doubled backslash prints as one; a single one before u would start a universal character
// name in C++ source.
constexpr const char kJsonUnicodeEnd[] = "syntax error in string: unexpected end of string in \\u espace";
// %s reads up to a terminating null, so the four characters must be passed as a terminated copy,
// or the rest of the input would be printed too.
constexpr const char kJsonUnicodeSyntax[] = "syntax error in string: syntax error in \\u espace '%s'";  // the 4 chars
// The conversion is %s, not %c: the character after the backslash goes in as a one-character
// string.
constexpr const char kJsonUnknownEscape[] = "syntax error in string: unknown escape sequence '\\%s'";   // the char
constexpr const char kJsonMissingQuote[] =
    "syntax error in string: missing closing quote (unexpected end of string)";
constexpr const char kJsonArraySeparator[] = "syntax error in array: expected , or ] after value at '%s'";
constexpr const char kJsonExpectedMemberName[] = "unexpected char in object at '%s', expected member name";
constexpr const char kJsonExpectedColon[] = "syntax error in object: expected colon after member name at '%s'";
constexpr const char kJsonObjectSeparator[] = "syntax error in object: expected , or } after value at '%s'";
constexpr const char kJsonTooDeep[] = "arrays and objects nested too deeply at '%s'";

// Console logger and message tracing.
constexpr const char kLogError[] = "Error:";
constexpr const char kLogWarning[] = "Warning:";
constexpr const char kLogInfo[] = "Info:";
// The width of 10 counts the point and six decimals, which leaves three digits for the seconds:
// 7.25 prints as "007.250000:". Reducing the time modulo 1000 keeps the column from growing.
constexpr const char kLogAbsoluteTime[] = "%010.6f:";  // seconds within the current 1000 s
// Pads with spaces to six digits, so 42 prints as "    42:"; gaps of 1000000 microseconds (one
// second) or more widen the column.
constexpr const char kLogDeltaTime[] = "%6lld:";       // microseconds since the previous line
// Brings its own newline, unlike the other texts in this table.
constexpr const char kLockCreationFailed[] = "ERROR: exception caugth while creating lock!\n";
constexpr const char kLockErrorCode[] = "error code: ";
constexpr const char kLockErrorMeaning[] = "which means: ";
constexpr const char kNullMessage[] = "(null message)";
constexpr const char kGlobalInstanceName[] = "framework.GlobalInstance";
constexpr const char kInstancePrefix[] = "instance.";
// The three kind tags are all four characters long, as are the two arrows, so the fields after
// them line up.
constexpr const char kSummaryRequest[] = "REQ:";
constexpr const char kSummaryNotification[] = "NOT:";
constexpr const char kSummaryResponse[] = "RES:";
constexpr const char kSummaryTo[] = " -> ";
constexpr const char kSummaryFrom[] = " <- ";
constexpr const char kSummaryResult[] = "result=";
constexpr const char kSummaryErrorCode[] = "error.code=";
// Begins by closing a parenthesis that neither this text nor kSummaryErrorCode opens; whatever is
// printed between them has to open it.
constexpr const char kSummaryErrorMessage[] = "), error.message=";

// (end of message table)
}  // namespace msg
}  // namespace tavi

#endif
