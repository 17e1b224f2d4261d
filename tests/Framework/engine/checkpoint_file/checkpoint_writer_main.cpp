// For the outside reader of the engine's checkpoint file:
//   checkpoint_writer save DIR QUANTUM LATENCY  sets the scheduler's timing and
//                                                saves the engine into DIR;
//   checkpoint_writer restore DIR               restores it from DIR and prints
//                                                "QUANTUM LATENCY".
// Exit status 0 on success, 1 when the engine refused, 2 for bad arguments.

#include "Framework/engine/QorApi.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/tavi/TaviErrorCode.h"

#include "tests/support/QuietController.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    bool const save = argc == 5 && std::strcmp(argv[1], "save") == 0;
    bool const restore = argc == 3 && std::strcmp(argv[1], "restore") == 0;
    if (!save && !restore)
        return 2;
    // Lives until the process ends, as the engine does.
    auto* controller = new zg_test::QuietController;
    qor::qor_initialize("Meridan", controller);
    qor::SimulationEngine* engine = qor::SimulationEngine::getSimulationEngine();
    if (engine == nullptr)
        return 1;
    if (save) {
        controller->scheduler.setGlobalQuantum(std::strtoull(argv[3], nullptr, 0));
        controller->scheduler.setMinSyncLatency(std::strtoull(argv[4], nullptr, 0));
        return engine->saveEngineCheckpoint(argv[2]) == tavi::q0lyn::E_ok ? 0 : 1;
    }
    if (engine->restoreEngineCheckpoint(argv[2]) != tavi::q0lyn::E_ok)
        return 1;
    std::printf("%llu %llu\n", static_cast<unsigned long long>(controller->scheduler.getGlobalQuantum(0)),
                static_cast<unsigned long long>(controller->scheduler.getMinSyncLatency(0)));
    return 0;
}
