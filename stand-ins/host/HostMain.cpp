// meridan-run: a command-line host of the platform. It reads the options,
// starts Kelvane's broker, hands the engine its start-up settings, instantiates
// the platform with the -C parameters, lets the engine run it, and ends it on a
// limit, a listing, the simulation stopping (without a debug server), a
// debugger's shutdown request, a fatal error, Ctrl-C or SIGTERM. Exit status: 0
// after an end, 1 when the platform could not start or the run ended as failed,
// 2 for usage errors, 130 or 143 after SIGINT or SIGTERM.

#include "Framework/engine/QorApi.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/support/ValueParsers.h"
#include "stand-ins/host/CommandLine.h"
#include "stand-ins/host/Messages.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

class ErrorCallback final : public vexal::VOKAErrorCallback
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
    void Error(uint32_t, uint32_t, uint32_t, char const* message) override
    {
        if (message == nullptr)
            return;
        std::fprintf(stderr, "%s%s\n", run_msg::kPrefix, message);
    }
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

std::vector<vexal::VOKAParameterInfo_t> parameterInfos(vexal::VOKASimulationFactory* factory)
{
    std::vector<vexal::VOKAParameterInfo_t> infos(4096);
    std::uint32_t count = 0;
    if (factory->GetParameterInfos(0, static_cast<std::uint32_t>(infos.size()), infos.data(), &count) !=
        vexal::VOKA_STATUS_OK)
        count = 0;
    infos.resize(count);
    return infos;
}

// The -C values as the factory takes them, ended by the blank record; "" or
// the error text.
std::string parameterValues(meridan_run::RunRequest const& request,
                            std::vector<vexal::VOKAParameterInfo_t> const& infos,
                            std::vector<vexal::VOKAParameterValue_t>* values)
{
    namespace msg = run_msg;
    for (auto const& [name, text] : request.parameters) {
        vexal::VOKAParameterInfo_t const* info = nullptr;
        for (vexal::VOKAParameterInfo_t const& candidate : infos) {
            if (name == candidate.name)
                info = &candidate;
        }
        if (info == nullptr) {
            std::string error = msg::kUnknownParameter;
            return error.replace(error.find("%s"), 2, name);
        }
        vexal::VOKAParameterValue_t value(info->id, info->dataType, 0, "");
        bool bad = false;
        if (info->dataType == vexal::VOKA_PARAM_BOOL) {
            value.intValue = zg::parseBool(text, &bad) ? 1 : 0;
        } else if (info->dataType == vexal::VOKA_PARAM_INT) {
            char const* stop = nullptr;
            value.intValue = zg::parseInteger(text.c_str(), &stop);
            bad = text.empty() || stop == nullptr || *stop != '\0';
        } else {
            bad = text.size() >= sizeof value.stringValue;
            std::snprintf(value.stringValue, sizeof value.stringValue, "%s", text.c_str());
        }
        if (bad) {
            std::string error = msg::kParameterValue;
            error.replace(error.find("%s"), 2, text);
            return error.replace(error.find("%s"), 2, name);
        }
        values->push_back(value);
    }
    values->emplace_back();
    return std::string();
}

// The software targets whose stop ends a run without a debug server.
std::vector<vexal::VOKA*> softwareTargets(vexal::VOKASimulation* simulation)
{
    std::vector<vexal::VOKATargetInfo_t> targets(256);
    std::uint32_t count = 0;
    std::vector<vexal::VOKA*> result;
    if (simulation->GetTargetInfos(0, static_cast<std::uint32_t>(targets.size()), targets.data(), &count) !=
        vexal::VOKA_STATUS_OK)
        return result;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (targets[i].executesSoftware == 0)
            continue;
        if (vexal::VOKA* const target = simulation->GetTarget(targets[i].id))
            result.push_back(target);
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
        return 1;
    }
    qor::qor_enable_debug(false, true, true);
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
        for (vexal::VOKAParameterInfo_t const& info : infos)
            std::printf("%-40s %-12s %s\n", info.name, info.defaultString, info.description);
        broker->Release();
        return 0;
    }
    std::vector<vexal::VOKAParameterValue_t> values;
    std::string const problem = parameterValues(request, infos, &values);
    if (!problem.empty()) {
        broker->Release();
        return usageError(problem);
    }

    std::fputs(msg::kPlaceholder, stderr);
    SimulationCallback simulationCallback;
    ErrorCallback errorCallback;
    vexal::VOKASimulation* const simulation =
        factory->Instantiate(values.data(), &errorCallback, &simulationCallback, nullptr);
    if (simulation == nullptr) {
        broker->Release();
        std::fprintf(stderr, "%s%s", msg::kPrefix, msg::kNoSimulation);
        return 1;
    }
    std::vector<vexal::VOKA*> const targets =
        request.taviServer ? std::vector<vexal::VOKA*>() : softwareTargets(simulation);
    while (!shutdownRequested.load() && receivedSignal.load() == 0 && !stoppedAfterRunning(targets))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    int const signal = receivedSignal.load();
    simulation->Release(false);
    broker->Release();
    if (signal == SIGINT)
        return 130;
    if (signal == SIGTERM)
        return 143;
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
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return run(request);
}
