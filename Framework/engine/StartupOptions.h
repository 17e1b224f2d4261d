#ifndef FRAMEWORK_ENGINE_STARTUPOPTIONS_H
#define FRAMEWORK_ENGINE_STARTUPOPTIONS_H

// The engine's start-up settings by name, as a host's command line names them:
// the two option tables of the simulation front end ({name, help text}; a help
// text beginning with "@" is hidden), the readers of the settings' value
// forms, and the one setter that applies a setting to the engine. A host sets
// them after CreateVOKABroker and before it instantiates the platform, and
// after the run asks whether it ended as failed.

#include "Framework/zg/support/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {

/// One option of the front end's tables.
struct qor_startup_option
{
    char const* name;
    char const* help;
};

/// The main table (44 entries, "opt-level" twice) and the second table (6).
KELVANE_EXPORT extern qor_startup_option const qor_startup_options_main[];
KELVANE_EXPORT extern std::size_t const qor_startup_options_main_count;
KELVANE_EXPORT extern qor_startup_option const qor_startup_options_second[];
KELVANE_EXPORT extern std::size_t const qor_startup_options_second_count;

/// Applies the setting `name` with `value` (empty for a flag) to the engine.
/// Null on success, else the error text, valid until the calling thread's
/// next call. Host thread, between CreateVOKABroker and the instantiation.
KELVANE_EXPORT char const* qor_set_startup_option(char const* name, char const* value);

/// 1 when the run ended as failed (a fatal error, a cycle limit the first
/// processor refused, plug-ins that could not be set up) or a component is
/// aborting the process on a fatal message nobody received (so that a host's
/// SIGABRT handler can tell that end from a crash), else 0, also before
/// any run and after an end by a limit or a request. Any thread; a host reads
/// it once the run has ended.
KELVANE_EXPORT int qor_run_failed();

/// 1 while the engine's debug-protocol server runs, however it was started
/// (the environment, a debugger's request), else 0. Host thread, while the
/// simulation exists: a host that serves debuggers keeps the platform until
/// a debugger shuts it down.
KELVANE_EXPORT int qor_tavi_server_running();

/// Cuts short what the end of the run does at length: a memory dump in
/// progress, or one still to come, stops at its next chunk (reported; the
/// file keeps what was written). A trace plug-in waiting for the reader of
/// its named pipe gives up, so that the platform's start fails. The host
/// still ends the run itself (the broker's Release). Any thread;
/// async-signal-safe, so that a host's SIGINT or SIGTERM handler calls it.
/// Stays in force until the process ends.
KELVANE_EXPORT void qor_interrupt();

/// The version banner, lines ended by line feeds; valid until the process ends.
KELVANE_EXPORT char const* qor_startup_version_banner();
}

namespace qor {

class SimulationEngine;
struct BreakpointRequest;
struct StartPCRequest;
struct MemoryDumpRequest;

/// Whether qor_interrupt was called.
bool interruptRequested();

/// Whether `name` is a setting qor_set_startup_option accepts.
KELVANE_EXPORT bool isStartupSetting(std::string const& name);

/// The value forms; each gives "" or the reason the text is refused.
std::string parseBreakSpec(std::string const& text, BreakpointRequest* request);
std::string parseStartSpec(std::string const& text, StartPCRequest* request);
std::string parseDumpSpec(std::string const& text, MemoryDumpRequest* request);
/// Seconds: a finite decimal number, 0 or more.
std::string parseSeconds(std::string const& text, double* seconds);
/// An address or count in C notation, all of the text, without sign.
std::string parseNumber(std::string const& text, std::uint64_t* value);

/// The setter on a given engine: "" or the error text.
std::string applyStartupOption(SimulationEngine& engine, std::string const& name, std::string const& value);

}  // namespace qor

#endif
