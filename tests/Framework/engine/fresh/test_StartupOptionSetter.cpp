// The exported setter of the engine's start-up settings, by name, on the
// process's engine: every setting's value forms, and the refusal once the
// platform has been instantiated. Beside it the exported query whether the
// run ended as failed.

#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartupOptions.h"
#include "Framework/zg/support/FatalMessageAbort.h"

#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Maps the null the setter returns for an accepted setting to "", because building a std::string
// from a null pointer is undefined. Both outcomes then compare as text in one expectation.
std::string set(char const* name, char const* value)
{
    char const* const error = qor_set_startup_option(name, value);
    return error != nullptr ? error : "";
}

TEST(StartupOptionSetter, ValueFormsOfEverySetting)
{
    // The rows share this engine and nothing here calls init(), so no row can run into the refusal
    // that the next test covers and hide the check of its value.
    engine_test::startEngine();
    struct Case
    {
        char const* name;
        char const* value;
        // The whole message, compared character for character; "" means accepted. A refused value
        // is quoted with its setting, so "1e3" for cyclelimit gives "invalid value '1e3' for
        // 'cyclelimit': ...", while an unknown name is reported without its value.
        char const* error;
    } const cases[] = {
        {"list-instances", "", ""},
        {"list-memory", "true", ""},
        {"list-regs", "0", ""},
        {"check-regs", "maybe", "invalid value 'maybe' for 'check-regs': expected nothing or a boolean"},
        {"stat", "", ""},
        {"quiet", "off", ""},
        {"output", "listing.txt", ""},
        {"output", "", "invalid value '' for 'output': expected a file name"},
        {"timelimit", "1.5", ""},
        {"timelimit", "-1", "invalid value '-1' for 'timelimit': expected seconds"},
        {"cpulimit", "10", ""},
        {"cpulimit", "ten", "invalid value 'ten' for 'cpulimit': expected seconds"},
        {"cyclelimit", "1000", ""},
        {"cyclelimit", "0", "invalid value '0' for 'cyclelimit': expected a number of cycles above 0"},
        {"cyclelimit", "1e3", "invalid value '1e3' for 'cyclelimit': expected a number of cycles above 0"},
        {"break", "top.cpu=0x100", ""},
        {"break", "top.cpu=", "invalid value 'top.cpu=' for 'break': expected [INST=][THREADID:][MEMSPACE@]ADDRESS"},
        {"start", "0x8000", ""},
        {"start", "top.cpu", "invalid value 'top.cpu' for 'start': expected [INST=]ADDRESS"},
        {"dump", "ram.bin@0x0,16", ""},
        {"dump", "ram.bin", "invalid value 'ram.bin' for 'dump': expected [INST=]FILE@[MEMSPACE:]ADDRESS,SIZE"},
        {"save", "checkpoint", ""},
        {"restore", "", "invalid value '' for 'restore': expected a directory"},
        {"application", "top.cpu=app.elf", ""},
        {"application", "app.elf", "invalid value 'app.elf' for 'application': expected INST=FILE"},
        {"data", "top.cpu=blob.bin@0x100", ""},
        {"data", "top.cpu=blob.bin", "invalid value 'top.cpu=blob.bin' for 'data': expected INST=FILE@ADDRESS"},
        {"data", "top.cpu=@0x100", "invalid value 'top.cpu=@0x100' for 'data': expected INST=FILE@ADDRESS"},
        {"zolvar", "1", "unknown start-up setting 'zolvar'"},
        {"", "", "unknown start-up setting ''"},
    };
    for (auto const& c : cases) {
        // Names the row in a failure, as the expectation below is the same line for each of them.
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        EXPECT_EQ(set(c.name, c.value), c.error);
    }
}

TEST(StartupOptionSetter, RefusedOnceThePlatformIsInstantiated)
{
    qor::SimulationEngine* const engine = engine_test::startEngine();
    // Accepted here with the same name and value as after init(), so the later refusal can only
    // come from the instantiation.
    EXPECT_EQ(set("timelimit", "1"), "");
    engine->init();
    EXPECT_EQ(set("timelimit", "1"), "'timelimit' must be set before the platform is instantiated");
    // A setting given without a value is refused too; the table above shows that "" is a valid
    // form for this one.
    EXPECT_EQ(set("list-instances", ""), "'list-instances' must be set before the platform is instantiated");
}

TEST(StartupOptionSetter, RunFailedOnlyAfterAFatalError)
{
    // No engine yet: nothing has failed.
    EXPECT_EQ(0, qor_run_failed());
    qor::SimulationEngine* const engine = engine_test::startEngine();
    EXPECT_EQ(0, qor_run_failed());
    // An error message is not enough to fail the run: the query stays 0 until the fatal message
    // below.
    engine->message("not the end", qor::SimulationEngine::kError);
    EXPECT_EQ(0, qor_run_failed());
    engine->message("the end", qor::SimulationEngine::kFatal);
    EXPECT_EQ(1, qor_run_failed());
}

// A component about to abort on a fatal message nobody received notes it
// process-wide; a host's abort handler then reads the run as failed, though
// the engine's run has not failed.
TEST(StartupOptionSetter, RunFailedOnceAComponentNotedItsFatalAbort)
{
    // The note holds for the whole process, so it is made in a child, where it cannot change what
    // qor_run_failed() tells other tests.
    ChildResult const result = runInChild([] {
        qor::SimulationEngine* const engine = engine_test::startEngine();
        // Exit status 2 keeps an engine that failed by itself apart from the expected 1, which
        // must come from the note alone.
        if (engine->runFailed())
            return 2;
        zg::noteFatalMessageAbort();
        return qor_run_failed();
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
}

}  // namespace
