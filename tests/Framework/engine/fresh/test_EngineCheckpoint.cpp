// The engine's own checkpoint and the checkpoints at the start and the end
// of the simulation.

#include "Framework/engine/SimulationEngine.h"
#include "Framework/tavi/TaviErrorCode.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine_test::contentOf;
using engine_test::controller;
using engine_test::startEngine;
using engine_test::Subsystem;
using engine_test::warnings;
namespace tq = tavi::q0lyn;

TEST(EngineCheckpoint, SavesAndRestoresTheSchedulerTimingOnly)
{
    qor::SimulationEngine* engine = startEngine();
    zg_test::ManualScheduler& scheduler = controller().scheduler;
    scheduler.setGlobalQuantum(1234);
    scheduler.setMinSyncLatency(56);
    zg_test::TempDir dir;
    ASSERT_EQ(tq::E_ok, engine->saveEngineCheckpoint(dir.path()));
    std::string const saved = contentOf(dir.file("SIMULATIONENGINE-root"));
    for (char const* member : {"\"qor::Scheduler\"", "\"global_quantum\"", "\"min_sync_latency\"",
                               "\"current_simulated_time\"", "\"qor::SimulationEngine\"", "1234", "56"})
        EXPECT_NE(std::string::npos, saved.find(member)) << member << " in " << saved;
    // Overwrites both values after saving, so 1234 and 56 can come back only from the file.
    scheduler.setGlobalQuantum(1);
    scheduler.setMinSyncLatency(2);
    ASSERT_EQ(tq::E_ok, engine->restoreEngineCheckpoint(dir.path()));
    EXPECT_EQ(1234u, scheduler.getGlobalQuantum(0));
    EXPECT_EQ(56u, scheduler.getMinSyncLatency(0));
}

// The temporary directory exists but its "missing" entry does not, and neither call creates it.
// Each call returns its own error code and leaves exactly one warning, whose text ends in a
// newline.
TEST(EngineCheckpoint, MissingDirectoryIsReported)
{
    qor::SimulationEngine* engine = startEngine();
    zg_test::TempDir dir;
    EXPECT_EQ(tq::E_error_restoring_checkpoint, engine->restoreEngineCheckpoint(dir.file("missing")));
    EXPECT_EQ(tq::E_error_saving_checkpoint, engine->saveEngineCheckpoint(dir.file("missing")));
    EXPECT_EQ((std::vector<std::string>{"Simulation engine checkpoint did not restore correctly.\n"}),
              warnings("restore command failed"));
    EXPECT_EQ((std::vector<std::string>{"Simulation engine checkpoint did not save correctly.\n"}),
              warnings("save command failed"));
}

TEST(EngineCheckpoint, RestoredAtTheStartAndSavedAtTheEnd)
{
    qor::SimulationEngine* engine = startEngine();
    zg_test::ManualScheduler& scheduler = controller().scheduler;
    zg_test::TempDir restoreFrom;
    zg_test::TempDir saveTo;
    // 777 goes into the checkpoint and 3 replaces it in the scheduler, so reading 777 after the
    // elaboration proves that the restore took place.
    scheduler.setGlobalQuantum(777);
    ASSERT_EQ(tq::E_ok, engine->saveEngineCheckpoint(restoreFrom.path()));
    scheduler.setGlobalQuantum(3);
    // Both directories are set before the subsystem is elaborated, since the restore has happened
    // by the time elaboration returns.
    engine->setRestoreDirectory(restoreFrom.path());
    engine->setSaveDirectory(saveTo.path());
    {
        // The inner scope sets the moment of the save: while the subsystem lives there is no file
        // in the save directory, and its destruction writes one.
        Subsystem subsystem;
        engine_test::elaborate(subsystem);
        EXPECT_EQ(777u, scheduler.getGlobalQuantum(0));
        EXPECT_FALSE(std::filesystem::exists(saveTo.file("SIMULATIONENGINE-root")));
    }
    EXPECT_TRUE(std::filesystem::exists(saveTo.file("SIMULATIONENGINE-root")));
    // The test makes neither of these calls itself and so sees no return code; a failed restore or
    // save would show up as a warning.
    EXPECT_TRUE(warnings("restore command failed").empty());
    EXPECT_TRUE(warnings("save command failed").empty());
}

}  // namespace
