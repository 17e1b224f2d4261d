// A simulation host for debuggers in other processes: the simulation engine
// on a controller without kernel, one exported subsystem of the fake
// platform, and the engine's debug-protocol server on the given connection.
// The main thread is the simulation thread: it serves the requests that the
// engine queues for it until a debugger requests the shutdown, then ends the
// simulation.
//
// Usage: engine_tavi_host CONNECTION_SPEC
// The engine prints "Tavi server started listening to port N" once it serves;
// the program ends with status 0 after the shutdown, 1 when the server did
// not start, after writing the engine's reasons to standard error. Lines on
// standard input:
//   hold     keeps the simulation thread busy, as a long step of the models
//            would, until "release"; the program prints "held" once it is,
//            then "queued" each time a request wakes the simulation thread
//            meanwhile (the request is in the engine's queue by then).
//   release  ends the hold.
//   linger   keeps the program and its server after the end of the
//            simulation, which it prints as "simulation ended", until "exit"
//            (or the end of the input): debuggers still talk to the engine.
//            The program prints "lingering" once it will; a simulation that
//            ends before does not linger.
//   leave    ends the program with std::exit instead of a return from main:
//            the subsystem is never destroyed, so the engine goes with the
//            process's static destructors while its server and instance are
//            kept to the process end, as in a host that exits from its model.
#include "tests/Framework/engine/SimulationThread.h"
#include "tests/support/RecordingReportHandler.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

/// What standard input asked for; shared by the command reader, the
/// simulation thread and the engine's wake-ups from connection threads.
struct Commands
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool linger = false;
    bool leave = false;
    bool exit = false;
};

Commands& commands()
{
    // Outlives every thread: the reader may still run as the process ends.
    static Commands* const made = new Commands;
    return *made;
}

/// Reports the simulation running between a debugger's run and stop, and
/// the requests that wake it while it is held.
class HostController : public engine_test::WakingController
{
public:
    void run() override
    {
        FakeController::run();
        running = true;
    }
    void stop() override
    {
        FakeController::stop();
        running = false;
    }
    void wake_up() override
    {
        WakingController::wake_up();
        Commands& state = commands();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.held) {
            std::printf("queued\n");
            std::fflush(stdout);
        }
    }
};

/// Serves the commands of standard input on a thread of its own, until the
/// input ends; the process may end meanwhile.
void serveCommands(HostController& controller)
{
    std::thread([&controller] {
        Commands& state = commands();
        char line[64];
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
            if (std::strcmp(line, "hold\n") == 0) {
                {
                    std::lock_guard<std::mutex> lock(state.mutex);
                    state.held = true;
                }
                // post waits until the work is done: on a thread of its own,
                // so that "release" is still read.
                std::thread([&controller, &state] {
                    controller.post([&state] {
                        std::unique_lock<std::mutex> lock(state.mutex);
                        std::printf("held\n");
                        std::fflush(stdout);
                        state.changed.wait(lock, [&state] { return !state.held; });
                    });
                }).detach();
            } else if (std::strcmp(line, "release\n") == 0) {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.held = false;
                state.changed.notify_all();
            } else if (std::strcmp(line, "linger\n") == 0) {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.linger = true;
                std::printf("lingering\n");
                std::fflush(stdout);
            } else if (std::strcmp(line, "leave\n") == 0) {
                std::lock_guard<std::mutex> lock(state.mutex);
                state.leave = true;
            } else if (std::strcmp(line, "exit\n") == 0) {
                break;
            }
        }
        std::lock_guard<std::mutex> lock(state.mutex);
        state.exit = true;
        state.changed.notify_all();
    }).detach();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CONNECTION_SPEC\n", argv[0]);
        return 2;
    }
    setenv("TAVI_PRINT_PORT_NUMBER", "1", 1);
    // Outlives the engine, which lives until the process ends.
    static HostController* const controller = new HostController;
    qor::qor_initialize("Meridan", controller);
    qor::SimulationEngine* engine = qor::SimulationEngine::getSimulationEngine();
    qor::qor_enable_debug(false, false, true);
    engine_test::Subsystem subsystem;
    engine_test::elaborate(subsystem);
    engine->startTaviServer(argv[1]);
    if (engine->taviPort() == 0) {
        // The engine reports why to the controller, which keeps its reports.
        std::fprintf(stderr, "engine_tavi_host: the Tavi server did not start on %s\n", argv[1]);
        for (zg_test::RecordingReportHandler::Report const& report : controller->reports.reports())
            if (report.kind == "error" || report.kind == "fatal")
                std::fprintf(stderr, "%s: %s: %s\n", report.kind.c_str(), report.type.c_str(), report.text.c_str());
        return 1;
    }
    serveCommands(*controller);
    controller->serve();
    subsystem.base->end_of_simulation();
    engine->end();
    std::printf("simulation ended\n");
    std::fflush(stdout);
    Commands& state = commands();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (state.linger)
        state.changed.wait(lock, [&state] { return state.exit; });
    if (state.leave) {
        lock.unlock();
        std::exit(0);
    }
    return 0;
}
