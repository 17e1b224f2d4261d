#ifndef FRAMEWORK_VOKA_LOGGER_MESSAGES_H
#define FRAMEWORK_VOKA_LOGGER_MESSAGES_H

// Every text of the VOKA call logger, in one place: its messages, and the
// fixed texts of the call log that are not names of a record or a call.

namespace VOKA2Logger {
namespace msg {

// The log file name of a debug target's logger: this, then the target's
// instance name (the logger appends "-<pid>.xml").
constexpr char const kLogFilePrefix[] = "VOKAlog-";

// Messages.
constexpr char const kUninitialisedVOKA[] = "Uninitialised VOKA object";
// Standard error, then the file name in double quotes, ".", a line end.
constexpr char const kUnableToOpenLogfile[] = "VOKALogger: Unable to open logfile ";
// Standard error, a second line: this, then the system's text of the error.
constexpr char const kErrorGivenByOS[] = "    Error given by OS: ";
// Standard error, then the file name in double quotes and a line end.
constexpr char const kUnableToOpenParameterFile[] = "Unable to open parameter file ";
// Standard output, after the parameter-file line it refuses.
constexpr char const kNotAMethodIdentifier[] =
    " does not represent a valid method identifier, unable to process the line.";

// The document header.
constexpr char const kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr char const kVersionText[] = "VOKA 2.0";
constexpr char const kOperatingSystem[] = "Windows";
constexpr char const kTimeFormat[] = "%Y-%m-%d %H:%M:%S";
// Follows the host name when it cannot be read.
constexpr char const kHostNameUnknown[] = "*";

// Comments marking a call element that another call interrupted, and its
// continuation: number and call name (in double quotes) follow the first.
constexpr char const kCallInterrupted[] = "Call ";
constexpr char const kCallInterruptedEnd[] = ") interrupted";
constexpr char const kContinuingCall[] = "Continuing call ";

// Values and names the record writers use.
constexpr char const kNull[] = "NULL";
constexpr char const kEmptyName[] = "emptyIdent";
constexpr char const kUnknownMemSpace[] = "unknown memSpaceInfo";
constexpr char const kNotSymbolRegister[] = "Register is not of type VOKA_REGTYPE_SYMBOL";
constexpr char const kUnknownCacheInfo[] = "unknown ChacheInfo";
constexpr char const kDesiredNumber[] = "[desiredNumber]";
constexpr char const kActualNumber[] = "[actualNumber]";

}  // namespace msg
}  // namespace VOKA2Logger

#endif
