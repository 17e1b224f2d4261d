#ifndef MODELS_TERMINAL_MESSAGES_H
#define MODELS_TERMINAL_MESSAGES_H

// Names and texts of the terminals, each exactly as the system uses or
// prints it.

namespace terminal {
namespace msg {

constexpr char const kPortSerial[] = "serial";
constexpr char const kWorkerThreadName[] = "VLM Telnet";

/// Standard output, unless quiet: the instance name and the port.
constexpr char const kListening[] = "%s: Listening for serial connection on port %d\n";
/// Standard error, quiet or not, when the terminal listens beyond loopback
/// (kAllowRemoteVariable): the instance name and the port.
constexpr char const kListensEverywhere[] =
    "Warning: the serial terminal %s listens on every interface, port %d: clients on other hosts can connect, and "
    "the connection has no authentication\n";
/// A fatal message at init when the terminal found no port to listen on:
/// the instance name and the first and last port of the range tried.
constexpr char const kNoFreePort[] = "%s: cannot listen for serial connections: every port from %u to %u is taken";
/// As kNoFreePort when some port failed otherwise; then the system's reason.
constexpr char const kCannotListen[] = "%s: cannot listen for serial connections on ports %u to %u: %s";
/// Standard error, unless quiet, without a line end: the instance name.
constexpr char const kLostData[] =
    "%s: warning: lost data because CTS flow control was disabled (now enabling CTS flow control)";

/// Read as a truth word: when true the terminals listen on every interface
/// instead of the loopback one.
constexpr char const kAllowRemoteVariable[] = "TOVARO_TERMINAL_ALLOW_REMOTE";

constexpr char const kTargetName[] = "TelnetTerminal";
constexpr char const kTargetVersion[] = "11.23.25";
constexpr char const kTargetDescription[] = "Telnet terminal interface";
constexpr char const kTargetClass[] = "Target";

constexpr char const kParamMode[] = "mode";
constexpr char const kParamModeDescription[] = "Terminal initialisation mode";
constexpr char const kModeTelnet[] = "telnet";
constexpr char const kParamStartTelnet[] = "start_telnet";
constexpr char const kParamStartTelnetDescription[] = "Start telnet if nothing connected";
constexpr char const kParamStartPort[] = "start_port";
constexpr char const kParamStartPortDescription[] = "Telnet TCP Port Number";
constexpr char const kParamQuiet[] = "quiet";
constexpr char const kParamQuietDescription[] = "Avoid output on stdout/stderr";
constexpr char const kParamTerminalCommand[] = "terminal_command";
constexpr char const kParamTerminalCommandDescription[] =
    "Commandline to launch a terminal application and connect to the opened TCP port. Keywords %port and %title will "
    "be replaced with the opened port number and component name respectively. An empty string (default behaviour) "
    "will launch xterm (Linux) or telnet.exe (Windows)";

constexpr char const kRegisterGroup[] = "Default";
constexpr char const kRegisterPort[] = "Port";
constexpr char const kRegisterPortDescription[] = "Telnet TCP Port Number";

// The client launch.
constexpr char const kPortKeyword[] = "%port";
constexpr char const kTitleKeyword[] = "%title";
constexpr char const kDefaultTerminalProgram[] = "xterm";
constexpr char const kDefaultTerminalOption[] = "-e";
constexpr char const kDefaultTelnetProgram[] = "telnet";
constexpr char const kLoopbackHostName[] = "localhost";

}  // namespace msg
}  // namespace terminal

#endif
