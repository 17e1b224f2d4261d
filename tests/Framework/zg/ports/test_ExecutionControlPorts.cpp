#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"
#include "Framework/zg/ports/VOKAExecutionControlProtocolFennick.h"
#include "Framework/zg/support/Runnable.h"

#include "tests/support/FakeVOKA.h"
#include "tests/support/PortInspection.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using vexal::VOKAReturn_t;
using zg_test::behaviourKinds;
using zg_test::captured;

// Counts its runs, so a test can tell that the engine executed the caller's own object, and did so
// once.
struct Work : zg::Runnable
{
    int runs = 0;
    void run() override { ++runs; }
};

// The slave side of both protocols as an engine binds it, recording each
// request with its arguments. The answers are distinct per behaviour so that
// a test sees which implementation answered.
struct Engine
{
    zg::VOKAExecutionControlProtocolFennick vokaExec;
    zg::SimExecutionControlProtocolFennick simExec;
    // Shared by both ports, so it also records the order between them. The other port's stop is
    // logged as "sim stop" to keep the two apart.
    std::vector<std::string> calls;
    // The one target that getTargetInfo accepts. While this is null no target matches, because a
    // null argument is refused before the comparison.
    vexal::VOKA* known = nullptr;
    // Lends its address as the global interface pointer; the value is not read through that
    // pointer.
    int globalStorage = 0;

    // The handlers capture nothing. They receive the engine's address as their context and cast it
    // back, which is how they reach calls and the other members.
    Engine()
    {
        // note returns nothing, so the comma operator logs first and then makes the status the
        // result of the handler.
        vokaExec.run.bind(this, [](void* c) { return note(c, "run"), vexal::VOKA_STATUS_OK; });
        vokaExec.stepCycle.bind(this, [](void* c, unsigned long long n) {
            return note(c, "stepCycle " + std::to_string(n)), vexal::VOKA_STATUS_CmdNotSupported;
        });
        vokaExec.stop.bind(this, [](void* c) { return note(c, "stop"), vexal::VOKA_STATUS_OK; });
        vokaExec.reset.bind(this, [](void* c, unsigned int level) {
            note(c, "reset " + std::to_string(level));
            // Both levels used by the test get a status other than OK, since OK is also what an
            // unconnected port returns.
            return level != 0 ? vexal::VOKA_STATUS_IllegalArgument : vexal::VOKA_STATUS_TargetBusy;
        });
        vokaExec.getSystemProperty.bind(this, [](void* c, std::string const& name) {
            note(c, "getSystemProperty " + name);
            return std::string();
        });
        vokaExec.getTargetInfo.bind(this, [](void* c, vexal::VOKA* voka, vexal::VOKATargetInfo_t* info) {
            note(c, "getTargetInfo");
            // The request is logged before this check, so refused calls appear in calls too. A
            // refusal returns before info is written and leaves the caller's structure as it was.
            if (voka == nullptr || info == nullptr || voka != static_cast<Engine*>(c)->known)
                return vexal::VOKA_STATUS_IllegalArgument;
            *info = vexal::VOKATargetInfo_t(7, "T", "top.t", "1.0", "d", "Core", 0, false, 0, "S", 1, "", false);
            return vexal::VOKA_STATUS_OK;
        });
        vokaExec.getExecMode.bind(this, [](void* c) { return note(c, "getExecMode"), 1u; });
        // Hands out the engine's address as the state token, which lets releaseSimState tell
        // whether the same token came back.
        vokaExec.lockSimState.bind(this, [](void* c) { return note(c, "lockSimState"), static_cast<void*>(c); });
        vokaExec.releaseSimState.bind(
            this, [](void* c, void* state) { note(c, state == c ? "releaseSimState same" : "releaseSimState other"); });
        vokaExec.runRunnable.bind(this, [](void* c, zg::Runnable& runnable) {
            note(c, "runRunnable");
            // Stored before the run, so the test can compare the address with its own object and
            // rule out a copy.
            static_cast<Engine*>(c)->lastRunnable = &runnable;
            runnable.run();
            return vexal::VOKA_STATUS_OK;
        });
        // True differs from the false that an unconnected port answers.
        vokaExec.getProxyingOK.bind(this, [](void* c) { return note(c, "getProxyingOK"), true; });

        simExec.stop.bind(this, [](void* c) { note(c, "sim stop"); });
        simExec.stopAndFatalError.bind(this, [](void* c, std::string const& text) { note(c, "fatal " + text); });
        simExec.simShutdown.bind(this, [](void* c) { note(c, "simShutdown"); });
        simExec.simMessage.bind(this, [](void* c, char const* text) { note(c, std::string("simMessage ") + text); });
        simExec.simKilled.bind(this, [](void* c) { note(c, "simKilled"); });
        simExec.getGlobalInterface.bind(this, [](void* c) {
            note(c, "getGlobalInterface");
            return reinterpret_cast<vexal::Plexon*>(&static_cast<Engine*>(c)->globalStorage);
        });
    }

    // Static and taking an untyped pointer, so that handlers can pass their context on without
    // casting it first.
    static void note(void* engine, std::string text) { static_cast<Engine*>(engine)->calls.push_back(std::move(text)); }

    zg::Runnable* lastRunnable = nullptr;
};

// The master side: a debug view's two ports with its five notifications bound.
struct View
{
    zg::VOKAExecutionControlProtocolFennick exec;
    zg::SimExecutionControlProtocolFennick sim;
    std::vector<std::string> notes;

    // Binds the notifications only; the requests are left for the connected engine to implement.
    View()
    {
        exec.callbackModeChangeRun.bind(this, [](void* c) { note(c, "running"); });
        exec.callbackModeChangeStop.bind(this, [](void* c) { note(c, "stopped"); });
        exec.callbackReset.bind(this, [](void* c, unsigned int level) { note(c, "reset " + std::to_string(level)); });
        exec.callbackKillInterface.bind(this, [](void* c) { note(c, "killed"); });
        exec.callbackMessage.bind(this, [](void* c, std::string const& text) { note(c, "message " + text); });
    }

    // The view's ports are the source and the engine's the target of the connection. Several views
    // may connect to one engine, and a view's links end with the view.
    void connectTo(Engine& engine)
    {
        exec.connectTo(&engine.vokaExec, zg::ConnectionContext());
        sim.connectTo(&engine.simExec, zg::ConnectionContext());
    }

    static void note(void* view, std::string text) { static_cast<View*>(view)->notes.push_back(std::move(text)); }
};

TEST(ExecutionControlPortsTest, BehaviourListsInProtocolOrderWithoutProtocolName)
{
    zg::VOKAExecutionControlProtocolFennick exec;
    zg::SimExecutionControlProtocolFennick sim;
    // S marks what the engine binds and M what the view binds. The comparison covers the order
    // too, so moving a behaviour within a port fails here.
    EXPECT_EQ(
        behaviourKinds(exec),
        (std::vector<std::string>{"run S", "stepCycle S", "stop S", "reset S", "getSystemProperty S", "getTargetInfo S",
                                  "getExecMode S", "lockSimState S", "releaseSimState S", "runRunnable S",
                                  "getProxyingOK S", "callbackModeChangeRun M", "callbackModeChangeStop M",
                                  "callbackReset M", "callbackKillInterface M", "callbackMessage M"}));
    EXPECT_EQ(behaviourKinds(sim), (std::vector<std::string>{"stop S", "stopAndFatalError S", "simShutdown S",
                                                             "simMessage S", "simKilled S", "getGlobalInterface S"}));
    EXPECT_EQ(exec.getProtocolName(), "");
    EXPECT_EQ(sim.getProtocolName(), "");
    EXPECT_EQ(exec.getName(), "(unpublished port)");
}

TEST(ExecutionControlPortsTest, EveryRequestOfAViewReachesTheEngineWithItsArguments)
{
    Engine engine;
    View view;
    view.connectTo(engine);
    FakeVOKA target;
    FakeVOKA stranger;
    engine.known = &target;
    Work work;

    // OK is what an unbound run returns as well, so the status proves little here; the entry in
    // calls shows that the request arrived.
    EXPECT_EQ(view.exec.run(), vexal::VOKA_STATUS_OK);
    // The largest count, 18446744073709551615 in the log, would come out smaller if the argument
    // were narrowed on its way.
    for (unsigned long long count : {0ull, 1ull, ~0ull})
        EXPECT_EQ(view.exec.stepCycle(count), vexal::VOKA_STATUS_CmdNotSupported);
    EXPECT_EQ(view.exec.stop(), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(view.exec.reset(1), vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(view.exec.reset(0), vexal::VOKA_STATUS_TargetBusy);
    EXPECT_EQ(view.exec.getSystemProperty("clock"), "");

    vexal::VOKATargetInfo_t info;
    EXPECT_EQ(view.exec.getTargetInfo(&target, nullptr), vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(view.exec.getTargetInfo(&stranger, &info), vexal::VOKA_STATUS_IllegalArgument);
    // The two refused calls have not touched info, so the name is still the empty one it was
    // constructed with.
    EXPECT_STREQ(info.instanceName, "");
    EXPECT_EQ(view.exec.getTargetInfo(&target, &info), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(info.id, 7u);
    EXPECT_STREQ(info.instanceName, "top.t");

    EXPECT_EQ(view.exec.getExecMode(), 1u);
    void* state = view.exec.lockSimState();
    EXPECT_EQ(state, &engine);
    view.exec.releaseSimState(state);
    EXPECT_EQ(view.exec.runRunnable(work), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(engine.lastRunnable, &work);
    EXPECT_EQ(work.runs, 1);
    EXPECT_TRUE(view.exec.getProxyingOK());

    view.sim.stop();
    view.sim.stopAndFatalError("disk full");
    view.sim.simShutdown();
    view.sim.simMessage("hello");
    view.sim.simKilled();
    EXPECT_EQ(view.sim.getGlobalInterface(), reinterpret_cast<vexal::Plexon*>(&engine.globalStorage));

    // getTargetInfo appears three times, twice for the refusals and once for the success.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"run",           "stepCycle 0",
                                                      "stepCycle 1",   "stepCycle 18446744073709551615",
                                                      "stop",          "reset 1",
                                                      "reset 0",       "getSystemProperty clock",
                                                      "getTargetInfo", "getTargetInfo",
                                                      "getTargetInfo", "getExecMode",
                                                      "lockSimState",  "releaseSimState same",
                                                      "runRunnable",   "getProxyingOK",
                                                      "sim stop",      "fatal disk full",
                                                      "simShutdown",   "simMessage hello",
                                                      "simKilled",     "getGlobalInterface"}));
    // Requests do not echo back to the view as notifications.
    EXPECT_TRUE(view.notes.empty());
}

TEST(ExecutionControlPortsTest, EngineNotificationsReachEveryConnectedView)
{
    Engine engine;
    View first;
    View second;
    View unconnected;
    first.connectTo(engine);
    second.connectTo(engine);

    // One call on the engine's port runs the handler of both connected views, in the order in
    // which the notifications are sent.
    engine.vokaExec.callbackModeChangeRun();
    engine.vokaExec.callbackReset(0);
    engine.vokaExec.callbackMessage("halted at breakpoint");
    engine.vokaExec.callbackModeChangeStop();
    engine.vokaExec.callbackKillInterface();

    std::vector<std::string> const expected = {"running", "reset 0", "message halted at breakpoint", "stopped",
                                               "killed"};
    EXPECT_EQ(first.notes, expected);
    EXPECT_EQ(second.notes, expected);
    EXPECT_TRUE(unconnected.notes.empty());
    // Notifications are not requests: none of the engine's own handlers ran.
    EXPECT_TRUE(engine.calls.empty());

    // Both views share the engine's one implementation of each request.
    EXPECT_EQ(first.exec.stepCycle(5), vexal::VOKA_STATUS_CmdNotSupported);
    EXPECT_EQ(second.exec.stepCycle(6), vexal::VOKA_STATUS_CmdNotSupported);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"stepCycle 5", "stepCycle 6"}));
}

TEST(ExecutionControlPortsTest, EngineSeesWhetherAnyViewListens)
{
    Engine engine;
    // Nothing is bound on the engine's side for its notifications, so a connected view is what
    // makes them bound.
    EXPECT_TRUE(engine.vokaExec.callbackMessage.isUnbound());
    EXPECT_TRUE(engine.vokaExec.callbackModeChangeRun.isUnbound());

    {
        // The block ends the view's lifetime before the engine's, which removes the links without
        // an explicit disconnect.
        View view;
        view.connectTo(engine);
        EXPECT_FALSE(engine.vokaExec.callbackMessage.isUnbound());
    }
    // The view is gone and with it its links.
    EXPECT_TRUE(engine.vokaExec.callbackMessage.isUnbound());
}

TEST(ExecutionControlPortsTest, UnconnectedViewGetsTheUndefinedBehaviourAndZeroAnswers)
{
    View view;
    EXPECT_TRUE(view.exec.run.isUnbound());

    // Starts at a value other than the expected one, so the check below shows that the call really
    // returned OK.
    VOKAReturn_t status = vexal::VOKA_STATUS_GeneralError;
    auto const [out, err] = captured([&] { status = view.exec.run(); });
    EXPECT_EQ(status, vexal::VOKA_STATUS_OK);
    EXPECT_EQ(err, "*** Call to undefined behaviour:\n");
    // The report is split: the headline goes to standard error, and the details naming the
    // behaviour go to standard output.
    EXPECT_NE(out.find("run"), std::string::npos) << out;

    // These three start at non-default values too, so null, false and the empty string must come
    // from the calls.
    vexal::Plexon* global = reinterpret_cast<vexal::Plexon*>(&view);
    bool proxying = true;
    std::string property = "unchanged";
    std::string const errors = captured([&] {
                                   global = view.sim.getGlobalInterface();
                                   proxying = view.exec.getProxyingOK();
                                   property = view.exec.getSystemProperty("x");
                               }).err;
    EXPECT_EQ(global, nullptr);
    EXPECT_FALSE(proxying);
    EXPECT_EQ(property, "");
    // One headline per call: the report is repeated for each undefined behaviour and not limited
    // to the first.
    EXPECT_EQ(errors, "*** Call to undefined behaviour:\n*** Call to undefined behaviour:\n"
                      "*** Call to undefined behaviour:\n");
}

}  // namespace
