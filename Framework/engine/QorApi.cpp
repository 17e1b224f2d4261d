#include "Framework/engine/QorApi.h"

#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/scheduler/SchedulerTime.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstdio>
#include <cstdlib>

namespace qor {

namespace text = engine_msg;

namespace qor_api_detail {

/// The variables qor_initialize reports, in this order.
constexpr char const* kReportedEnvironment[] = {
    "TOVARO_DISABLE_TA",
    "TOVARO_AUTO_SYNC",
    "TOVARO_DISABLE_NON_DMI_AUTO_SYNC",
    "TOVARO_DISABLE_GENERIC_TIMERS_AUTO_SYNC",
    "TOVARO_DISABLE_BARRIER_AUTO_SYNC",
    "TOVARO_DISABLE_SIGNAL_AUTO_SYNC",
    "TOVARO_ICACHE_PREFETCH_ENABLED",
    "TOVARO_ICACHE_PREFETCH_LEVEL",
    "TOVARO_ICACHE_NPREFETCH",
    "TOVARO_ENABLE_DCACHE_PREFETCH",
    "TOVARO_ENABLE_TIMER_LOCAL_TIME",
    "TOVARO_YIELD_IS_NOP",
    "ZG_ENABLE_VOKA_LOG",
    "VLM_ALLOW_DEBUG_PLUGIN",
    "VLM_PLUGINS",
    "VLM_PLUGINS_VERBOSE",
    "VLM_TRACE_PLUGINS_VERBOSE",
    "VLM_QOR_DEPRECATION_WARNINGS",
    "VLM_QOR_VERBOSITY_LEVEL",
    "VLM_QOR_ENABLE_ASYNC_REPORT",
    "VLM_QOR_ASYNC_REPORT_MAX_SIZE",
    "QOR_KIV_VERBOSE",
    "VLM_QOR_DISABLE_IDLE",
    "VLM_QOR_STOP_PERIOD",
    "VLM_QOR_DISABLE_VOKA_PROXYING",
    "VLM_QOR_DISABLE_NON_DEFAULT_SYSC_ACTIONS",
};

constexpr int kTraceLevel = 500;

[[noreturn]] void fatal(char const* what, char const* call, std::string const& id)
{
    std::fputs(text::kFatalPrefix, stderr);
    std::fputs(what, stderr);
    std::fputs(call, stderr);
    std::fputs(id.c_str(), stderr);
    std::fputs(text::kFatalSuffix, stderr);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace qor_api_detail

namespace qad = qor_api_detail;

void qor_initialize(std::string const& id, qor_simcontrol_if* controller)
{
    if (controller == nullptr)
        qad::fatal(text::kNullController, text::kInitializeCall, id);
    qor_report_handler_if* handler = controller->get_report_handler();
    if (handler == nullptr)
        qad::fatal(text::kNoReportHandler, text::kQorInitializeCall, id);
    set_process_report_handler(handler);
    kCallTrace.report(text::kClassInitialize, text::kSourceSimconfig, __LINE__, text::kTraceInitializeId, id.c_str());

    std::string proxying;
    if (!VLMEnvironmentVariables::get_env_if_present("VLM_QOR_DISABLE_VOKA_PROXYING", proxying, true) ||
        proxying.empty())
        VLMEnvironmentVariables::set_env_nonempty("VLM_QOR_DISABLE_VOKA_PROXYING", "0");
    std::string disableTa;
    if (!VLMEnvironmentVariables::get_env_if_present("TOVARO_DISABLE_TA", disableTa, true) || disableTa.empty())
        disableTa = "0";

    if (handler->get_verbosity_level() >= qad::kTraceLevel) {
        std::string const banner = qor_get_version_banner();
        kCallTrace.report(text::kClassInitialize, text::kSourceSimconfig, __LINE__, text::kTraceBanner, banner.c_str());
        for (char const* name : qad::kReportedEnvironment) {
            std::string value;
            std::string line = name;
            line += '=';
            line += VLMEnvironmentVariables::get_env_if_present(name, value, true) ? value : text::kNotSet;
            handler->info(qad::kTraceLevel, id.c_str(), text::kSourceSimconfig, __LINE__, "%s", line.c_str());
        }
    }

    SimulationEngine::create(id, controller);
    if (!zg::parseBool(disableTa))
        qor_load_plugin(text::kInstPrefetchEntry);
}

bool qor_set_parameter(std::string const& name, std::string const& value)
{
    return SimulationEngine::getSimulationEngine()->setParameter(name, value);
}

void qor_set_single_kiv()
{
    SimulationEngine::getSimulationEngine()->setSingleKiv();
}

void qor_load_plugin(std::string const& entry)
{
    SimulationEngine::getSimulationEngine()->loadPlugin(entry);
}

void qor_enable_debug(bool vokaServer, bool runSimulation, bool debugOnly)
{
    SimulationEngine::getSimulationEngine()->enableDebug(vokaServer, runSimulation, debugOnly);
}

void qor_set_min_sync_latency(double seconds)
{
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = SimulationEngine::getSimulationEngine()->scheduler();
    if (scheduler != nullptr)
        scheduler->setMinSyncLatency(zg::secondsToTicks(seconds, scheduler));
}

}  // namespace qor
