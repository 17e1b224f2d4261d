#ifndef BENCH_SUPPORT_ENGINESLICES_H
#define BENCH_SUPPORT_ENGINESLICES_H

// A platform run through the engine as a host runs it, for slices of host
// time, beside its floor in the same binary. The kernel elaborates one
// platform per process, so each side runs in a child process of its own,
// forked before any simulation exists in the benchmark. The child runs the
// platform for a slice of host time per iteration and answers with its
// process CPU time per simulated second over the slice; the benchmark reports
// that as the iteration's (manual) time.

#include "Framework/zg/interfaces/VOKA.h"

#include "tests/support/WaitForExecMode.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <systemc>
#include <thread>
#include <unistd.h>

namespace engine_slices {

// Host time per slice: a third of a simulated second or more at the idle
// platform's speed.
constexpr std::chrono::milliseconds kSlice(100);

/// Opens the platform in the child, stopped: the floor or the platform
/// itself; returns its top target (null on failure) and sets the number of
/// targets listed.
using OpenTop = vexal::VOKA* (*)(bool floor, double* targets);

inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline bool readAll(int fd, void* data, std::size_t size)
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
    /// The platform's targets, the top's included.
    double targets = 0;
};

/// The child: opens the platform stopped, then per command byte runs it for
/// one slice and answers. Ends with the command pipe.
[[noreturn]] inline void serve(int commands, int answers, bool floor, OpenTop openTop)
{
    // The platform's banners and messages stay out of the report; a failure
    // shows as the benchmark's error.
    int const null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    double targetCount = 0;
    vexal::VOKA* const top = openTop(floor, &targetCount);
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
    Side(bool floor, OpenTop openTop)
    {
        int commands[2];
        int answers[2];
        if (pipe(commands) != 0 || pipe(answers) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(commands[1]);
            close(answers[0]);
            serve(commands[0], answers[1], floor, openTop);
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

/// Runs one side for the benchmark's iterations: the floor, or the platform.
inline void runSide(benchmark::State& state, bool floor, OpenTop openTop)
{
    Side side(floor, openTop);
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
    // What ran: the platform's targets and the simulated seconds per slice.
    state.counters["targets"] = last.targets;
    state.counters["simulated_s_per_slice"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
}

}  // namespace engine_slices

#endif
