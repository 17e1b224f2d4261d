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
// not start. A line "hold" on standard input keeps the simulation thread busy,
// as a long step of the models would, until a line "release"; the program
// prints "held" once it is.
#include "tests/Framework/engine/SimulationThread.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

/// Reports the simulation running between a debugger's run and stop.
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
};

/// Serves "hold" and "release" from standard input on a thread of its own,
/// until the input ends; the process may end meanwhile.
void serveHoldCommands(HostController& controller)
{
    struct Hold
    {
        std::mutex mutex;
        std::condition_variable released;
        bool held = false;
    };
    static Hold* const hold = new Hold;
    std::thread([&controller] {
        char line[64];
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
            if (std::strcmp(line, "hold\n") == 0) {
                {
                    std::lock_guard<std::mutex> lock(hold->mutex);
                    hold->held = true;
                }
                // post waits until the work is done: on a thread of its own,
                // so that "release" is still read.
                std::thread([&controller] {
                    controller.post([] {
                        std::printf("held\n");
                        std::fflush(stdout);
                        std::unique_lock<std::mutex> lock(hold->mutex);
                        hold->released.wait(lock, [] { return !hold->held; });
                    });
                }).detach();
            } else if (std::strcmp(line, "release\n") == 0) {
                {
                    std::lock_guard<std::mutex> lock(hold->mutex);
                    hold->held = false;
                }
                hold->released.notify_all();
            }
        }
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
    if (engine->taviPort() == 0)
        return 1;
    serveHoldCommands(*controller);
    controller->serve();
    subsystem.base->end_of_simulation();
    engine->end();
    std::printf("simulation ended\n");
    std::fflush(stdout);
    return 0;
}
