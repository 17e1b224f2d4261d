#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/RunStatistics.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qor {

namespace text = engine_msg;

namespace simulation_engine_limits_detail {

constexpr std::uint64_t kLargestStep = 0xFFFFFFFFu;

/// User time, kernel time and wall-clock time, microseconds.
void sample(std::uint64_t (&values)[3])
{
    os_process_times_t times{0, 0};
    os_get_process_times(&times);
    values[0] = times.user;
    values[1] = times.kernel;
    os_get_system_time_us(&values[2]);
}

double secondsBetween(std::uint64_t from, std::uint64_t to)
{
    return static_cast<double>(static_cast<std::int64_t>(to - from)) / 1e6;
}

bool singleThreaded()
{
    return VLMEnvironmentVariables::is_env_present(text::kSingleThreadedVariable);
}

char const* trueOrFalse(bool value)
{
    return value ? "true" : "false";
}

}  // namespace simulation_engine_limits_detail

namespace seld = simulation_engine_limits_detail;

// ---- Time limits ----

void SimulationEngine::initCpuTimeLimits()
{
    if (seld::singleThreaded())
        return;
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceInitCpuTimeLimits);
    if (m_limitEvent == nullptr)
        os_event_create(&m_limitEvent, true, false);
    m_limitThread = std::thread([this] {
        os_set_thread_name(nullptr, text::kLimitThreadName);
        runThread();
    });
}

void SimulationEngine::endCpuTimeLimits(bool quiet)
{
    if (seld::singleThreaded())
        return;
    if (!quiet)
        kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceEndCpuTimeLimits);
    if (!m_limitThread.joinable())
        return;
    os_event_set(m_limitEvent);
    {
        zg::ThreadWait waiting(text::kWaitForLimitThread);
        m_limitThread.join();
    }
    os_close_handle(m_limitEvent);
    m_limitEvent = nullptr;
}

void SimulationEngine::runThread()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceRunThread, m_cpuTimeLimit,
                      m_runTimeLimit);
    bool const cpuLimited = m_cpuTimeLimit >= 0.0;
    bool const runLimited = m_runTimeLimit >= 0.0;
    if (!cpuLimited && !runLimited) {
        zg::ThreadWait waiting(text::kWaitForRunEnd);
        os_event_wait_forever(m_limitEvent);
        return;
    }
    char const* reason = nullptr;
    while (reason == nullptr) {
        unsigned const wait = limitWaitMilliseconds(m_cpuTimeLimit, m_runTimeLimit);
        std::uint64_t before[3];
        seld::sample(before);
        bool ended;
        {
            zg::ThreadWait waiting(text::kWaitForRunEnd);
            ended = !os_event_wait(m_limitEvent, wait);
        }
        if (ended)
            return;
        std::uint64_t after[3];
        seld::sample(after);
        m_cpuTimeLimit -= seld::secondsBetween(before[0], after[0]) + seld::secondsBetween(before[1], after[1]);
        m_runTimeLimit -= seld::secondsBetween(before[2], after[2]);
        if (cpuLimited && m_cpuTimeLimit <= 0.0)
            reason = text::kCpuTimeExceeded;
        else if (runLimited && m_runTimeLimit <= 0.0)
            reason = text::kRunTimeExceeded;
    }
    qor_report_handler_if* handler = get_report_handler();
    if (handler->get_verbosity_level() >= 200)
        handler->info(text::kStoppingReason, text::kSourceEngine, __LINE__, "%s", reason);
    requestShutdown();
    ++m_errorCount;
}

// ---- Cycle limit ----

void SimulationEngine::runWithCycleLimit()
{
    vexal::VOKATargetInfo_t const* first = firstSoftwareTarget();
    vexal::VOKA* voka = nullptr;
    if (first != nullptr) {
        auto const found = m_vokaByName.find(first->instanceName);
        if (found != m_vokaByName.end() && found->second != nullptr)
            voka = static_cast<vexal::VOKA*>(found->second->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
    }
    if (voka == nullptr) {
        std::fputs(text::kCycleLimitNoTarget, stderr);
        vokaExecPortRun();
        return;
    }
    char const* failure = nullptr;
    if (m_cycleLimit > seld::kLargestStep) {
        std::string const command = text::kCycleLimitBypassPrefix + std::to_string(m_cycleLimit);
        vexal::VOKAReturn_t const status =
            voka->VOKAXfaceBypass(static_cast<std::uint32_t>(command.size() + 1), command.c_str(), 0, nullptr);
        if (status != vexal::VOKA_STATUS_OK) {
            if (status == vexal::VOKA_STATUS_UnknownCommand)
                std::fputs(text::kCycleLimitUnsupported, stderr);
            failure = text::kCycleLimitBypassFailed;
        }
    } else if (voka->VOKAExecSingleStep(static_cast<std::uint32_t>(m_cycleLimit), true, false) !=
               vexal::VOKA_STATUS_OK) {
        failure = text::kCycleLimitStepFailed;
    }
    if (failure == nullptr)
        return;
    std::fputs(failure, stderr);
    std::fflush(stderr);
    // Nothing would run or end the simulation the debug set-up holds back:
    // the run ends as failed.
    ++m_errorCount;
    endRunAsFailed();
}

// ---- Statistics ----

void SimulationEngine::initStatistics()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceInitStatistics,
                      seld::trueOrFalse(m_statEnabled));
    if (!m_statEnabled)
        return;
    seld::sample(m_statStart);
    m_statHasSubsystem = !m_kivs.empty();
}

void SimulationEngine::collectStatistics()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTraceCollectStatistics,
                      seld::trueOrFalse(m_statEnabled));
    if (!m_statEnabled)
        return;
    seld::sample(m_statEnd);
    std::size_t const prefix = m_singleKiv && m_kivs.size() == 1 ? m_kivs.front().first.size() + 1 : 0;
    for (vexal::VOKATargetInfo_t const* record : m_targets) {
        if (record->executesSoftware == 0)
            continue;
        vexal::VOKA* target = GetTarget(record->id);
        auto* voka = target == nullptr
                         ? nullptr
                         : static_cast<vexal::VOKA*>(target->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
        std::uint64_t count = 0;
        if (voka == nullptr || voka->VOKAGetInstructionCount(&count) != vexal::VOKA_STATUS_OK)
            continue;
        std::string const name = record->instanceName;
        m_instructionCounts[name.substr(std::min(prefix, name.size()))] = count;
    }
}

void SimulationEngine::printStatistics()
{
    kCallTrace.report(text::kClassEngine, text::kSourceEngine, __LINE__, text::kTracePrintStatistics,
                      seld::trueOrFalse(m_statEnabled));
    if (!m_statEnabled)
        return;
    m_statEnabled = false;
    // A run that never started (a start-up that failed, a host that gave up
    // before it instantiated the platform) has no start sample, and so no
    // statistics: its times would count from the clocks' epoch.
    if (m_statStart[2] == 0)
        return;
    RunStatistics statistics;
    statistics.simulatedSeconds = m_scheduler != nullptr ? m_scheduler->getCurrentSimulationTimeSeconds() : 0.0;
    statistics.userSeconds = seld::secondsBetween(m_statStart[0], m_statEnd[0]);
    statistics.systemSeconds = seld::secondsBetween(m_statStart[1], m_statEnd[1]);
    statistics.wallSeconds = seld::secondsBetween(m_statStart[2], m_statEnd[2]);
    statistics.hasSubsystem = m_statHasSubsystem;
    statistics.instructionCounts = m_instructionCounts;
    statistics.peakMemoryBytes = os_get_peak_memory_usage();
    std::string const table = formatRunStatistics(getName(), statistics);
    std::fwrite(table.data(), 1, table.size(), stdout);
    std::fflush(stdout);
}

}  // namespace qor
