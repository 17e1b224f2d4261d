#include "Framework/engine/StartupOptions.h"

#include "Framework/engine/Banners.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/zg/support/FatalMessageAbort.h"
#include "Framework/zg/support/ProcessInterrupt.h"
#include "Framework/zg/support/ThreadKept.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

extern "C" {

// The front end's options. The help texts of "dump", "break", "start", "save"
// and "restore" are the system's; the others say what the option does here.
qor_startup_option const qor_startup_options_main[] = {
    {"application", "INST=FILE: load the application FILE into the instance INST before the run"},
    {"data", "INST=FILE@ADDRESS: load the bytes of FILE into the memory of INST at [MEMSPACE:]ADDRESS"},
    {"dump", "--dump [INST=]FILE@[MEMSPACE:]ADDRESS,SIZE"},
    {"break", "-b [INST=][THREADID:][MEMSPACE@]ADDRESS"},
    {"start", "--start [INST=]ADDRESS"},
    {"parameter", "-C NAME=VALUE: set the instantiation parameter NAME"},
    {"list-instances", "list the instances of the platform and end"},
    {"list-params", "list the instantiation parameters and end"},
    {"list-set-params", "@list the parameters that were set"},
    {"dump-params", "@write the parameters to a file"},
    {"list-memory", "list the memory spaces of the instances and end"},
    {"list-regs", "list the registers of the instances and end"},
    {"check-regs", "check the register descriptions of the instances, list them and end"},
    {"config-file", "@read parameters from a file"},
    {"output", "FILE: write the listings into FILE instead of the standard output"},
    {"stat", "print run statistics at the end"},
    {"trace-plugin", "@load a trace plug-in"},
    {"plugin", "@load a plug-in"},
    {"help", "print this help and end"},
    {"verbose", "@print more"},
    {"version", "print the version and end"},
    {"quiet", "print less"},
    {"timelimit", "SECONDS: end the run after SECONDS of host time"},
    {"cyclelimit", "CYCLES: end the run after CYCLES instructions of the first processor"},
    {"keep-console", "@keep the console open"},
    {"voka-log", "log every debug-interface call to VOKAlog-<instance>-<pid>.xml"},
    {"zolvar", "@the direct memory path"},
    {"opt-level", "@optimisation level"},
    {"allow-debug-plugin", "@allow debug plug-ins"},
    {"cpulimit", "SECONDS: end the run after SECONDS of processor time"},
    {"tavi-server", "start the debug-protocol server"},
    {"tavi-log", "@log the debug protocol"},
    {"tavi-allow-remote", "with --tavi-server: let debuggers on other hosts connect (the server listens on every "
                          "interface, and the protocol has no authentication)"},
    {"tavi-print-port-number", "print the debug-protocol server's port number (a server --tavi-server or the "
                               "environment starts)"},
    {"tavi-connect", "@connect to a debugger"},
    {"prefix", "@prefix of the output"},
    {"print-port-number", "@print port numbers"},
    {"voka-trace", "@trace debug-interface calls"},
    {"voka-server", "@start the remote debug-interface server"},
    {"save", "Save checkpoint to DIR on simulation exit"},
    {"restore", "Restore checkpoint from DIR on simulation startup"},
    {"run", "@run the simulation"},
    {"skip-value-check", "@skip parameter value checks"},
    {"opt-level", "@optimisation level"},
};
std::size_t const qor_startup_options_main_count = std::size(qor_startup_options_main);

qor_startup_option const qor_startup_options_second[] = {
    {"hhelp", "@print the hidden options too"},
    {"shutdown-on-release", "@shut down when the host releases the simulation"},
    {"simlimit", "@end the run after a simulated time"},
    {"tavi-port-range", "@ports the debug-protocol server may use"},
    {"tavi-port", "@port of the debug-protocol server"},
    {"cpi-file", "@cycles-per-instruction definition file"},
};
std::size_t const qor_startup_options_second_count = std::size(qor_startup_options_second);

char const* qor_set_startup_option(char const* name, char const* value)
{
    struct Error;
    std::string& error = zg::threadKept<std::string, Error>();
    qor::SimulationEngine* const engine = qor::SimulationEngine::getSimulationEngine();
    if (engine == nullptr) {
        error = "no simulation engine: call CreateVOKABroker first";
        return error.c_str();
    }
    error = qor::applyStartupOption(*engine, name != nullptr ? name : "", value != nullptr ? value : "");
    return error.empty() ? nullptr : error.c_str();
}

int qor_run_failed()
{
    qor::SimulationEngine const* const engine = qor::SimulationEngine::findSimulationEngine();
    if (zg::fatalMessageAbortNoted())
        return 1;
    return engine != nullptr && engine->runFailed() ? 1 : 0;
}

int qor_tavi_server_running()
{
    qor::SimulationEngine* const engine = qor::SimulationEngine::findSimulationEngine();
    return engine != nullptr && engine->taviServerRunning() ? 1 : 0;
}

void qor_interrupt()
{
    // Process-wide, so that a plug-in's own framework copy sees it too.
    zg::requestProcessInterrupt();
}

char const* qor_startup_version_banner()
{
    static std::string const banner = qor::qor_get_version_banner();
    return banner.c_str();
}
}

namespace qor {

namespace {

// What the settings hold between calls, so that "output" reaches every
// listing whichever comes first.
struct ListingState
{
    bool instances = false;
    bool memory = false;
    bool registers = false;
    bool check = false;
    std::string output;
};

ListingState& listingState()
{
    static ListingState state;
    return state;
}

std::string invalid(std::string const& name, std::string const& value, char const* expected)
{
    return "invalid value '" + value + "' for '" + name + "': expected " + expected;
}

// "" or a boolean word: the flag's state.
bool parseFlag(std::string const& value, bool* state)
{
    if (value.empty()) {
        *state = true;
        return true;
    }
    bool error = false;
    *state = zg::parseBool(value, &error);
    return !error;
}

// "INST=REST": false without "=", or with an empty instance or rest.
bool splitInstance(std::string const& text, std::string* instance, std::string* rest)
{
    std::size_t const equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return false;
    *instance = text.substr(0, equals);
    *rest = text.substr(equals + 1);
    return true;
}

// An optional "PREFIX<separator>" at the start of *rest (the first separator):
// moved into *prefix and cut from *rest. False when it is there but empty.
bool takeOptionalPrefix(std::string* rest, char separator, std::string* prefix)
{
    std::size_t const at = rest->find(separator);
    if (at == std::string::npos)
        return true;
    *prefix = rest->substr(0, at);
    *rest = rest->substr(at + 1);
    return !prefix->empty();
}

}  // namespace

bool interruptRequested()
{
    return zg::processInterruptRequested();
}

bool isStartupSetting(std::string const& name)
{
    static char const* const kSettings[] = {"list-instances", "list-memory", "list-regs",  "check-regs", "output",
                                            "cpulimit",       "timelimit",   "cyclelimit", "stat",       "quiet",
                                            "break",          "start",       "dump",       "save",       "restore",
                                            "application",    "data"};
    for (char const* setting : kSettings) {
        if (name == setting)
            return true;
    }
    return false;
}

std::string parseNumber(std::string const& text, std::uint64_t* value)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return "expected a number";
    errno = 0;
    char* end = nullptr;
    unsigned long long const number = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0')
        return "expected a number";
    *value = number;
    return std::string();
}

std::string parseSeconds(std::string const& text, double* seconds)
{
    if (text.empty() || ((text[0] < '0' || text[0] > '9') && text[0] != '.'))
        return "expected seconds";
    char* end = nullptr;
    double const value = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite(value))
        return "expected seconds";
    *seconds = value;
    return std::string();
}

std::string parseBreakSpec(std::string const& text, BreakpointRequest* request)
{
    BreakpointRequest result;
    std::string rest = text;
    if (!takeOptionalPrefix(&rest, '=', &result.instance))
        return "empty instance";
    std::size_t const colon = rest.find(':');
    if (colon != std::string::npos) {
        std::uint64_t thread = 0;
        if (!parseNumber(rest.substr(0, colon), &thread).empty() || thread > 0xFFFFFFFFu)
            return "bad thread id";
        result.threadCondition = true;
        result.threadId = static_cast<std::uint32_t>(thread);
        rest = rest.substr(colon + 1);
    }
    if (!takeOptionalPrefix(&rest, '@', &result.memorySpace))
        return "empty memory space";
    if (!parseNumber(rest, &result.address).empty())
        return "bad address";
    *request = result;
    return std::string();
}

std::string parseStartSpec(std::string const& text, StartPCRequest* request)
{
    StartPCRequest result;
    std::string rest = text;
    if (!takeOptionalPrefix(&rest, '=', &result.instance))
        return "empty instance";
    if (!parseNumber(rest, &result.address).empty())
        return "bad address";
    *request = result;
    return std::string();
}

std::string parseDumpSpec(std::string const& text, MemoryDumpRequest* request)
{
    MemoryDumpRequest result;
    std::size_t const at = text.rfind('@');
    if (at == std::string::npos)
        return "expected FILE@ADDRESS,SIZE";
    std::string file = text.substr(0, at);
    std::string range = text.substr(at + 1);
    if (!takeOptionalPrefix(&file, '=', &result.instance))
        return "empty instance";
    if (file.empty())
        return "empty file name";
    result.file = file;
    std::size_t const comma = range.rfind(',');
    if (comma == std::string::npos)
        return "expected ADDRESS,SIZE";
    if (!parseNumber(range.substr(comma + 1), &result.size).empty() || result.size == 0)
        return "bad size";
    range = range.substr(0, comma);
    if (!takeOptionalPrefix(&range, ':', &result.memorySpace))
        return "empty memory space";
    if (!parseNumber(range, &result.address).empty())
        return "bad address";
    *request = result;
    return std::string();
}

std::string applyStartupOption(SimulationEngine& engine, std::string const& name, std::string const& value)
{
    if (!isStartupSetting(name))
        return "unknown start-up setting '" + name + "'";
    if (engine.initDone())
        return "'" + name + "' must be set before the platform is instantiated";
    ListingState& listings = listingState();
    bool flag = false;
    if (name == "list-instances" || name == "list-memory" || name == "list-regs" || name == "check-regs" ||
        name == "stat" || name == "quiet") {
        if (!parseFlag(value, &flag))
            return invalid(name, value, "nothing or a boolean");
        if (name == "stat") {
            engine.setStatistics(flag);
            return std::string();
        }
        if (name == "quiet") {
            engine.setQuiet(flag);
            return std::string();
        }
        if (name == "list-instances")
            listings.instances = flag;
        else if (name == "list-memory")
            listings.memory = flag;
        else if (name == "list-regs")
            listings.registers = flag;
        else
            listings.check = flag;
    } else if (name == "output") {
        if (value.empty())
            return invalid(name, value, "a file name");
        listings.output = value;
    } else if (name == "cpulimit" || name == "timelimit") {
        double seconds = 0;
        if (!parseSeconds(value, &seconds).empty())
            return invalid(name, value, "seconds");
        if (name == "cpulimit")
            engine.setCpuTimeLimit(seconds);
        else
            engine.setRunTimeLimit(seconds);
        return std::string();
    } else if (name == "cyclelimit") {
        std::uint64_t cycles = 0;
        if (!parseNumber(value, &cycles).empty() || cycles == 0)
            return invalid(name, value, "a number of cycles above 0");
        engine.setCycleLimit(cycles);
        return std::string();
    } else if (name == "break") {
        BreakpointRequest request;
        std::string const problem = parseBreakSpec(value, &request);
        if (!problem.empty())
            return invalid(name, value, "[INST=][THREADID:][MEMSPACE@]ADDRESS");
        engine.addBreakpointRequest(request);
        return std::string();
    } else if (name == "start") {
        StartPCRequest request;
        if (!parseStartSpec(value, &request).empty())
            return invalid(name, value, "[INST=]ADDRESS");
        engine.addStartPCRequest(request);
        return std::string();
    } else if (name == "dump") {
        MemoryDumpRequest request;
        if (!parseDumpSpec(value, &request).empty())
            return invalid(name, value, "[INST=]FILE@[MEMSPACE:]ADDRESS,SIZE");
        engine.addMemoryDumpRequest(request);
        return std::string();
    } else if (name == "save" || name == "restore") {
        if (value.empty())
            return invalid(name, value, "a directory");
        if (name == "save")
            engine.setSaveDirectory(value);
        else
            engine.setRestoreDirectory(value);
        return std::string();
    } else if (name == "application") {
        std::string instance;
        std::string file;
        if (!splitInstance(value, &instance, &file))
            return invalid(name, value, "INST=FILE");
        engine.addApplicationLoad(instance, file);
        return std::string();
    } else {
        std::string instance;
        std::string rest;
        std::size_t const at = value.rfind('@');
        if (!splitInstance(value, &instance, &rest) || at == std::string::npos || at <= instance.size() + 1 ||
            at + 1 == value.size())
            return invalid(name, value, "INST=FILE@ADDRESS");
        engine.addDataLoad(instance, value.substr(instance.size() + 1, at - instance.size() - 1), value.substr(at + 1));
        return std::string();
    }
    engine.setListInstances(listings.instances, listings.output);
    engine.setListMemory(listings.memory, listings.output);
    engine.setListRegisters(listings.registers || listings.check, listings.check, listings.output);
    return std::string();
}

}  // namespace qor
