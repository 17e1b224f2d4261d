// meridan-run: a command-line host of the platform. It reads the options,
// starts Kelvane's broker, hands the engine its start-up settings, checks the
// -C parameters against their descriptions and instantiates the platform with
// them, lets the engine run it, and ends it on a limit, a listing, the
// simulation stopping (while no debug server runs), a debugger's shutdown
// request, a fatal error, Ctrl-C or SIGTERM. Exit status: 0 after an end, 1
// when the platform could not start or the run ended as failed, 2 for usage
// errors, 130 or 143 after SIGINT or SIGTERM at any stage up to the exit; 1
// when a fatal component message nobody received aborted the process; the
// status of an exit() that a plug-in or a model called, which ends the run
// (the library's exit handler) while this thread waits in its release.

#include "Framework/engine/QorApi.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/parameters/ParameterValue.h"
#include "stand-ins/host/CommandLine.h"
#include "stand-ins/host/Messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" vexal::VOKABroker* CreateVOKABroker();

namespace {

std::atomic<int> receivedSignal{0};
std::atomic<bool> shutdownRequested{false};

extern "C" void onSignal(int signal)
{
    // A second Ctrl-C ends the process at once.
    if (signal == SIGINT && receivedSignal.load() == SIGINT)
        _exit(130);
    receivedSignal.store(signal);
    // The main thread ends the run when it sees the signal; what the end does
    // at length (memory dumps) is cut short, also when the signal comes while
    // the end is already under way.
    qor_interrupt();
}

// A fatal component message nobody received ends the process with abort()
// after noting it: that end is a failed run (status 1, no core dump). Any
// other abort keeps its signal.
extern "C" void onAbort(int signal)
{
    if (qor_run_failed() != 0)
        _exit(1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Every debugger of the debug servers holds a handle, beside the platform's
// own files: the soft open-file limit is raised to the hard one, as servers
// do, so that what a debugger meets is a server's own limit (1,023 channels
// of the remote VOKA server) rather than the process's. A limit that cannot
// be raised stays as it is.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

class SimulationCallback final : public vexal::VOKASimulationCallback
{
public:
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t* actualRevision) override
    {
        if (std::strcmp(name, IFNAME()) != 0 && std::strcmp(name, vexal::Plexon::IFNAME()) != 0)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = 0;
        return this;
    }
    void simMessage(char const* text) override
    {
        if (text != nullptr)
            std::fputs(text, stdout);
    }
    void simShutdown() override { shutdownRequested.store(true); }
    void simKilled() override { shutdownRequested.store(true); }
};

int usageError(std::string const& text)
{
    std::fprintf(stderr, "%s%s\n%s", run_msg::kPrefix, text.c_str(), run_msg::kSeeHelp);
    return 2;
}

meridan_run::OptionTables kelvaneTables()
{
    return {qor_startup_options_main, qor_startup_options_main_count, qor_startup_options_second,
            qor_startup_options_second_count};
}

// Records read page by page until a page comes back short: no list is cut
// at a size of ours. `read` (first, count, records, count read) answers true
// when the call succeeded.
template <class Record, class Read>
std::vector<Record> readAllPages(Read read)
{
    constexpr std::uint32_t kPage = 256;
    std::vector<Record> records;
    for (;;) {
        std::size_t const first = records.size();
        records.resize(first + kPage);
        std::uint32_t count = 0;
        if (!read(static_cast<std::uint32_t>(first), kPage, records.data() + first, &count))
            count = 0;
        records.resize(first + std::min(count, kPage));
        if (count < kPage)
            return records;
    }
}

std::vector<vexal::VOKAParameterInfo_t> parameterInfos(vexal::VOKASimulationFactory* factory)
{
    return readAllPages<vexal::VOKAParameterInfo_t>(
        [factory](std::uint32_t first, std::uint32_t count, vexal::VOKAParameterInfo_t* infos, std::uint32_t* read) {
            return factory->GetParameterInfos(first, count, infos, read) == vexal::VOKA_STATUS_OK;
        });
}

// The description of the parameter `name` names, as the factory lists it or
// with the platform's name in front ("Meridan.clock.div"); null for none.
vexal::VOKAParameterInfo_t const* findParameter(std::vector<vexal::VOKAParameterInfo_t> const& infos,
                                                std::string const& platform, std::string const& name)
{
    for (std::string const& candidate :
         {name, name.compare(0, platform.size() + 1, platform + ".") == 0 ? name.substr(platform.size() + 1)
                                                                          : std::string()}) {
        for (vexal::VOKAParameterInfo_t const& info : infos) {
            if (!candidate.empty() && candidate == info.name)
                return &info;
        }
    }
    return nullptr;
}

// The -C values as the factory takes them, ended by the blank record; "" or
// the error text. Each value is checked against its parameter's description
// as the engine would check it, so that none is dropped or changed on the way.
std::string parameterValues(meridan_run::RunRequest const& request,
                            std::vector<vexal::VOKAParameterInfo_t> const& infos, std::string const& platform,
                            std::vector<vexal::VOKAParameterValue_t>* values)
{
    namespace msg = run_msg;
    auto error = std::make_unique<vexal::VOKAFactoryErrorMessage_t>();
    for (auto const& [name, text] : request.parameters) {
        vexal::VOKAParameterInfo_t const* info = findParameter(infos, platform, name);
        if (info == nullptr) {
            std::string problem = msg::kUnknownParameter;
            return problem.replace(problem.find("%s"), 2, name);
        }
        vexal::VOKAParameterValue_t value(info->id, info->dataType, 0, "");
        if (!zg::checkParameterValue(*info, text, *error) ||
            zg::parseParameterValue(value, text) != vexal::VOKA_STATUS_OK) {
            std::string const reason(error->errorMessage, strnlen(error->errorMessage, sizeof error->errorMessage));
            std::string problem = msg::kParameterOption;
            problem.append(name).append("=").append(text).append(": ").append(reason);
            return problem;
        }
        values->push_back(value);
    }
    values->emplace_back();
    return std::string();
}

// A parameter's default as --list-params shows it: "true" or "false", an
// integer in decimal (unsigned when its range is), the text of a text, and
// an empty text as "". The number, not the default text, holds the default
// of a flag or an integer: a component may leave that text empty.
std::string defaultText(vexal::VOKAParameterInfo_t const& info)
{
    if (info.dataType == vexal::VOKA_PARAM_INT && info.maxValue < info.minValue)
        return std::to_string(static_cast<std::uint64_t>(info.defaultValue));
    vexal::VOKAParameterValue_t const value(info.id, info.dataType, info.defaultValue, info.defaultString);
    std::string text;
    if (zg::formatParameterValue(value, text) != vexal::VOKA_STATUS_OK)
        return std::string();
    return text.empty() && info.dataType == vexal::VOKA_PARAM_STRING ? run_msg::kEmptyDefault : text;
}

// --list-params: each parameter with its default and description, on the
// standard output or into `file` (replaced), as the engine's listings go.
// 0, or 1 when the file could not be opened or written (said why).
int listParameters(std::vector<vexal::VOKAParameterInfo_t> const& infos, std::string const& file)
{
    std::FILE* const out = file.empty() ? stdout : std::fopen(file.c_str(), "w");
    bool written = out != nullptr;
    if (written) {
        for (vexal::VOKAParameterInfo_t const& info : infos)
            std::fprintf(out, "%-40s %-12s %s\n", info.name, defaultText(info).c_str(), info.description);
        if (out == stdout)
            return 0;
        // A full disk or a file size limit shows at the latest at the close.
        written = std::fflush(out) == 0 && std::ferror(out) == 0;
        written = std::fclose(out) == 0 && written;
    }
    if (written)
        return 0;
    std::fprintf(stderr, "%s", run_msg::kPrefix);
    std::fprintf(stderr, run_msg::kListingNotWritten, file.c_str(), std::strerror(errno));
    return 1;
}

// The software targets whose stop ends a run without a debug server.
std::vector<vexal::VOKA*> softwareTargets(vexal::VOKASimulation* simulation)
{
    std::vector<vexal::VOKATargetInfo_t> const targets = readAllPages<vexal::VOKATargetInfo_t>(
        [simulation](std::uint32_t first, std::uint32_t count, vexal::VOKATargetInfo_t* infos, std::uint32_t* read) {
            return simulation->GetTargetInfos(first, count, infos, read) == vexal::VOKA_STATUS_OK;
        });
    std::vector<vexal::VOKA*> result;
    for (vexal::VOKATargetInfo_t const& target : targets) {
        if (target.executesSoftware == 0)
            continue;
        if (vexal::VOKA* const model = simulation->GetTarget(target.id))
            result.push_back(model);
    }
    return result;
}

// True once the first software target has run and stands stopped.
bool stoppedAfterRunning(std::vector<vexal::VOKA*> const& targets)
{
    if (targets.empty())
        return false;
    std::uint32_t mode = vexal::VOKA_EXECMODE_Run;
    std::uint64_t instructions = 0;
    if (targets.front()->VOKAExecGetMode(&mode) != vexal::VOKA_STATUS_OK || mode == vexal::VOKA_EXECMODE_Run)
        return false;
    return targets.front()->VOKAGetInstructionCount(&instructions) == vexal::VOKA_STATUS_OK && instructions > 0;
}

// 130 or 143 once SIGINT or SIGTERM came, else 0.
int signalStatus()
{
    int const signal = receivedSignal.load();
    if (signal == SIGINT)
        return 130;
    if (signal == SIGTERM)
        return 143;
    return 0;
}

int run(meridan_run::RunRequest const& request)
{
    namespace msg = run_msg;
    if (request.taviServer)
        setenv("TAVI_START_SERVER", "1", 1);
    if (request.taviPrintPortNumber)
        setenv("TAVI_PRINT_PORT_NUMBER", "1", 1);
    if (request.taviAllowRemote)
        setenv("TAVI_ALLOW_REMOTE_CONNECTION", "1", 1);
    if (request.vokaLog)
        setenv("ZG_ENABLE_VOKA_LOG", "1", 1);

    vexal::VOKABroker* const broker = CreateVOKABroker();
    if (broker == nullptr) {
        std::fprintf(stderr, "%s%s", msg::kPrefix, msg::kNoBroker);
        return signalStatus() != 0 ? signalStatus() : 1;
    }
    // The engine has started the Tavi server it was asked for, or the start
    // has ended with the server's reason: a port to print needs one.
    if (request.taviPrintPortNumber && qor_tavi_server_running() == 0) {
        broker->Release();
        return usageError(msg::kNoPortToPrint);
    }
    qor::qor_enable_debug(request.vokaServer, true, true);
    for (auto const& [name, value] : request.settings) {
        if (char const* const error = qor_set_startup_option(name.c_str(), value.c_str())) {
            broker->Release();
            return usageError(error);
        }
    }
    vexal::VOKASimulationFactory* factory = nullptr;
    std::uint32_t count = 0;
    if (broker->GetSimulationFactories(0, 1, &factory, &count) != vexal::VOKA_STATUS_OK || count == 0) {
        broker->Release();
        std::fprintf(stderr, "%s%s", msg::kPrefix, msg::kNoBroker);
        return 1;
    }
    std::vector<vexal::VOKAParameterInfo_t> const infos = parameterInfos(factory);
    if (request.listParams) {
        int const status = listParameters(infos, request.output);
        broker->Release();
        return status;
    }
    std::vector<vexal::VOKAParameterValue_t> values;
    std::string const problem = parameterValues(request, infos, factory->GetName(), &values);
    if (!problem.empty()) {
        broker->Release();
        return usageError(problem);
    }
    if (signalStatus() != 0) {
        broker->Release();
        return signalStatus();
    }

    std::fputs(msg::kRunning, stderr);
    SimulationCallback simulationCallback;
    // No error callback: the engine prints every ERROR and FATAL ERROR
    // itself, through its report handler, and a fatal one ends the run as
    // failed, which qor_run_failed() tells at the end. A callback could only
    // print the same line again.
    vexal::VOKASimulation* const simulation =
        factory->Instantiate(values.data(), nullptr, &simulationCallback, nullptr);
    if (simulation == nullptr) {
        broker->Release();
        std::fprintf(stderr, "%s%s", msg::kPrefix, msg::kNoSimulation);
        return signalStatus() != 0 ? signalStatus() : 1;
    }
    // Without a debug server the run ends when the first processor stops;
    // with one (Tavi however started, or the remote server), debuggers stop
    // and run it at will until one shuts it down.
    std::vector<vexal::VOKA*> const targets = softwareTargets(simulation);
    auto const debugServed = [&request] { return request.vokaServer || qor_tavi_server_running() != 0; };
    while (!shutdownRequested.load() && receivedSignal.load() == 0 && !(stoppedAfterRunning(targets) && !debugServed()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    simulation->Release(false);
    broker->Release();
    // A signal counts at every stage, the end of the run included.
    if (signalStatus() != 0)
        return signalStatus();
    // A fatal error, or a cycle limit the first processor refused, ended it.
    return qor_run_failed() != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    meridan_run::RunRequest request;
    std::string const problem = meridan_run::parseCommandLine(argc, argv, kelvaneTables(), &request);
    if (!problem.empty())
        return usageError(problem);
    if (request.help) {
        std::fputs(meridan_run::helpText(kelvaneTables()).c_str(), stdout);
        return 0;
    }
    if (request.version) {
        std::fputs(qor_startup_version_banner(), stdout);
        return 0;
    }
    raiseOpenFileLimit();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction abortAction = {};
    abortAction.sa_handler = onAbort;
    sigemptyset(&abortAction.sa_mask);
    sigaction(SIGABRT, &abortAction, nullptr);
    return run(request);
}
