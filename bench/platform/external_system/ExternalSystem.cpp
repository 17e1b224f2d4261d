// One simulated second of the external system's test top, idle, run through
// the engine as a host runs the platform, beside its floor in this binary:
//   BM_QuantumTimerAloneOneSimulatedSecond: the test top's clocks and 1 us
//     quantum timer alone (the same expiries);
//   BM_IdleExternalSystemOneSimulatedSecond: the whole test top, the
//     external system and its harness idle beside the quantum timer (goal:
//     at most 1.2 times the floor).
//
// The kernel elaborates one platform per process, so each side runs in a child
// process of its own, forked before any simulation exists here. The child
// runs the top for a slice of host time per iteration and answers with its
// process CPU time per simulated second over the slice; the benchmark
// reports that as the iteration's (manual) time.

#include "Framework/engine/ModuleBase.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/platform/external_system/support/EngineMain.h"
#include "tests/support/WaitForExecMode.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <systemc>
#include <thread>
#include <unistd.h>

namespace extsys_bench {

// Host time per slice.
constexpr std::chrono::milliseconds kSlice(100);

bool quantumOnly = false;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool readAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t const done = read(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

/// What the child answers per slice.
struct Answer
{
    /// CPU seconds per simulated second; negative when the run failed.
    double cpuPerSimulatedSecond = -1;
    double simulatedSeconds = 0;
    /// The top's targets, its own included.
    double targets = 0;
};

/// The child: instantiates the platform stopped, then per command byte runs
/// it for one slice and answers. Ends with the command pipe.
[[noreturn]] void serve(int commands, int answers)
{
    // The platform's banners and messages stay out of the report; a failure
    // shows as the benchmark's error.
    int const null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    extsys_engine::useQuantumOnlyTop(quantumOnly);
    extsys_engine::Session session;
    vexal::VOKA* top = session.ready() ? session.target(session.targets.front().instanceName) : nullptr;
    double const targetCount = static_cast<double>(session.targets.size());
    bool ready = top != nullptr && zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop);
    char command = 0;
    while (readAll(commands, &command, 1)) {
        Answer answer;
        answer.targets = targetCount;
        if (ready) {
            double const simulatedBefore = sc_core::sc_time_stamp().to_seconds();
            double const cpuBefore = processCpuSeconds();
            ready = top->VOKAExecContinue() == vexal::VOKA_STATUS_OK;
            std::this_thread::sleep_for(kSlice);
            ready = ready && top->VOKAExecStop() == vexal::VOKA_STATUS_OK &&
                    zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop);
            double const simulated = sc_core::sc_time_stamp().to_seconds() - simulatedBefore;
            answer.simulatedSeconds = simulated;
            if (ready && simulated > 0)
                answer.cpuPerSimulatedSecond = (processCpuSeconds() - cpuBefore) / simulated;
        }
        if (write(answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer))
            break;
    }
    _exit(0);
}

/// A child serving one side, from fork to wait.
class Side
{
public:
    explicit Side(bool alone)
    {
        int commands[2];
        int answers[2];
        if (pipe(commands) != 0 || pipe(answers) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(commands[1]);
            close(answers[0]);
            quantumOnly = alone;
            serve(commands[0], answers[1]);
        }
        close(commands[0]);
        close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
    }
    ~Side()
    {
        if (commands_ >= 0)
            close(commands_);
        if (answers_ >= 0)
            close(answers_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    Side(Side const&) = delete;
    Side& operator=(Side const&) = delete;

    /// One slice; a failed run or a lost child answers a negative time.
    Answer slice()
    {
        char const command = 'r';
        Answer answer;
        if (pid_ <= 0 || write(commands_, &command, 1) != 1 || !readAll(answers_, &answer, sizeof answer))
            return Answer();
        return answer;
    }

private:
    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

void runSide(benchmark::State& state, bool alone)
{
    Side side(alone);
    // The first run after the start pays for what the platform sets up on
    // first use.
    if (side.slice().cpuPerSimulatedSecond < 0)
        state.SkipWithError("the platform did not run");
    Answer last;
    double simulated = 0;
    for (auto _ : state) {
        last = side.slice();
        if (last.cpuPerSimulatedSecond < 0) {
            state.SkipWithError("the platform did not run");
            break;
        }
        simulated += last.simulatedSeconds;
        state.SetIterationTime(last.cpuPerSimulatedSecond);
    }
    // What ran: the top's targets and the simulated seconds per slice.
    state.counters["targets"] = last.targets;
    state.counters["simulated_s_per_slice"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
}

void BM_QuantumTimerAloneOneSimulatedSecond(benchmark::State& state)
{
    runSide(state, true);
}
BENCHMARK(BM_QuantumTimerAloneOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_IdleExternalSystemOneSimulatedSecond(benchmark::State& state)
{
    runSide(state, false);
}
BENCHMARK(BM_IdleExternalSystemOneSimulatedSecond)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace extsys_bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
