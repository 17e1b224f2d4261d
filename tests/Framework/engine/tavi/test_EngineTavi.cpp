// The engine as a debug-protocol participant: its switches and debug set-up,
// the instance "framework.SimulationEngine" with its functions, resources and
// log messages, the start of the server, and requests that travel the debug
// queue to the simulation thread on behalf of peers.

#include "Framework/engine/VOKACallbackObj.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"
#include "Framework/tavi/server/TaviServerControl.h"
#include "Framework/voka_logger/VOKALoggerSet.h"
#include "Framework/zg/support/Runnable.h"

#include "support/GlobalTestSupport.h"
#include "tests/Framework/engine/EngineTestSupport.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using engine_test::controller;
using engine_test::FaultSubsystem;
using engine_test::ScopedEnv;
using engine_test::startEngine;
using ::testing::HasSubstr;
namespace tq = tavi::q0lyn;

/// The engine's instance id, asked of the registry by name.
std::uint64_t engineInstId(tq::TaviInstance& asker)
{
    tq::TaviTestReply const reply = tq::callJson(asker, 0, "instanceRegistry_getInstanceInfoByName",
                                                 R"({"instName":"framework.SimulationEngine"})");
    std::size_t const at = reply.result.find("\"instId\":");
    EXPECT_NE(std::string::npos, at) << reply.result;
    return at == std::string::npos ? ~0ull : std::stoull(reply.result.substr(at + 9));
}

/// A JSON-RPC request text from caller (its id in the upper half of the
/// request id) to destination.
std::string request(std::uint64_t caller, std::uint64_t destination, char const* method,
                    std::string const& params = std::string())
{
    return std::string(R"({"jsonrpc":"2.0","method":")") + method + R"(","params":{"instId":)" +
           std::to_string(destination) + params + R"(},"id":)" + std::to_string((caller << 32) | 5) + "}";
}

/// A peer's instance registered over its own channel: the id it got.
std::uint64_t registerPeer(tq::RawPeer& peer, char const* name)
{
    tq::TaviTestReply const reply = peer.call(
        std::string(R"({"jsonrpc":"2.0","method":"instanceRegistry_registerInstance","params":)") +
        R"({"instId":0,"instName":")" + name + R"(","channelId":)" + std::to_string(peer.channelId()) + R"(},"id":1})");
    return std::stoull(reply.result.substr(reply.result.find(':') + 1));
}

/// The responses a peer received after its registration, taken apart.
std::vector<tq::TaviTestReply> responses(tq::RawPeer& peer)
{
    std::vector<tq::TaviTestReply> replies;
    for (std::vector<std::uint64_t> const& words : peer.received())
        if (words.size() > 1 && (words[0] >> 56) == 0xE2 && words[1] != 1)
            replies.push_back(tq::parseReply(words));
    return replies;
}

/// Sends from a thread of its own, which the engine does not serve directly:
/// the request waits in the debug queue.
void sendFromHostThread(tq::RawPeer& peer, std::string const& text)
{
    std::thread host([&] { peer.send(text); });
    host.join();
}

// ---- Switches and the debug set-up ----

TEST(EngineDebugSwitches, DebuggingIsDecidedBeforeInitAndSwitchedOffAfter)
{
    struct Case
    {
        bool vokaServer, runSimulation, debugOnly;
        char const* allowPlugin;  // VLM_ALLOW_DEBUG_PLUGIN, null: unset
        bool debugEnabled;
    } const beforeInit[] = {
        {false, true, true, nullptr, true},
        {false, false, false, "0", true},
        {true, true, false, nullptr, true},
        {false, true, false, nullptr, false},
    };
    qor::SimulationEngine* engine = startEngine();
    for (Case const& c : beforeInit) {
        SCOPED_TRACE(::testing::Message() << c.vokaServer << c.runSimulation << c.debugOnly << " allow "
                                          << (c.allowPlugin != nullptr ? c.allowPlugin : "unset"));
        std::unique_ptr<ScopedEnv> allow;
        if (c.allowPlugin != nullptr)
            allow = std::make_unique<ScopedEnv>("VLM_ALLOW_DEBUG_PLUGIN", c.allowPlugin);
        engine->enableDebug(c.vokaServer, c.runSimulation, c.debugOnly);
        EXPECT_EQ(c.debugEnabled, engine->debugEnabled());
        EXPECT_EQ(c.runSimulation, engine->runSimulation());
    }
    FaultSubsystem subsystem;
    subsystem.elaborate();
    ASSERT_TRUE(engine->initDone());
    engine->enableDebug(false, true, true);
    EXPECT_FALSE(engine->debugEnabled());
}

/// The fault platform's targets in the order of their instance names.
std::vector<std::string> const kTargetNames = {"Meridan",       "Meridan.core0", "Meridan.core1",
                                               "Meridan.core2", "Meridan.core3", "Meridan.mem"};

TEST(EngineDebugSetUp, WithCallLoggingEveryTargetIsLoggedUnderItsInstanceName)
{
    zg_test::TempDir directory;
    std::string const previous = std::filesystem::current_path().string();
    std::filesystem::current_path(directory.path());
    // Only its presence counts.
    ScopedEnv logging("ZG_ENABLE_VOKA_LOG", "0");
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    FaultSubsystem subsystem;
    subsystem.elaborate();
    // Every target answers that it takes no callbacks: the set-up goes on.
    ASSERT_EQ(kTargetNames.size(), engine->vokaCallbackObjs().size());
    ASSERT_EQ(kTargetNames.size(), engine->vokaLoggers().size());
    EXPECT_TRUE(controller().reports.texts("error", "add callback failed").empty());
    subsystem.base->end_of_simulation();
    engine->end();
    // The loggers outlive the end: the host and the end-of-run dump still
    // reach the targets through them.
    EXPECT_EQ(kTargetNames.size(), engine->vokaLoggers().size());
    for (std::string const& name : kTargetNames) {
        std::string const log = "VOKAlog-" + name + "-" + std::to_string(getpid()) + ".xml";
        EXPECT_THAT(engine_test::contentOf(log), HasSubstr("VOKAXfaceAddCallback")) << log;
    }
    std::filesystem::current_path(previous);
}

// ---- Every path to a target goes through its one call logger ----

TEST(EngineCallLogging, HostAndTaviCallsReachTheTargetThroughItsOneLogger)
{
    zg_test::TempDir directory;
    std::string const previous = std::filesystem::current_path().string();
    std::filesystem::current_path(directory.path());
    ScopedEnv logging("ZG_ENABLE_VOKA_LOG", "1");
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    FaultSubsystem subsystem;
    subsystem.elaborate();

    // The host's path: the simulation's target lookup.
    std::vector<vexal::VOKATargetInfo_t> infos(kTargetNames.size());
    std::uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK,
              engine->GetTargetInfos(0, static_cast<std::uint32_t>(infos.size()), infos.data(), &count));
    ASSERT_EQ(kTargetNames.size(), count);
    vexal::VOKA* mem = nullptr;
    for (vexal::VOKATargetInfo_t const& info : infos)
        if (std::string(info.instanceName) == "Meridan.mem")
            mem = engine->GetTarget(info.id);
    ASSERT_NE(nullptr, mem);
    EXPECT_NE(static_cast<vexal::VOKA*>(&subsystem.targets->mem()), mem);
    std::uint8_t bytes[4] = {};
    std::uint32_t read = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK,
              mem->VOKAMemRead(vexal::VOKAAddrComplete_t{0, {0, 0x20}}, 4, 1, bytes, &read, false));

    // A debugger's path: the adapter's instance of the component.
    tq::TaviInstance asker{engine->taviGlobalInstance(), "test.asker", tq::TaviInstance::THROW_ON_ERROR};
    tq::TaviTestReply const info =
        tq::callJson(asker, 0, "instanceRegistry_getInstanceInfoByName", R"({"instName":"component.Meridan.mem"})");
    std::size_t const at = info.result.find("\"instId\":");
    ASSERT_NE(std::string::npos, at) << info.result;
    std::uint64_t const memId = std::stoull(info.result.substr(at + 9));
    tq::TaviTestReply const reply = tq::callJson(asker, memId, "memory_write",
                                                 R"({"spaceId":0,"address":48,"byteWidth":1,"count":2,"data":[258]})");
    EXPECT_EQ(0, reply.code) << reply.message;
    EXPECT_EQ(0,
              tq::callJson(asker, memId, "memory_read", R"({"spaceId":0,"address":64,"byteWidth":1,"count":8})").code);
    ASSERT_EQ(2u, subsystem.targets->mem().reads.size());
    ASSERT_EQ(1u, subsystem.targets->mem().writes.size());

    // One logger per target, whichever path asked first; its log was opened
    // once, so the debug set-up's call is still in it.
    EXPECT_EQ(kTargetNames.size(), engine->vokaLoggers().size());
    std::string const log = engine_test::contentOf("VOKAlog-Meridan.mem-" + std::to_string(getpid()) + ".xml");
    EXPECT_THAT(log, HasSubstr("<VOKAXfaceAddCallback "));
    std::size_t reads = 0;
    for (std::size_t from = log.find("<VOKAMemRead "); from != std::string::npos;
         from = log.find("<VOKAMemRead ", from + 1))
        ++reads;
    EXPECT_EQ(2u, reads) << log;
    EXPECT_THAT(log, HasSubstr("<VOKAMemWrite "));
    subsystem.base->end_of_simulation();
    engine->end();
    std::filesystem::current_path(previous);
}

TEST(EngineDebugSetUp, ARefusedCallbackEndsTheSetUpWithoutStopping)
{
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    FaultSubsystem subsystem;
    subsystem.targets->core(1).addCallbackStatus = vexal::VOKA_STATUS_GeneralError;
    int const stopsBefore = controller().stops;
    subsystem.elaborate();
    EXPECT_EQ((std::vector<std::string>{"'Meridan.core1'"}),
              controller().reports.texts("error", "add callback failed"));
    // Those before it keep their callback object; the refused one is kept too.
    EXPECT_EQ(3u, engine->vokaCallbackObjs().size());
    EXPECT_TRUE(engine->vokaLoggers().empty());
    EXPECT_EQ(stopsBefore, controller().stops);
}

// ---- The instance's functions and resources, called in this process ----

struct EngineInstance : ::testing::Test
{
    qor::SimulationEngine* engine = startEngine();
    tq::TaviInstance asker{engine->taviGlobalInstance(), "test.asker", tq::TaviInstance::THROW_ON_ERROR};
    std::uint64_t id = engineInstId(asker);

    tq::TaviTestReply call(char const* method, std::string const& params = "{}")
    {
        return tq::callJson(asker, id, method, params);
    }
};

TEST_F(EngineInstance, ResourcesAreTheThreadIdsAndReadOnly)
{
    std::string const simulationThread = "\"" + std::to_string(engine->simulationThreadId()) + "\"";
    tq::TaviTestReply const list = call("resource_getList");
    EXPECT_THAT(list.result, HasSubstr(R"("name":"ThreadIdSimulation")"));
    EXPECT_THAT(list.result, HasSubstr(R"("rwMode":"r")"));
    tq::TaviTestReply const groups = call("resource_getListOfResourceGroups");
    EXPECT_THAT(groups.result, HasSubstr("\"Internal state of the simulation engine. This is mainly for debugging "
                                         "purposes and the interface may change any time.\""));

    tq::TaviTestReply const read = call("resource_read", R"({"rscIds":[0,1]})");
    ASSERT_EQ(0, read.code) << read.message;
    EXPECT_THAT(read.result, HasSubstr("[" + simulationThread + "," + simulationThread + "]"));

    struct Case
    {
        char const* params;
        int32_t code;
    } const writes[] = {
        {R"({"rscIds":[1],"data":[],"strings":["7"]})", tq::E_error_writing_read_only_resource},
        {R"({"rscIds":[0],"data":[],"strings":["7"]})", tq::E_error_writing_read_only_resource},
    };
    for (Case const& c : writes) {
        SCOPED_TRACE(c.params);
        tq::TaviTestReply const write = call("resource_write", c.params);
        EXPECT_THAT(write.result + write.data, HasSubstr(std::to_string(c.code))) << write.message;
    }
    EXPECT_NE(0, call("resource_read", R"({"rscIds":[2]})").code);
}

TEST_F(EngineInstance, SimulationTimeCountsInTheSchedulerResolution)
{
    struct Case
    {
        double unit;  // seconds
        char const* tickHz;
    } const cases[] = {
        {1e-9, R"("tickHz":1000000000)"}, {1e-12, R"("tickHz":1000000000000)"}, {0.001, R"("tickHz":1000)"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.unit);
        controller().scheduler.setSchedulerTimeUnit(c.unit);
        EXPECT_THAT(call("simulationTime_get").result, HasSubstr(c.tickHz));
    }
}

// From the end's first step on, every thread is given the time at which the
// simulation ended, not running, without a look at the scheduler: a
// debugger's thread, which may not read it, and the simulation thread, which
// serves requests while the end's phases wait for their callbacks. Asked
// during END_OF_SIMULATION on both, and after the end on both, with the
// simulation still reported running and its time moving on.
TEST_F(EngineInstance, FromTheEndOnEveryThreadGetsTheStoppedTimeAtTheEnd)
{
    tq::TaviTestReply const follow = call("event_getEventSource", R"({"name":"TAVI_SIM_PHASE_END_OF_SIMULATION"})");
    std::size_t const at = follow.result.find("\"evSrcId\":");
    ASSERT_NE(std::string::npos, at) << follow.result << follow.message;
    std::uint64_t const source = std::stoull(follow.result.substr(at + 10));
    struct AtTheEnd
    {
        EngineInstance* test;
        std::vector<std::string> answers;
        std::thread other;
    } atTheEnd{this, {}, {}};
    // The phase's callback comes on the simulation thread, which delivers to
    // this process's instances at once; the other thread's call waits in the
    // queue until the end drains it.
    asker.registerEventCallback(
        tq::TaviEventCallbackDelegate(&atTheEnd,
                                      [](void* context, std::uint64_t, tq::TaviValueMap const&, std::uint64_t,
                                         std::uint64_t, bool, std::string&) {
                                          auto* at = static_cast<AtTheEnd*>(context);
                                          at->answers.push_back(at->test->call("simulationTime_get").result);
                                          at->other = std::thread([at] {
                                              at->answers.push_back(at->test->call("simulationTime_get").result);
                                          });
                                          return tq::E_ok;
                                      }),
        "ec_atTheEnd", "at the end", "test");
    ASSERT_EQ(0, call("eventStream_create", R"({"evSrcId":)" + std::to_string(source) + R"(,"ecInstId":)" +
                                                std::to_string(asker.getInstId()) + R"(,"ecFunc":"ec_atTheEnd"})")
                     .code);
    // The other thread's wait in the queue may outlast the teardown's bound
    // on a loaded machine.
    asker.setTeardownTimeout(std::chrono::minutes(1));
    controller().running = true;
    controller().scheduler.advance(1234);
    engine->end();
    ASSERT_TRUE(atTheEnd.other.joinable()) << "no END_OF_SIMULATION callback";
    atTheEnd.other.join();
    controller().scheduler.advance(1000);
    std::string afterOnAnotherThread;
    std::thread([&] { afterOnAnotherThread = call("simulationTime_get").result; }).join();
    std::string const stopped = R"({"ticks":1234,"tickHz":1000000000,"running":false})";
    EXPECT_EQ((std::vector<std::string>{stopped, stopped}), atTheEnd.answers) << "during END_OF_SIMULATION";
    EXPECT_EQ(stopped, afterOnAnotherThread);
    EXPECT_EQ(stopped, call("simulationTime_get").result) << "after the end on the simulation thread";
}

TEST_F(EngineInstance, InstantiationParametersAreDescribedByTheirType)
{
    engine_test::Subsystem subsystem;
    tq::TaviTestReply const reply = call("simulation_getInstantiationParameterInfo");
    ASSERT_EQ(0, reply.code) << reply.message;
    for (char const* const described : {
             R"({"rscId":0,"name":"Meridan.label","cname":"","description":"a label","bitWidth":0,"type":"string",)"
             R"("parameterInfo":{"defaultString":"plain"}})",
             R"({"rscId":0,"name":"Meridan.scale","cname":"","description":"a scale","bitWidth":64,)"
             R"("type":"numeric","parameterInfo":{"defaultData":[10],"min":[0],"max":[100]}})",
         }) {
        EXPECT_THAT(reply.result, HasSubstr(described));
    }
}

TEST_F(EngineInstance, ResetNeedsPartialResetOrOneSubsystemAndAStoppedSimulation)
{
    struct Case
    {
        bool singleKiv;
        bool allowPartialReset;
        bool running;
        int32_t code;
    } const cases[] = {
        {false, false, false, tq::E_full_reset_not_supported},
        {false, true, true, tq::E_simulation_running},
        {false, true, false, tq::E_ok},
        {true, false, false, tq::E_ok},
    };
    // The function is there once the instantiation is over.
    engine_test::Subsystem subsystem;
    engine_test::elaborate(subsystem);
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "single " << c.singleKiv << " partial " << c.allowPartialReset << " running " << c.running);
        if (c.singleKiv)
            engine->setSingleKiv();
        controller().running = c.running;
        std::string const params =
            std::string(R"({"allowPartialReset":)") + (c.allowPartialReset ? "true" : "false") + "}";
        EXPECT_EQ(c.code, call("simulation_reset", params).code);
    }
    controller().running = false;
}

TEST_F(EngineInstance, LogMessagesTakeTheFiveSeverityNames)
{
    struct Case
    {
        char const* severity;
        int32_t code;
        std::uint64_t errors;  // counted after the call
    } const cases[] = {
        {"WARNING", tq::E_ok, 0},
        {"FATAL ERROR", tq::E_unsupported_argument_value, 0},
        {"ERROR", tq::E_ok, 1},
        {"FATAL_ERROR", tq::E_ok, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.severity);
        ::testing::internal::CaptureStdout();
        tq::TaviTestReply const reply =
            tq::callJson(asker, 0, "logger_logMessage",
                         std::string(R"({"message":"from the debugger","severityLevel":")") + c.severity + "\"}");
        std::string const printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.code, reply.code);
        EXPECT_EQ(c.errors, engine->errorCount());
        if (c.code != tq::E_ok) {
            EXPECT_EQ("", printed);
        }
    }
}

// ---- The end of the simulation ----

/// "method code message" of each function that changes the simulation, in
/// order, asked by `asker` on the calling thread.
std::vector<std::string> changeAnswers(tq::TaviInstance& asker, std::uint64_t engine)
{
    struct Call
    {
        char const* method;
        char const* params;
    } const calls[] = {
        {"simulation_reset", R"({"allowPartialReset":true})"},
        {"simulationTime_run", "{}"},
        {"simulationTime_stop", "{}"},
    };
    std::vector<std::string> answers;
    for (Call const& call : calls) {
        tq::TaviTestReply const reply = tq::callJson(asker, engine, call.method, call.params);
        char code[16];
        std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(reply.code));
        answers.push_back(std::string(call.method) + " " + code + " " + reply.message);
    }
    return answers;
}

// Between a shutdown request and the end, and from the end on, a debugger's
// reset, run and stop are refused and never run: no reset of the subsystem,
// no reset phase, no run or stop asked of the controller. After the end
// another thread is refused alike, without a simulation thread to serve it.
TEST(EngineEnd, ResetRunAndStopAreRefusedFromTheShutdownRequestOnAndNeverRun)
{
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    engine_test::Subsystem subsystem;
    engine_test::elaborate(subsystem);
    tq::TaviInstance asker{engine->taviGlobalInstance(), "test.asker", tq::TaviInstance::THROW_ON_ERROR};
    std::uint64_t const id = engineInstId(asker);
    // What the refused calls would have done: resets of the subsystem, runs
    // and stops asked of the controller.
    auto done = [&] {
        std::vector<std::string> const calls = subsystem.record->calls();
        return std::vector<long>{static_cast<long>(std::count(calls.begin(), calls.end(), "reset 0")),
                                 controller().runs.load(), controller().stops.load()};
    };
    EXPECT_EQ(
        (std::vector<std::string>{"simulation_reset 0x0 ", "simulationTime_run 0x0 ", "simulationTime_stop 0x0 "}),
        changeAnswers(asker, id));

    engine->taviSimulation()->setVerbosity(1);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(0, tq::callJson(asker, id, "simulation_requestShutdown").code);
    std::vector<long> const beforeRefusals = done();
    std::vector<std::string> const shuttingDown = changeAnswers(asker, id);
    std::vector<long> const afterRefusals = done();
    subsystem.base->end_of_simulation();
    engine->end();
    std::vector<long> const atTheEnd = done();
    std::vector<std::string> const ended = changeAnswers(asker, id);
    std::vector<std::string> endedElsewhere;
    std::thread([&] { endedElsewhere = changeAnswers(asker, id); }).join();
    std::vector<long> const afterTheEnd = done();
    std::vector<std::string> const phases = engine_test::phasesIn(::testing::internal::GetCapturedStdout());

    EXPECT_EQ((std::vector<std::string>{"simulation_reset 0xE13C The simulation is shutting down",
                                        "simulationTime_run 0xE13C The simulation is shutting down",
                                        "simulationTime_stop 0xE13C The simulation is shutting down"}),
              shuttingDown);
    std::vector<std::string> const refusedAtTheEnd = {"simulation_reset 0xE13C The simulation has ended",
                                                      "simulationTime_run 0xE13C The simulation has ended",
                                                      "simulationTime_stop 0xE13C The simulation has ended"};
    EXPECT_EQ(refusedAtTheEnd, ended);
    EXPECT_EQ(refusedAtTheEnd, endedElsewhere);
    EXPECT_EQ(beforeRefusals, afterRefusals) << "resets, runs, stops while shutting down";
    EXPECT_EQ(atTheEnd, afterTheEnd) << "resets, runs, stops after the end";
    EXPECT_EQ((std::vector<std::string>{"END_OF_SIMULATION", "TERMINATE_ENTER", "TERMINATE", "TERMINATE_LEAVE"}),
              phases);
}

// ---- Waits served by the thread that waits ----

/// The first message a peer received whose method is `method` (or, for
/// "", the response to request `id`), waiting for it at most a minute; empty
/// when none came.
std::vector<std::uint64_t> awaitMessage(tq::RawPeer& peer, std::string const& method, std::uint64_t id = 0)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::vector<std::uint64_t> const& words : peer.received()) {
            if (words.size() < 2)
                continue;
            bool const response = (words[0] >> 56) == 0xE2;
            if (method.empty() ? response && words[1] == id
                               : !response && tq::jsonText(words).find("\"" + method + "\"") != std::string::npos)
                return words;
        }
        std::this_thread::yield();
    }
    return {};
}

/// A debugger on a thread of its own, as a connection's thread delivers its
/// messages: once it is called `callback`, it asks the engine the time and
/// answers the callback only when that answer has come. What it saw is
/// read once its thread has ended.
struct NestingDebugger
{
    NestingDebugger(tq::RawPeer& peer, std::uint64_t self, std::uint64_t engine, std::string callback)
        : thread([this, &peer, self, engine, callback] {
              std::vector<std::uint64_t> const call = awaitMessage(peer, callback);
              if (call.empty())
                  return;
              // Sending may itself wait, as a connection's thread would.
              auto const asked = std::chrono::steady_clock::now();
              peer.send(request(self, engine, "simulationTime_get"));
              std::vector<std::uint64_t> const answer = awaitMessage(peer, "", (self << 32) | 5);
              nestedWait = std::chrono::steady_clock::now() - asked;
              if (answer.empty())
                  return;
              nested = tq::parseReply(answer);
              peer.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(call[1]) + R"(,"result":null})");
              answered = true;
          })
    {
    }
    ~NestingDebugger()
    {
        if (thread.joinable())
            thread.join();
    }
    std::chrono::steady_clock::duration nestedWait{};
    tq::TaviTestReply nested;
    bool answered = false;
    std::thread thread;
};

/// The engine debugged, its subsystem elaborated, and the origin of a
/// debugger that connects over the loopback interface.
struct DebuggedEngine : ::testing::Test
{
    DebuggedEngine()
    {
        qor::qor_enable_debug(false, false, true);
        subsystem = std::make_unique<engine_test::Subsystem>();
        engine_test::elaborate(*subsystem);
    }
    qor::SimulationEngine* engine = startEngine();
    std::unique_ptr<engine_test::Subsystem> subsystem;
    tq::TaviGlobalInstance& global = *engine->taviGlobalInstance();
    tq::TaviRequestOrigin const loopback{"127.0.0.1:4000", true, ~0ull, nullptr};
};
using EngineDirectRun = DebuggedEngine;
using EngineAfterTheEnd = DebuggedEngine;

// A debugger's VOKA call run directly while the simulation thread rests,
// whose work waits for a debugger: here a synchronous callback, whose
// debugger asks the engine before it answers. The running thread stands in
// for the simulation thread with no lock held: it serves the nested request,
// the callback is answered and the call returns.
TEST_F(EngineDirectRun, ARunWaitingForADebuggerServesWhatTheDebuggerAsksMeanwhile)
{
    tq::TaviInstance emitter(&global, "test.emitter", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const engineId = engineInstId(emitter);
    tq::RawPeer peer(global, &loopback);
    std::uint64_t const debugger = registerPeer(peer, "client.debugger");
    // The simulation stands still between the stop point's callbacks.
    engine->notify_stopped();
    engine->notify_debuggable();

    struct Callback : zg::Runnable
    {
        tq::TaviInstance* emitter;
        std::uint64_t debugger;
        tq::TaviTestReply reply;
        std::thread::id ranOn;
        void run() override
        {
            ranOn = std::this_thread::get_id();
            reply = tq::callJson(*emitter, debugger, "ec_direct", R"({"syncEc":true})");
        }
    } callback;
    callback.emitter = &emitter;
    callback.debugger = debugger;
    NestingDebugger nesting(peer, debugger, engineId, "ec_direct");
    vexal::VOKAReturn_t status = vexal::VOKA_STATUS_TargetBusy;
    std::thread caller([&] { status = engine->vokaExecPort().runRunnable(callback); });
    std::thread::id const callerId = caller.get_id();
    caller.join();
    nesting.thread.join();

    EXPECT_EQ(vexal::VOKA_STATUS_OK, status);
    EXPECT_EQ(callerId, callback.ranOn) << "run directly on the asking thread";
    EXPECT_TRUE(nesting.answered);
    EXPECT_EQ(0, nesting.nested.code) << nesting.nested.message;
    EXPECT_EQ(0, callback.reply.code) << callback.reply.message;
}

/// Makes a stream of the engine's source `sourceName` calling `function` on
/// `callee`, through `asker`: the code of the answer.
std::int32_t followEngine(tq::TaviInstance& asker, std::uint64_t engine, char const* sourceName, std::uint64_t callee,
                          char const* function, bool sync)
{
    tq::TaviTestReply const source =
        tq::callJson(asker, engine, "event_getEventSource", std::string(R"({"name":")") + sourceName + "\"}");
    std::size_t const at = source.result.find("\"evSrcId\":");
    if (at == std::string::npos)
        return source.code != 0 ? source.code : -1;
    return tq::callJson(asker, engine, "eventStream_create",
                        R"({"evSrcId":)" +
                            source.result.substr(at + 10, source.result.find_first_of(",}", at) - at - 10) +
                            R"(,"ecInstId":)" + std::to_string(callee) + R"(,"ecFunc":")" + function +
                            R"(","syncEc":)" + (sync ? "true" : "false") + "}")
        .code;
}

// Once the end's steps are done, the thread that serves debuggers then
// handles what waited in the queue for them and what debuggers send later.
// A synchronous callback that one of those requests sends gets its
// debugger's nested request answered by the thread that waits for the
// callback's answer, at once: neither after that wait ran out nor on the
// thread that reads the debugger's answers.
TEST_F(EngineAfterTheEnd, ANestedRequestInsideACallbackIsAnsweredAtOnce)
{
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const engineId = engineInstId(asker);
    auto queuedPeer = std::make_unique<tq::RawPeer>(global, &loopback);
    std::uint64_t const queuedDebugger = registerPeer(*queuedPeer, "client.queued");
    ASSERT_EQ(0, followEngine(asker, engineId, "TAVI_SIMULATION_TIME_EVENT", queuedDebugger, "ec_time", true));

    // At TERMINATE_LEAVE another thread puts a request in the queue that
    // makes the engine send the time event; it waits for the end's steps.
    struct AtTheLeave
    {
        tq::RawPeer* peer;
        std::uint64_t debugger;
        std::uint64_t engine;
    } atTheLeave{queuedPeer.get(), queuedDebugger, engineId};
    asker.registerEventCallback(tq::TaviEventCallbackDelegate(&atTheLeave,
                                                              [](void* context, std::uint64_t, tq::TaviValueMap const&,
                                                                 std::uint64_t, std::uint64_t, bool, std::string&) {
                                                                  auto* at = static_cast<AtTheLeave*>(context);
                                                                  std::thread([at] {
                                                                      at->peer->send(
                                                                          request(at->debugger, at->engine,
                                                                                  "simulationTime_notifyStateChanged"));
                                                                  }).join();
                                                                  return tq::E_ok;
                                                              }),
                                "ec_leave", "at TERMINATE_LEAVE", "test");
    ASSERT_EQ(0, followEngine(asker, engineId, "TAVI_SIM_PHASE_TERMINATE_LEAVE", asker.getInstId(), "ec_leave", false));
    NestingDebugger queued(*queuedPeer, queuedDebugger, engineId, "ec_time");
    engine->end();
    queued.thread.join();

    // A debugger that comes after the end, the first one gone.
    tq::RawPeer laterPeer(global, &loopback);
    std::uint64_t const laterDebugger = registerPeer(laterPeer, "client.later");
    ASSERT_EQ(0, followEngine(asker, engineId, "TAVI_SIMULATION_TIME_EVENT", laterDebugger, "ec_time", true));
    queuedPeer.reset();
    NestingDebugger later(laterPeer, laterDebugger, engineId, "ec_time");
    std::thread([&] { laterPeer.send(request(laterDebugger, engineId, "simulationTime_notifyStateChanged")); }).join();
    later.thread.join();

    struct Seen
    {
        char const* when;
        NestingDebugger const& debugger;
    } const seen[] = {{"queued at TERMINATE_LEAVE", queued}, {"sent after the end", later}};
    for (Seen const& s : seen) {
        SCOPED_TRACE(s.when);
        EXPECT_TRUE(s.debugger.answered);
        EXPECT_EQ(0, s.debugger.nested.code) << s.debugger.nested.message;
        // The callback's own wait runs out after a minute.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(s.debugger.nestedWait).count(), 30000)
            << "milliseconds before the nested request was answered";
    }
}

// ---- Nothing nests in its own callbacks ----

/// Requests of a peer, each with an id of its own, and their answers.
struct Asking
{
    tq::RawPeer& peer;
    std::uint64_t self;
    std::uint32_t counter = 100;

    /// Sends from a thread that does not serve the debug queue: the request
    /// waits there for the simulation thread. Its request id.
    std::uint64_t send(std::uint64_t destination, char const* method, std::string const& params = std::string())
    {
        std::uint64_t const id = self << 32 | ++counter;
        std::string const text = std::string(R"({"jsonrpc":"2.0","method":")") + method + R"(","params":{"instId":)" +
                                 std::to_string(destination) + params + R"(},"id":)" + std::to_string(id) + "}";
        sendFromHostThread(peer, text);
        return id;
    }
    /// The answer to request `id`, waiting for it at most a minute.
    tq::TaviTestReply answer(std::uint64_t id)
    {
        std::vector<std::uint64_t> const words = awaitMessage(peer, "", id);
        return words.empty() ? tq::TaviTestReply{-1, "no answer", std::string(), std::string()} : tq::parseReply(words);
    }
};

/// "method 0xCODE message" of a reply.
std::string described(char const* method, tq::TaviTestReply const& reply)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(reply.code));
    return std::string(method) + " " + code + " " + reply.message;
}

using EngineWaits = DebuggedEngine;

/// A debugger whose own instance registered over its channel and whose
/// messages come over it, as a connection delivers them: what the engine
/// knows of which debugger a message came from.
struct ConnectedPeer
{
    ConnectedPeer(tq::TaviGlobalInstance& global, char const* name, char const* address)
        : peer(global, nullptr), origin{address, true, peer.channelId(), nullptr}
    {
        peer.setOrigin(&origin);
        self = registerPeer(peer, name);
    }
    tq::RawPeer peer;
    tq::TaviRequestOrigin origin;
    std::uint64_t self = 0;
};

// While a reset waits for a debugger's synchronous RESET_ENTER callback, the
// simulation thread serves what never waits (a third debugger's query is
// answered at once) and defers the rest: another debugger's reset, run, stop
// and the query it sent behind them are carried out in the order they came
// once the reset in progress is over, each answered then. Nothing runs
// inside the wait of the reset in progress. The debugger whose callback is
// awaited is refused a reset it asks from its callback: deferred, its reset
// would keep it waiting for itself.
TEST_F(EngineWaits, WhatWouldWaitIsDeferredUntilTheWaitIsOverAndCarriedOutInOrder)
{
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const engineId = engineInstId(asker);
    ConnectedPeer holder(global, "client.holder", "127.0.0.1:4001");
    ConnectedPeer other(global, "client.other", "127.0.0.1:4002");
    ConnectedPeer third(global, "client.third", "127.0.0.1:4003");
    Asking asking{other.peer, other.self};
    Asking own{holder.peer, holder.self};
    Asking querying{third.peer, third.self};
    ASSERT_EQ(0, followEngine(asker, engineId, "TAVI_SIM_PHASE_RESET_ENTER", holder.self, "ec_reset", true));

    struct Sent
    {
        char const* method;
        char const* params;
        std::uint64_t id;
    };
    std::vector<Sent> sent = {
        {"simulation_reset", R"(,"allowPartialReset":true)", 0},
        {"simulationTime_run", "", 0},
        {"simulationTime_stop", "", 0},
        {"simulationTime_get", "", 0},
    };
    std::string queryInsideTheWait;
    std::string ownResetInsideTheWait;
    std::atomic<int> callbacks{0};
    std::thread holding([&] {
        // The first callback: the other debugger asks, the holder asks a
        // reset itself, then answers. Later callbacks (the deferred reset's)
        // are answered at once.
        std::size_t seen = 0;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (callbacks.load() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::vector<std::vector<std::uint64_t>> const got = holder.peer.received();
            for (; seen < got.size(); ++seen) {
                std::vector<std::uint64_t> const& words = got[seen];
                if (words.size() < 2 || (words[0] >> 56) != 0xE0 ||
                    tq::jsonText(words).find("\"ec_reset\"") == std::string::npos)
                    continue;
                if (callbacks.load() == 0) {
                    for (Sent& s : sent)
                        s.id = asking.send(engineId, s.method, s.params);
                    queryInsideTheWait =
                        described("simulationTime_get", querying.answer(querying.send(engineId, "simulationTime_get")));
                    ownResetInsideTheWait =
                        described("simulation_reset",
                                  own.answer(own.send(engineId, "simulation_reset", R"(,"allowPartialReset":true)")));
                }
                holder.peer.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(words[1]) + R"(,"result":null})");
                ++callbacks;
            }
            std::this_thread::yield();
        }
    });
    auto resets = [&] {
        std::vector<std::string> const calls = subsystem->record->calls();
        return std::count(calls.begin(), calls.end(), "reset 0");
    };
    auto const resetsBefore = resets();
    int const runsBefore = controller().runs.load();
    int const stopsBefore = controller().stops.load();
    tq::TaviTestReply const reset = tq::callJson(asker, engineId, "simulation_reset", R"({"allowPartialReset":true})");
    // The reset is over: nothing deferred has run yet.
    auto const resetsAfterTheFirst = resets();
    std::vector<int> const afterTheFirst = {controller().runs.load(), controller().stops.load()};
    // The simulation thread's next round carries out what was deferred.
    engine->processDebug(false);
    holding.join();

    EXPECT_EQ(0, reset.code) << reset.message;
    EXPECT_EQ("simulationTime_get 0x0 ", queryInsideTheWait) << "a query is served inside the wait";
    EXPECT_EQ("simulation_reset 0xE12D The simulation waits for this connection's answer to its synchronous "
              "callback: answer your synchronous callback first, then ask again",
              ownResetInsideTheWait);
    EXPECT_EQ(resetsBefore + 1, resetsAfterTheFirst) << "resets when the first was over";
    EXPECT_EQ((std::vector<int>{runsBefore, stopsBefore}), afterTheFirst) << "runs and stops inside the reset";
    std::vector<std::string> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(described(sent[i].method, asking.answer(sent[i].id)));
    EXPECT_EQ((std::vector<std::string>{"simulation_reset 0x0 ", "simulationTime_run 0x0 ", "simulationTime_stop 0x0 ",
                                        "simulationTime_get 0x0 "}),
              answers);
    EXPECT_EQ(resetsBefore + 2, resets()) << "the deferred reset carried out";
    EXPECT_EQ((std::vector<int>{runsBefore + 1, stopsBefore + 1}),
              (std::vector<int>{controller().runs.load(), controller().stops.load()}));
    EXPECT_EQ(2, callbacks.load()) << "RESET_ENTER callbacks: the first reset's and the deferred one's";
    // In the order they came, the query behind the deferred requests too.
    std::vector<std::uint64_t> order;
    for (std::vector<std::uint64_t> const& words : other.peer.received())
        if (words.size() > 1 && (words[0] >> 56) == 0xE2)
            order.push_back(words[1]);
    std::vector<std::uint64_t> const expected = {sent[0].id, sent[1].id, sent[2].id, sent[3].id};
    std::vector<std::uint64_t> seenOrder;
    for (std::uint64_t id : order)
        if (std::find(expected.begin(), expected.end(), id) != expected.end())
            seenOrder.push_back(id);
    EXPECT_EQ(expected, seenOrder) << "the order of the answers";
}

// Requests whose handling waits for a debugger (each buffer asks a source
// peer for its event source) are never served inside another's wait: the
// simulation thread's round takes them one at a time, each once the one
// before is over, so that the source is asked one question at a time and
// every request is answered by what it asked, none refused busy.
TEST_F(EngineWaits, RequestsThatWaitAreServedOneAfterAnotherNeverNested)
{
    tq::RawPeer sourcePeer(global, &loopback);
    std::uint64_t const source = registerPeer(sourcePeer, "client.source");
    tq::RawPeer askingPeer(global, &loopback);
    Asking asking{askingPeer, registerPeer(askingPeer, "client.asking")};
    tq::TaviInstance lookup(&global, "test.lookup", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const engineId = engineInstId(lookup);

    constexpr int kRequests = 20;
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < kRequests; ++i)
        ids.push_back(asking.send(engineId, "eventBuffer_create",
                                  R"(,"eventStreamInfos":[{"sInstId":)" + std::to_string(source) +
                                      R"(,"evSrcName":"OWN_EVENT"}])"));
    // The source answers each question as it comes, and notes how many
    // were open at once.
    std::atomic<bool> stop{false};
    std::size_t mostOpen = 0;
    int questions = 0;
    std::thread sourceThread([&] {
        std::size_t seen = 0;
        while (!stop.load()) {
            std::vector<std::vector<std::uint64_t>> const got = sourcePeer.received();
            std::vector<std::uint64_t> open;
            for (; seen < got.size(); ++seen)
                if (got[seen].size() > 1 && (got[seen][0] >> 56) == 0xE0 &&
                    tq::jsonText(got[seen]).find("\"event_getEventSource\"") != std::string::npos)
                    open.push_back(got[seen][1]);
            mostOpen = std::max(mostOpen, open.size());
            for (std::uint64_t id : open) {
                ++questions;
                sourcePeer.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                                R"(,"error":{"code":57604,"message":"no such source here"}})");
            }
            std::this_thread::yield();
        }
    });
    engine->processDebug(false);
    stop = true;
    sourceThread.join();

    std::vector<std::string> codes;
    for (std::uint64_t id : ids)
        codes.push_back(described("eventBuffer_create", asking.answer(id)).substr(0, 25));
    EXPECT_EQ(std::vector<std::string>(kRequests, "eventBuffer_create 0xE104"), codes)
        << "each answered by what its source said";
    EXPECT_EQ(kRequests, questions);
    EXPECT_EQ(1u, mostOpen) << "questions open at once";
}
// From the moment the run is asked to end nothing waits for a debugger that
// holds its answer: the reset waiting for a RESET_ENTER callback never
// answered goes on at once (its time-out is a minute), and the run deferred
// behind it is answered as shutting down. The end's own phases still wait
// for their synchronous followers, each to its time-out.
TEST_F(EngineWaits, TheRunsEndGivesUpTheCallbackInProgressButTheEndsPhasesStillWait)
{
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const engineId = engineInstId(asker);
    ConnectedPeer holder(global, "client.holder", "127.0.0.1:4001");
    ConnectedPeer other(global, "client.other", "127.0.0.1:4002");
    Asking asking{other.peer, other.self};
    ASSERT_EQ(0, followEngine(asker, engineId, "TAVI_SIM_PHASE_RESET_ENTER", holder.self, "ec_hold", true));
    std::uint64_t run = 0;
    tq::TaviTestReply shutdown;
    std::thread inside([&] {
        if (awaitMessage(holder.peer, "ec_hold").empty())
            return;
        run = asking.send(engineId, "simulationTime_run");
        shutdown = asking.answer(asking.send(engineId, "simulation_requestShutdown"));
    });
    auto const resetAsked = std::chrono::steady_clock::now();
    tq::TaviTestReply const reset = tq::callJson(asker, engineId, "simulation_reset", R"({"allowPartialReset":true})");
    auto const resetTook = std::chrono::steady_clock::now() - resetAsked;
    inside.join();

    EXPECT_EQ(0, reset.code) << reset.message;
    EXPECT_EQ(0, shutdown.code) << shutdown.message;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(resetTook).count(), 30)
        << "seconds the reset waited for the callback never answered";
    EXPECT_EQ("simulationTime_run 0xE13C The simulation is shutting down",
              described("simulationTime_run", asking.answer(run)));

    // A follower of END_OF_SIMULATION that never answers is waited for its
    // whole time-out, here half a second.
    constexpr std::chrono::milliseconds kTimeout{500};
    engine->taviSimulationTime()->getInstance()->getAddOns()->getEventAddOn()->setSyncCallbackTimeout(kTimeout);
    ConnectedPeer silent(global, "client.silent", "127.0.0.1:4003");
    ASSERT_EQ(0, followEngine(asker, engineId, "TAVI_SIM_PHASE_END_OF_SIMULATION", silent.self, "ec_end", true));
    ::testing::internal::CaptureStdout();
    auto const endBegan = std::chrono::steady_clock::now();
    subsystem->base->end_of_simulation();
    engine->end();
    auto const endTook = std::chrono::steady_clock::now() - endBegan;
    std::string const logged = ::testing::internal::GetCapturedStdout();

    EXPECT_FALSE(awaitMessage(silent.peer, "ec_end").empty()) << "END_OF_SIMULATION reached its follower";
    EXPECT_GE(endTook, kTimeout) << "the end gave its phase's wait up";
    EXPECT_THAT(logged, HasSubstr("Synchronous callback ec_end to instance " + std::to_string(silent.self) +
                                  " was not answered within 500 ms"));
}

// Once the end's steps are done, a request that asks a debugger, sent while
// "VLM Tavi End" waits for another debugger's synchronous callback, is
// deferred and then served as it would be a moment later, not refused for
// the end: the end no longer gives waits up.
TEST_F(EngineWaits, AfterTheEndARequestThatWaitsIsDeferredNotRefused)
{
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const engineId = engineInstId(asker);
    ConnectedPeer follower(global, "client.follower", "127.0.0.1:4001");
    ConnectedPeer other(global, "client.other", "127.0.0.1:4002");
    ConnectedPeer source(global, "client.source", "127.0.0.1:4003");
    ConnectedPeer third(global, "client.third", "127.0.0.1:4004");
    Asking asking{other.peer, other.self};
    Asking querying{third.peer, third.self};
    ASSERT_EQ(0, followEngine(asker, engineId, "TAVI_SIMULATION_TIME_EVENT", follower.self, "ec_time", true));
    subsystem->base->end_of_simulation();
    engine->end();

    std::uint64_t created = 0;
    std::thread following([&] {
        std::vector<std::uint64_t> const call = awaitMessage(follower.peer, "ec_time");
        if (call.empty())
            return;
        created = asking.send(engineId, "eventBuffer_create",
                              R"(,"eventStreamInfos":[{"sInstId":)" + std::to_string(source.self) +
                                  R"(,"evSrcName":"OWN_EVENT"}])");
        // Another debugger's query behind it is answered inside the wait:
        // by then the thread that waits has taken the buffer's request from
        // the queue.
        if (querying.answer(querying.send(engineId, "simulationTime_get")).code != 0)
            return;
        // The buffer's question to the source comes only once this callback
        // is answered.
        follower.peer.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(call[1]) + R"(,"result":null})");
        std::vector<std::uint64_t> const question = awaitMessage(source.peer, "event_getEventSource");
        if (!question.empty())
            source.peer.send(R"({"jsonrpc":"2.0","id":)" + std::to_string(question[1]) +
                             R"(,"error":{"code":57604,"message":"no such source here"}})");
    });
    std::thread([&] {
        follower.peer.send(request(follower.self, engineId, "simulationTime_notifyStateChanged"));
    }).join();
    following.join();

    ASSERT_NE(0u, created);
    EXPECT_EQ("eventBuffer_create 0xE104", described("eventBuffer_create", asking.answer(created)).substr(0, 25))
        << "answered by what its source said";
}

/// An instance's function registered as never waiting whose handler asks a
/// debugger that never answers, called while a reset waits for that
/// debugger's RESET_ENTER callback.
void serveAWaitingHandlerInsideAWait()
{
    qor::SimulationEngine* engine = startEngine();
    qor::qor_enable_debug(false, false, true);
    engine_test::Subsystem subsystem;
    engine_test::elaborate(subsystem);
    tq::TaviGlobalInstance& global = *engine->taviGlobalInstance();
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const engineId = engineInstId(asker);
    ConnectedPeer holder(global, "client.holder", "127.0.0.1:4001");
    ConnectedPeer other(global, "client.other", "127.0.0.1:4002");
    // Asks the holder, which never answers.
    struct Wrong
    {
        tq::TaviInstance instance;
        std::uint64_t holder;
        void handle(tq::TaviIncomingRequest& request)
        {
            tq::TaviValue answer;
            instance.taviCallNoThrow.instance_ping(holder, nullptr, answer);
            request.setVoidResponse();
            instance.sendResponse(request);
        }
    } wrong{{&global, "test.wrong", tq::TaviInstance::THROW_ON_ERROR}, holder.self};
    wrong.instance.registerFunction("test_askTheHolder", &wrong, &Wrong::handle, "{}", "test");
    std::uint64_t const wrongId = wrong.instance.getInstId();
    followEngine(asker, engineId, "TAVI_SIM_PHASE_RESET_ENTER", holder.self, "ec_reset", true);
    std::thread inside([&] {
        if (!awaitMessage(holder.peer, "ec_reset").empty())
            other.peer.send(request(other.self, wrongId, "test_askTheHolder"));
    });
    tq::callJson(asker, engineId, "simulation_reset", R"({"allowPartialReset":true})");
    inside.join();
}

// A function registered as never waiting whose handler waits for a debugger
// all the same, served while the simulation thread waits for a reset's
// callback: the test builds end the process, naming the function and the
// wait it was served in, so that the suite finds what a user would meet as
// nesting.
TEST(EngineWaitsDeathTest, AHandlerThatWaitsServedInsideAWaitEndsTheTestProcessNamingBoth)
{
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        serveAWaitingHandlerInsideAWait(),
        "FATAL ERROR: \"test_askTheHolder\", served while the thread waits for the answer to \"ec_reset\", waits for "
        "the answer to \"instance_ping\" itself");
}

// ---- The server ----

/// A server that listens on no socket: port 7105, or the failure a
/// connection text names ("help", "fail").
class FakeServer : public tavi::impl::TaviTcpServerControl
{
public:
    std::uint64_t startServerWithSpec(std::string const& spec) override
    {
        if (spec.find("help") != std::string::npos)
            throw tq::TaviErrorExceptionString(tq::E_help_message, "the help text", std::string());
        if (spec.find("fail") != std::string::npos)
            throw tq::TaviErrorExceptionString(tq::E_data_size_error, "port out of range [0..65535]", std::string());
        return 7105;
    }
    std::uint16_t getPort() const override { return 7105; }
    bool isEventThread() const override { return false; }
};

void installFakeServer(qor::SimulationEngine* engine)
{
    engine->taviGlobalInstance()->setTcpServerFactory(
        [](tq::TaviConnectionInterface*) { return std::make_unique<FakeServer>(); });
}

TEST(EngineTaviServer, ThePortIsPrintedWhenAskedAlsoForARunningServer)
{
    struct Case
    {
        char const* print;  // TAVI_PRINT_PORT_NUMBER, null: unset
        char const* spec;
        char const* printed;
    } const cases[] = {
        {"0x10", "", "Tavi server started listening to port 7105\n"},
        {"0x10", "tcpserver", "Tavi server started listening to port 7105\n"},
        {"0", "", ""},
        {nullptr, "tcpserver", ""},
    };
    qor::SimulationEngine* engine = startEngine();
    installFakeServer(engine);
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.print != nullptr ? c.print : "unset") << " '" << c.spec << "'");
        std::unique_ptr<ScopedEnv> print;
        if (c.print != nullptr)
            print = std::make_unique<ScopedEnv>("TAVI_PRINT_PORT_NUMBER", c.print);
        ::testing::internal::CaptureStdout();
        engine->startTaviServer(c.spec);
        EXPECT_EQ(c.printed, ::testing::internal::GetCapturedStdout());
        EXPECT_EQ(7105, engine->taviPort());
        EXPECT_TRUE(engine->debugEnabled());
    }
    EXPECT_TRUE(controller().reports.texts("error", "Starting Tavi TCP server failed").empty());
}

TEST(EngineTaviServer, AFailedStartIsReportedAndLeavesDebuggingAsItWas)
{
    ScopedEnv print("TAVI_PRINT_PORT_NUMBER", "1");
    qor::SimulationEngine* engine = startEngine();
    installFakeServer(engine);
    ::testing::internal::CaptureStdout();
    engine->startTaviServer("tcpserver,fail");
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{"port out of range [0..65535]"}),
              controller().reports.texts("error", "Starting Tavi TCP server failed"));
    EXPECT_FALSE(engine->debugEnabled());
    EXPECT_EQ(0, engine->taviPort());
}

TEST(EngineTaviServerDeathTest, AHelpRequestEndsTheProcess)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            qor::SimulationEngine* engine = startEngine();
            installFakeServer(engine);
            engine->startTaviServer("help");
        },
        ::testing::ExitedWithCode(1), "");
}

/// Whether the engine started its server at construction: the environment
/// it was made in, and the answer to tcpServer_getPort.
struct ServerAtStart
{
    char const* start;  // TAVI_START_SERVER, null: unset
    char const* allowRemote;
    bool running;
};

class EngineTaviServerAtStart : public ::testing::TestWithParam<ServerAtStart>
{};

TEST_P(EngineTaviServerAtStart, FollowsTheFirstVariableSet)
{
    ServerAtStart const& c = GetParam();
    std::unique_ptr<ScopedEnv> start;
    std::unique_ptr<ScopedEnv> remote;
    if (c.start != nullptr)
        start = std::make_unique<ScopedEnv>("TAVI_START_SERVER", c.start);
    if (c.allowRemote != nullptr)
        remote = std::make_unique<ScopedEnv>("TAVI_ALLOW_REMOTE_CONNECTION", c.allowRemote);
    qor::SimulationEngine* engine = startEngine();
    tq::TaviInstance asker(engine->taviGlobalInstance(), "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    tq::TaviTestReply const port = tq::callJson(asker, 0, "tcpServer_getPort");
    EXPECT_EQ(c.running ? tq::E_ok : tq::E_server_not_running, port.code) << port.message;
    EXPECT_EQ(c.running, engine->taviPort() >= 7100 && engine->taviPort() <= 7163);
    EXPECT_EQ(c.running, engine->debugEnabled());
    tq::callJson(asker, 0, "tcpServer_stop");
}

std::string serverAtStartName(::testing::TestParamInfo<ServerAtStart> const& info)
{
    char const* const names[] = {"StartOffRemoteOn", "StartOn", "Unset"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Environment, EngineTaviServerAtStart,
                         ::testing::Values(ServerAtStart{"0", "1", false}, ServerAtStart{"yes", nullptr, true},
                                           ServerAtStart{nullptr, nullptr, false}),
                         serverAtStartName);

// ---- Requests through the debug queue ----

struct QueuedRequests : ::testing::Test
{
    qor::SimulationEngine* engine = startEngine();
    tq::TaviGlobalInstance& global = *engine->taviGlobalInstance();
    tq::TaviRequestOrigin loopback{"127.0.0.1:4000", true, ~0ull, nullptr};
    tq::TaviRequestOrigin remote{"10.1.2.3:5000", false, ~0ull, nullptr};

    /// The peer's origin as its connection gives it while it delivers a
    /// request of `caller`: with the caller's registration.
    void speakAs(tq::RawPeer& peer, tq::TaviRequestOrigin origin, std::uint64_t caller)
    {
        origin.callerRegistration = global.getRegistration(caller);
        peer.setOrigin(&origin);
    }
};

TEST_F(QueuedRequests, AnAnswerForADepartedPeerDoesNotReachTheNextHolderOfItsId)
{
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const target = engineInstId(asker);
    auto departing = std::make_unique<tq::RawPeer>(global, &loopback);
    std::uint64_t const caller = registerPeer(*departing, "client.departing");
    speakAs(*departing, loopback, caller);
    sendFromHostThread(*departing, request(caller, target, "simulationTime_get"));
    EXPECT_TRUE(responses(*departing).empty());

    departing.reset();
    tq::RawPeer next(global, &loopback);
    ASSERT_EQ(caller, registerPeer(next, "client.next"));
    std::size_t const before = next.received().size();
    engine->processDebug(false);
    EXPECT_EQ(before, next.received().size());
}

TEST_F(QueuedRequests, ARequestToAnInstanceGoneWhileQueuedIsAnsweredUnknown)
{
    for (bool const idTakenAgain : {false, true}) {
        SCOPED_TRACE(idTakenAgain ? "its id taken again" : "its id free");
        tq::RawPeer peer(global, &loopback);
        std::uint64_t const caller = registerPeer(peer, "client.peer");
        speakAs(peer, loopback, caller);
        auto doomed = std::make_unique<tq::RawPeer>(global, &loopback);
        std::uint64_t const id = registerPeer(*doomed, "client.doomed");
        sendFromHostThread(peer, request(caller, id, "instance_ping"));
        EXPECT_TRUE(responses(peer).empty());
        doomed.reset();
        tq::RawPeer successor(global, &loopback);
        if (idTakenAgain) {
            ASSERT_EQ(id, registerPeer(successor, "client.successor"));
        }
        engine->processDebug(false);
        std::vector<tq::TaviTestReply> const replies = responses(peer);
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ(tq::E_unknown_instance_id, replies[0].code);
        // Only its own registration's answer.
        EXPECT_EQ(idTakenAgain ? 1u : 0u, successor.received().size());
    }
}

/// An instance of this process whose function "test_count" counts its calls
/// and answers each.
struct CountingTarget
{
    explicit CountingTarget(tq::TaviGlobalInstance& global)
        : instance(&global, "test.counter", tq::TaviInstance::THROW_ON_ERROR)
    {
        instance.registerFunction(
            "test_count", this, &CountingTarget::count,
            R"({"description":"Counts.","args":{},"retval":{"type":"Null","description":"Nothing."}})", "Counter");
    }
    void count(tq::TaviIncomingRequest& request)
    {
        ++calls;
        request.setVoidResponse();
        instance.sendResponse(request);
    }
    std::atomic<int> calls{0};
    tq::TaviInstance instance;
};

TEST_F(QueuedRequests, ADepartedPeersBacklogIsDroppedBeforeItsUnregistrationWaitsForTheEngine)
{
    CountingTarget target(global);
    std::uint64_t const counter = target.instance.getInstId();
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    tq::RawPeer staying(global, &loopback);
    std::uint64_t const stayer = registerPeer(staying, "client.staying");
    speakAs(staying, loopback, stayer);
    auto flooder = std::make_unique<tq::RawPeer>(global, &loopback);
    std::uint64_t const flooding = registerPeer(*flooder, "client.flooder");
    speakAs(*flooder, loopback, flooding);
    std::thread host([&] {
        for (int i = 0; i < 64; ++i)
            flooder->send(request(flooding, counter, "test_count"));
        // Made by this process on the peer's behalf: its caller may wait.
        flooder->send(request(asker.getInstId(), counter, "test_count"));
        staying.send(request(stayer, counter, "test_count"));
    });
    host.join();
    EXPECT_EQ(0, target.calls.load());

    // The departure as a connection's worker makes it: the unregistration
    // asks the engine for the time and waits for the simulation thread.
    std::atomic<bool> departed{false};
    std::thread departure([&] {
        flooder.reset();
        departed.store(true);
    });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (global.getInstance().getPendingRequests().size() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    while (!departed.load() && std::chrono::steady_clock::now() < deadline) {
        engine->processDebug(false);
        std::this_thread::yield();
    }
    ASSERT_TRUE(departed.load());
    departure.join();
    EXPECT_FALSE(global.isRegistered(flooding));
    EXPECT_EQ(2, target.calls.load());
    std::vector<tq::TaviTestReply> const replies = responses(staying);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(tq::E_ok, replies[0].code);
}

TEST_F(QueuedRequests, APeerHoldsAtMost4096RequestsOr32MiBInTheQueueAndIsRefusedBeyond)
{
    CountingTarget target(global);
    std::uint64_t const counter = target.instance.getInstId();
    std::string const payload(1 << 20, 'x');
    struct Case
    {
        char const* name;
        char const* method;
        std::string params;
        int held;
    } const cases[] = {
        {"messages", "test_count", std::string(), 4096},
        // Each a little over 1 MiB: the 32nd would pass 32 MiB.
        {"bytes", "instance_ping", R"(,"payload":")" + payload + "\"", 31},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        tq::RawPeer flooder(global, &loopback);
        std::uint64_t const flooding = registerPeer(flooder, "client.flooder");
        speakAs(flooder, loopback, flooding);
        tq::RawPeer other(global, &loopback);
        std::uint64_t const another = registerPeer(other, "client.other");
        speakAs(other, loopback, another);
        std::thread host([&] {
            for (int i = 0; i <= c.held; ++i)
                flooder.send(request(flooding, counter, c.method, c.params));
            other.send(request(another, counter, "test_count"));
        });
        host.join();
        // Refused at once, while the others wait for the simulation thread.
        std::vector<tq::TaviTestReply> replies = responses(flooder);
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ(tq::E_index_out_of_range, replies[0].code);
        EXPECT_EQ("a connection may have at most 4096 messages (32 MiB) waiting for the simulation thread",
                  replies[0].message);
        EXPECT_TRUE(responses(other).empty());

        engine->processDebug(false);
        replies = responses(flooder);
        ASSERT_EQ(static_cast<std::size_t>(c.held) + 1, replies.size());
        for (std::size_t i = 1; i < replies.size(); ++i)
            EXPECT_EQ(tq::E_ok, replies[i].code) << i;
        ASSERT_EQ(1u, responses(other).size());
        EXPECT_EQ(tq::E_ok, responses(other)[0].code);

        // Handled requests make room again.
        sendFromHostThread(flooder, request(flooding, counter, "test_count"));
        engine->processDebug(false);
        replies = responses(flooder);
        ASSERT_EQ(static_cast<std::size_t>(c.held) + 2, replies.size());
        EXPECT_EQ(tq::E_ok, replies.back().code);
    }
}

TEST_F(QueuedRequests, CheckpointsAreRefusedToPeersOnOtherHosts)
{
    zg_test::TempDir directory;
    tq::TaviInstance asker(&global, "test.asker", tq::TaviInstance::THROW_ON_ERROR);
    std::uint64_t const target = engineInstId(asker);
    struct Case
    {
        tq::TaviRequestOrigin const* origin;
        int32_t code;
        char const* message;
    } const cases[] = {
        {&remote, tq::E_function_not_supported_by_instance, "checkpoint_save is not available to peers on other hosts"},
        {&loopback, tq::E_ok, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.origin->peerAddress);
        tq::RawPeer peer(global, c.origin);
        std::uint64_t const caller = registerPeer(peer, "client.saver");
        speakAs(peer, *c.origin, caller);
        sendFromHostThread(
            peer, request(caller, target, "checkpoint_save", R"(,"checkpointDir":")" + directory.path() + "\""));
        EXPECT_FALSE(std::filesystem::exists(directory.path() + "/SIMULATIONENGINE-root"));
        engine->processDebug(false);
        std::vector<tq::TaviTestReply> const replies = responses(peer);
        ASSERT_EQ(1u, replies.size());
        EXPECT_EQ(c.code, replies[0].code);
        EXPECT_EQ(c.message, replies[0].message);
    }
    EXPECT_TRUE(std::filesystem::exists(directory.path() + "/SIMULATIONENGINE-root"));
}

}  // namespace
