// Fuzz target for the engine's checkpoint restore: the input is the whole
// stream file "SIMULATIONENGINE-root" of a checkpoint directory. The restore
// must end with E_ok or E_error_restoring_checkpoint and nothing else.

#include "Framework/engine/QorApi.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/tavi/TaviErrorCode.h"

#include "tests/support/QuietController.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Setup
{
    Setup()
    {
        char const* base = std::getenv("TMPDIR");
        directory = std::string(base != nullptr ? base : "/tmp") + "/engine-checkpoint.XXXXXX";
        if (mkdtemp(&directory[0]) == nullptr)
            std::abort();
        file = directory + "/SIMULATIONENGINE-root";
        // Lives until the process ends, as the engine does.
        auto* controller = new zg_test::QuietController;
        qor::qor_initialize("Meridan", controller);
        engine = qor::SimulationEngine::getSimulationEngine();
        require(engine != nullptr);
    }
    ~Setup()
    {
        unlink(file.c_str());
        rmdir(directory.c_str());
    }
    std::string directory;
    std::string file;
    qor::SimulationEngine* engine = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Setup setup;
    std::FILE* out = std::fopen(setup.file.c_str(), "wb");
    if (out == nullptr)
        return 0;
    if (size != 0)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    tavi::q0lyn::TaviErrorCode const result = setup.engine->restoreEngineCheckpoint(setup.directory);
    require(result == tavi::q0lyn::E_ok || result == tavi::q0lyn::E_error_restoring_checkpoint);
    return 0;
}
