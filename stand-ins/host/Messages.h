#ifndef STAND_INS_HOST_MESSAGES_H
#define STAND_INS_HOST_MESSAGES_H

// Texts of meridan-run. Errors are printed after kPrefix and followed by
// kSeeHelp.

namespace run_msg {

constexpr char const kPrefix[] = "meridan-run: ";
constexpr char const kSeeHelp[] = "Try 'meridan-run --help' for more information.\n";
constexpr char const kUsage[] = "Usage: meridan-run [OPTION]...\n"
                                "Runs the Meridan platform.\n"
                                "\n"
                                "Options:\n";
constexpr char const kUnknownOption[] = "unknown option '%s'";
constexpr char const kUnsupportedOption[] = "option '--%s' is not supported";
constexpr char const kMissingValue[] = "option '%s' needs a value";
constexpr char const kFlagValue[] = "option '--%s' takes no value other than a boolean, not '%s'";
// Options that only change what another does, given without it: refused
// rather than ignored.
constexpr char const kOutputWithoutListing[] =
    "option '--output' needs a listing: --list-instances, --list-params, --list-memory, --list-regs or --check-regs";
constexpr char const kAllowRemoteWithoutServer[] = "option '--tavi-allow-remote' needs --tavi-server";
constexpr char const kNoPortToPrint[] =
    "option '--tavi-print-port-number' has no port to print: no Tavi server runs (--tavi-server starts one)";
constexpr char const kParameterForm[] = "parameter '%s' is not of the form NAME=VALUE";
constexpr char const kUnknownParameter[] = "unknown parameter '%s' (see --list-params)";
// Followed by NAME=VALUE as given, ": " and the parameter check's reason.
constexpr char const kParameterOption[] = "-C ";
constexpr char const kNoBroker[] = "the platform could not be started\n";
constexpr char const kNoSimulation[] = "the platform could not be instantiated\n";
// The default --list-params shows for a text parameter whose default is empty.
constexpr char const kEmptyDefault[] = "\"\"";
constexpr char const kRunning[] = "meridan-run: running the Meridan platform\n";
// A --list-params listing that could not be written: the file, the system's
// reason.
constexpr char const kListingNotWritten[] = "the listing cannot be written to '%s': %s\n";

// --help: what the options do whose table text is their form alone, and the
// argument of those whose text names it only in its sentence.
constexpr char const kHelpDump[] = "at the end of the run, write SIZE bytes of the memory of INST from ADDRESS "
                                   "into FILE";
constexpr char const kHelpBreak[] = "before the run, set a breakpoint at ADDRESS in INST";
constexpr char const kHelpStart[] = "before the run, set the program counter of INST to ADDRESS";
constexpr char const kHelpDirectory[] = "DIR";

}  // namespace run_msg

#endif
