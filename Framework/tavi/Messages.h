/*
 * Holds the fixed texts of the protocol code as character arrays in three forms: complete
 * messages, printf formats, and fragments that the calling code joins with names or numbers. The
 * JSON text writer appends the encoding error texts to its output, and the error code functions
 * use the unknown-code texts. As constexpr arrays at namespace scope they have internal linkage,
 * so each source file that includes them has its own copies. Compare them by address only within
 * one source file. A changed conversion in a format needs a matching change in the arguments
 * passed to it.
 */
#ifndef FRAMEWORK_TAVI_MESSAGES_H
#define FRAMEWORK_TAVI_MESSAGES_H

// Every text that the Tavi protocol code prints or returns, in one place.
// Format strings take printf arguments in the order their comment gives.

namespace tavi {
namespace msg {

// U64JSON codec: word encoding, values, readers and message records.
constexpr char const kInvalidMsb8[] = "Invalid MSB8 in uint64_t ";  // then kWordFormat
constexpr char const kInvalidMsb4[] = "Invalid MSB4 in uint64_t ";  // then kWordFormat
// %llX takes an unsigned long long, so a uint64_t argument should be cast, as it is unsigned long
// on some platforms. The full stop belongs to the format and ends the sentence begun by the
// prefix.
constexpr char const kWordFormat[] = "0x%llX.";                     // the word
constexpr char const kMessageTooLarge[] = "U64JSON encoding error: message too large";
// A key built from a name longer than it can hold is written nowhere.
constexpr char const kKeyNameTooLong[] = "U64JSON encoding error: member name too long for a key";
// The spaces around the type name belong to the fragments, so the name is inserted bare, and the
// ending supplies the full stop.
constexpr char const kNotImplicitlyConverting[] = "Not implicitly converting ";  // then type name and one of:
constexpr char const kToString[] = " to String.";
constexpr char const kToNumberDouble[] = " to NumberDouble.";
// Carries its own reason before the target type; the ending after it names the same target without
// one.
constexpr char const kNotMultipleOf8ToU64Array[] = " which is not a multiple of 8 to U64Array.";
constexpr char const kToU64Array[] = " to U64Array.";
constexpr char const kToByteArray[] = " to ByteArray.";
constexpr char const kObjectOrArrayOnly[] =
    "getU64JsonDataForObjectOrArray() may only be called for Object, Array or Message.";
constexpr char const kInvalidType[] = "(invalid type)";
constexpr char const kOutOfData[] = "Out of data.";
constexpr char const kExpectedArray[] = "Expected array.";
constexpr char const kArrayLengthExceeds[] = "Array length exceeds data length.";
constexpr char const kMalformattedArray[] = "Malformatted array.";
constexpr char const kExpectedObject[] = "Expected object.";
constexpr char const kObjectLengthExceeds[] = "Object length exceeds data length.";
constexpr char const kMalformattedObject[] = "Malformatted object.";
constexpr char const kMemberNameNotString[] = "Member name is not a string.";
constexpr char const kValueNotString[] = "Value is not a string.";
constexpr char const kNegativeToU64[] = "Cannot convert negative number to NumberU64.";
constexpr char const kDoubleRangeU64[] = "Double out of range when converting to NumberU64.";
constexpr char const kNonNumericToNumber[] = "Cannot convert non-numeric type to Number.";
constexpr char const kHighPositiveToS64[] = "Cannot convert high positive number to NumberS64.";
constexpr char const kDoubleRangeS64[] = "Double out of range when converting to NumberS64.";
constexpr char const kNonNumericToS64[] = "Cannot convert non-numeric type or high positive number to NumberS64.";
constexpr char const kNonNumericToDouble[] = "Cannot convert non-numeric type to double.";
constexpr char const kNotBool[] = "Cannot convert value to bool.";
// Ends in a space and has no full stop, so the code that adds the type name also has to close the
// sentence.
constexpr char const kExpectedByteArray[] = "Expected ByteArray but got ";  // then type name and "."
constexpr char const kUnalignedByteArray[] = "Expecting array of uint64_t and got ByteArray with unaligned size.";
constexpr char const kExpectedU64Array[] = "Expected an array of uint64_t but got ";  // then type name and "."
constexpr char const kNotNull[] = "Got non-Null value when expecting Null.";
constexpr char const kUnknownMember[] = "Unknown object member.";
constexpr char const kExpectedRequest[] = "Expected request.";
constexpr char const kBadJsonRpcVersion[] = "Unrecognised JSON-RPC version";
constexpr char const kRequestLengthExceeds[] = "Request length exceeds data length.";
constexpr char const kMalformattedRequest[] = "Malformatted request.";
constexpr char const kExpectedResponse[] = "Expected response.";
constexpr char const kResponseLengthExceeds[] = "Response length exceeds data length.";
constexpr char const kMalformattedResponse[] = "Malformatted response.";
// The two literals form one text. The space at the end of the first is the only one between
// "optional" and "params".
constexpr char const kReceivedMalformattedRequest[] =
    "Received malformatted request. Expecting optional id (NumberU64), mandatory method (String), optional "
    "params (Object).";
constexpr char const kInvalidMethod[] = "<invalid>";
constexpr char const kResultFromErrorResponse[] = "Tried to read result from an error response";
constexpr char const kErrorDataFromSuccess[] = "Tried to read error data from a non-error response";
constexpr char const kMissingMandatoryArgument[] = "Missing mandatory argument.";
constexpr char const kNoMessage[] = "(no message)";
constexpr char const kNotification[] = "Notification:";
// getErrorCodeName returns this very array for a code without a name, and errorCodeToString
// recognises it by address, not by its characters.
constexpr char const kUnknownErrorCode[] = "(unknown error code)";
// Pads to at least four hexadecimal digits, so 0x1A is shown as 0x001a; larger codes take as many
// digits as they need.
constexpr char const kUnknownErrorCodeFormat[] = "(unknown error code 0x%04llx)";           // the code
// The minus sign is part of the text, so the argument has to be the magnitude. Passing the
// negative code itself would print its two's complement digits behind the sign.
constexpr char const kUnknownNegativeErrorCodeFormat[] = "(unknown error code -0x%04llx)";  // its magnitude

// JSON text: U64JSON words to text (writer) and text to words (parser).
constexpr char const kNullText[] = "(null)";
// Written when a value is due and no word is left: for empty input, and also for a container whose
// count promises more elements than its length holds.
constexpr char const kEncNoJsonData[] = "(encoding error: no JSON data)";
// Covers only strings packed behind a length byte; those with a header word of their own use
// kEncMissingString.
constexpr char const kEncStringTooLong[] = "(encoding error: string too long)";
constexpr char const kEncU64ArrayTooLong[] = "(encoding error: array/0x8x-encoding too long)";
constexpr char const kEncMissing9x[] = "(encoding error: missing data for 0x9x-encoding)";
// Used for a length of 0, for a length that runs past the available words, and for a plain array
// of length 1, which has no room for its count word. kEncObjectTooLong does the same for objects.
constexpr char const kEncArrayTooLong[] = "(encoding error: array/0xax-encoding too long)";
constexpr char const kEncObjectTooLong[] = "(encoding error: object/0xbx-encoding too long)";
constexpr char const kEncMissingU64[] = "(encoding error: missing data for U64)";
constexpr char const kEncMissingS64[] = "(encoding error: missing data for S64)";
constexpr char const kEncMissingDouble[] = "(encoding error: missing data for double)";
constexpr char const kEncMissingByteArray[] = "(encoding error: missing data for ByteArray)";
constexpr char const kEncMissingString[] = "(encoding error: missing data for string)";
// Prints the whole word and not just the top byte, so the remaining bits can be looked at as well.
constexpr char const kEncUnknownMsb8[] = "(encoding error: unknown MSB8 in uint64_t 0x%llX)";  // the word
constexpr char const kEncUnknownMsb4[] = "(encoding error: unknown MSB4 in uint64_t 0x%llX)";  // the word
// Also reports messages that are too short for their fixed fields, for example a response with
// fewer than 4 words.
constexpr char const kEncMessageTooLong[] = "(encoding error: message too long)";
constexpr char const kEncInvalidVersion[] = "(encoding error: invalid jsonrpc version)";
constexpr char const kEncInvalidMessageType[] = "(encoding error: invalid message type)";
// The parts of a message cannot read past its stated length, so this means that words were left
// over.
constexpr char const kEncIncorrectMessageSize[] = "(encoding error: incorrect message size)";
constexpr char const kEncInvalidStyle[] = "(encoding error: invalid JSON format)";
// Has two sources: words left inside an array or object after its last element, and words left
// behind the outermost value.
constexpr char const kEncNotAllConsumed[] = "(encoding error: not all data consumed)";
constexpr char const kEncNestingTooDeep[] = "(encoding error: nesting too deep)";
// The comment signs are part of the output and appear only in the annotated styles.
// Walker::reservedEmpty formats this into 48 bytes, of which it fills 28 with the terminator; a
// much longer wording would be cut off.
constexpr char const kReservedEncoding[] = "/*Reserved 0x%02x enconding*/";  // the top byte
constexpr char const kMessageDumpHead[] = "TaviMessage: ";
constexpr char const kWordDumpHead[] = "U64JSON: ";
// Parser errors; "%s" is the unread rest of the text.
constexpr char const kJsonTextAfterValue[] = "unexpected text after end of JSON value ('%s')";
// Takes no argument, because there is no unread text left to quote.
constexpr char const kJsonMissingValue[] = "unexpected end of string or missing JSON value";
constexpr char const kJsonExpectedValue[] = "syntax error at '%s', expected JSON value";
constexpr char const kJsonBadFloat[] = "syntax error at '%s' in floating point value";
constexpr char const kJsonFloatRange[] = "floating point value out of range at '%s' (must be representable as double)";
constexpr char const kJsonBadInteger[] = "syntax error at '%s' in integer";
constexpr char const kJsonIntegerRange[] =
    "integer value out of range at '%s' (must be representable as uint64_t or int64_t)";
constexpr char const kJsonUnicodeEnd[] = "syntax error in string: unexpected end of string in \\u espace";
constexpr char const kJsonUnicodeSyntax[] = "syntax error in string: syntax error in \\u espace '%s'";  // the 4 chars
// %s needs a terminated string even for one character. For q the text ends in '\q'.
constexpr char const kJsonUnknownEscape[] = "syntax error in string: unknown escape sequence '\\%s'";   // the char
constexpr char const kJsonMissingQuote[] = "syntax error in string: missing closing quote (unexpected end of string)";
constexpr char const kJsonArraySeparator[] = "syntax error in array: expected , or ] after value at '%s'";
constexpr char const kJsonExpectedMemberName[] = "unexpected char in object at '%s', expected member name";
constexpr char const kJsonExpectedColon[] = "syntax error in object: expected colon after member name at '%s'";
constexpr char const kJsonObjectSeparator[] = "syntax error in object: expected , or } after value at '%s'";
constexpr char const kJsonTooDeep[] = "arrays and objects nested too deeply at '%s'";

// Console logger and message tracing.
constexpr char const kLogError[] = "Error:";
constexpr char const kLogWarning[] = "Warning:";
constexpr char const kLogInfo[] = "Info:";
// Takes a double. Ten places fit 999.999999 exactly, and shorter values are filled with zeros:
// 12.5 gives 012.500000 and the colon.
constexpr char const kLogAbsoluteTime[] = "%010.6f:";  // seconds within the current 1000 s
// Takes a long long, padded with spaces to six places; a larger number widens the column and is
// not cut.
constexpr char const kLogDeltaTime[] = "%6lld:";       // microseconds since the previous line
constexpr char const kLockCreationFailed[] = "ERROR: exception caugth while creating lock!\n";
constexpr char const kLockErrorCode[] = "error code: ";
constexpr char const kLockErrorMeaning[] = "which means: ";
constexpr char const kNullMessage[] = "(null message)";
constexpr char const kGlobalInstanceName[] = "framework.GlobalInstance";
constexpr char const kInstancePrefix[] = "instance.";
constexpr char const kSummaryRequest[] = "REQ:";
constexpr char const kSummaryNotification[] = "NOT:";
constexpr char const kSummaryResponse[] = "RES:";
constexpr char const kSummaryTo[] = " -> ";
constexpr char const kSummaryFrom[] = " <- ";
constexpr char const kSummaryResult[] = "result=";
constexpr char const kSummaryErrorCode[] = "error.code=";
// Starts with a closing parenthesis that neither this text nor kSummaryErrorCode opens, so the
// code that joins them has to write the opening one.
constexpr char const kSummaryErrorMessage[] = "), error.message=";

// (end of message table)
}  // namespace msg
}  // namespace tavi

#endif
