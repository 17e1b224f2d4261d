#ifndef PLATFORM_EXTERNAL_SYSTEM_MESSAGES_H
#define PLATFORM_EXTERNAL_SYSTEM_MESSAGES_H

// Texts of the external system's devices, each exactly as the system prints
// it. Paths, names and numbers travel as arguments of the formats below,
// never as formats.

namespace external_system {
namespace msg {

// The serial port.
/// The UART's own instance name, the path.
constexpr char const kCannotOpenOutput[] = "%s: could not open output file <%s> for writing\n";
constexpr char const kCannotOpenInput[] = "%s: could not open input file <%s> for reading\n";
/// Instance path below the root, the value, the supported names.
constexpr char const kRevisionNotSupported[] = "%s: revision '%s' not supported. Revision must be one of %s\n";
/// What the zero byte becomes in the output file.
constexpr char const kNulInOutputFile[] = "<NUL>";
/// Appended to a line cut to its first 256 characters.
constexpr char const kLineCut[] = "...";
/// Appended to the UART's instance name to name its retry timer.
constexpr char const kTransmitRetrySuffix[] = ".transmit_retry";
/// The toggle parameter's help: path, help text, path.
constexpr char const kToggleHelp[] = "%s\n%s\n\nShutting simulation down as parameter %s.toggle_ruvo == help\n\n";
/// Path, warnings.
constexpr char const kToggleWarnings[] = "%s.toggle_ruvo:\n%s";
/// Path, errors, path.
constexpr char const kToggleErrors[] =
    "%s.toggle_ruvo:\n%s\n\nWhile errors exist the parameter %s.toggle_ruvo will be ignored.";

// Checkpoint restores refused.
/// Array name, entries, depth.
constexpr char const kFifoTooLong[] = "checkpoint array '%s' holds %llu entries, more than the FIFO depth %u";
/// Followed by the field's name.
constexpr char const kTimerStateNotText[] = "timer state is not one text: ";

// The in-band command interpreter.
constexpr char const kCommandTime[] = "%s: elapsed time %.6f s (%.1f min, instrs=%10llu, MIPS=%6.3f, numCores=%u)\n";
constexpr char const kCommandHalt[] = "%s:\tsimulation halted\n";
constexpr char const kInstanceLine[] = "inst %3d %s %-25s %s\n";
constexpr char const kInstanceCount[] = "(%u instances)\n";
constexpr char const kInvalidDumpFlag[] = "error: dumpregs: invalid flag '%c'\n";
constexpr char const kRegisterReadError[] = "%s=(read error: %s)\n";
constexpr char const kRegisterFloat[] = "%s=%g\n";
constexpr char const kRegisterRates[] = " (%.3f/s) (+%llu, %.3f/s)";
constexpr char const kRegisterDecimal[] = "%s=%llu%s\n";
constexpr char const kRegisterHex[] = "%s=0x%0*llx%s\n";
constexpr char const kRegisterText[] = "%s=\"%s\"\n";
constexpr char const kRegisterNoData[] = "%s=(no data)\n";
constexpr char const kRegisterCount[] = "(%u regs total)\n";

/// The help of the in-band commands, one output call per text.
constexpr char const* const kCommandHelp[] = {
    "Available DC4 commands: (\\024 is the DC4 character)\n",
    "time:TAG\\024    Benchmark utility: Print wall-clock (host) time, instructions and MIPS since the last time "
    "command was executed.\n",
    "halt:TAG\\024    Halt simulation. (Can be used to have breakpoints in shell-scripts. (Will terminate the "
    "simulation if no debugger is attached!))\n",
    "print:TAG\\024   Print TAG. Useful to mark spots in the log, to monitor progress in the log or to transport "
    "specific in-simulation information to the outside world without needing to capture all model output.\n",
    "dumpregs:[PATTERN][:[d][i]]\\024    Dump all register values which match PATTERN. PATTERN does a substring "
    "search and wildcard match (supporting ? and *) on INSTANCE_PATH/COMPONENT:RES:RESOURCE_NAME (use =PATTERN to "
    "prevent the substring search). Appending :d switches the format from hex to dec. Appending :i additionally "
    "prints incremental values and rates. Format: ABSOLUTE_VALUE (AVG_RATE_SINCE_START) (+INCREMENT, "
    "RATE_FOR_INCREMENT). Useful for counters.\n",
    "listinsts:[PATTERN]\\024   List all instances in the system (matching PATTERN on the whole line if "
    "specified).\n",
    "output:MODE\\024 Print output of DC4 commands via INFO messages (1), to stdout (2), to stderr (4), to the serial "
    "terminal (8), or any combination of these. Default 9.\n",
    "print:STR\\024   Print string STR. A newline is automatically appended.\n",
    "help\\024        Print this help message.\n",
    "(TAG is just a user-defined string which helps to match the INFO log entries to the corresponding time/halt "
    "command. It has no other semantics.)\n",
    "(All unknown commands are silently ignored.)\n\n",
    "Example: Benchmark uncompressing Linux kernel sources:\n",
    "echo -e \"time:start\\024\"; tar xf linux-4.9.tar.xz; echo -e \"time:tar_xf\\024\"\n",
    "Example: Breakpoint in shell-script: (if no debugger is attached this will terminate the simulation)\n",
    "echo -e \"halt:boot_complete\\024\"\n",
    "Example: Print all increments of all instruction count registers and their rate:\n",
    "echo -e \"dumpregs:icount:di\\024\"\n",
    "Example: Print all registers of all WendraBridge components and their increments/rates since the last "
    "dumpregs:\n",
    "echo -e \"dumpregs:WendraBridge:di\\024\"\n",
};

}  // namespace msg
}  // namespace external_system

#endif
