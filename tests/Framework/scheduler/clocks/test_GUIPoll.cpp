/*
 * Runs a GUIPoll against a hand-driven scheduler and checks when its worker thread ticks and on
 * which thread the resulting GUI update runs. The worker makes one request to the scheduler at a
 * time, and the update happens when the test thread drains that request or calls idle. The fixture
 * owns the scheduler context, the parameters and the update counter, while each poll is local to
 * its test and so is destroyed before them. The usual order is init, wait for a tick or request,
 * drain or idle, then terminate. The last two tests cover the factory: the parameter table it
 * publishes and the components it makes.
 */
#include "Framework/scheduler/clocks/GUIPoll.h"
#include "Framework/scheduler/clocks/GUIPollFactory.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What the bound update callback leaves behind. The fields are plain, not atomic, which holds as
// long as updates run on the test thread; the thread id is kept so that a test can check exactly
// that.
struct Updates
{
    int calls = 0;
    std::thread::id thread;

    // The port calls a plain function with an untyped pointer, so self must be the address that
    // was given to bind.
    static void record(void* self)
    {
        auto* updates = static_cast<Updates*>(self);
        ++updates->calls;
        updates->thread = std::this_thread::get_id();
    }
};

class GUIPollTest : public ::testing::Test
{
protected:
    // The parameters are copied into the fixture first, because callers pass temporaries and the
    // poll is built from params_. A second call overwrites params_, so a poll made earlier should
    // be finished with by then.
    std::unique_ptr<GUIPoll> make(zg::Params const& params)
    {
        params_ = params;
        auto poll = std::make_unique<GUIPoll>("board:idler", &sim.context, params_);
        poll->gui_callback.updateCallback.bind(&updates, &Updates::record);
        return poll;
    }

    // Waits (as a hang guard) until the worker has ticked at least count times.
    static bool waitForTicks(GUIPoll const& poll, std::uint64_t count)
    {
        auto const giveUp = std::chrono::steady_clock::now() + 10s;
        // The deadline is looked at only after the count falls short, so a count already reached
        // succeeds without sleeping.
        while (poll.getWorkerTicks() < count) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    zg_test::ManualSchedulerContext sim;
    zg::Params params_;
    Updates updates;
};

TEST_F(GUIPollTest, ParametersDecideWhetherAWorkerRuns)
{
    struct Case
    {
        char const* hasGui;  // null: not given
        bool starts;
    };
    // The worker stays off for "false" in upper or lower case, for "0" and for the empty string.
    // Other text turns it on, even "no", and "falsey" shows that the whole word is compared, not
    // its beginning.
    Case const cases[] = {
        {nullptr, true}, {"false", false}, {"FaLsE", false}, {"0", false},
        {"", false},     {"no", true},     {"true", true},   {"falsey", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.hasGui != nullptr ? std::string("has_gui \"") + c.hasGui + "\"" : "has_gui not given");
        zg::Params params{{"delay_ms", "1"}};
        if (c.hasGui != nullptr)
            params["has_gui"] = c.hasGui;
        std::unique_ptr<GUIPoll> poll = make(params);
        poll->getControlPort().init();
        if (c.starts) {
            // A queued request is the sign that the worker lives. It is not drained here, so the
            // update counted further down has to come from terminate or from the drain after it.
            EXPECT_TRUE(sim.scheduler.waitForPendingCallbacks(1, 10s));
        } else {
            // Nothing would tick: an idle finds no tick either.
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(poll->getWorkerTicks(), 0u);
            poll->getControlPort().idle();
        }
        // Terminating before the drain stops new ticks, so no request can arrive late and spill
        // into the next case.
        poll->getControlPort().terminate();
        sim.scheduler.drainCallbacks();
        EXPECT_EQ(updates.calls > 0, c.starts);
        // All cases share the fixture's counter, so it must start the next one at zero.
        updates.calls = 0;
    }
}

TEST_F(GUIPollTest, AtMostOneRequestIsOutstandingAndIdleServesTheTick)
{
    std::unique_ptr<GUIPoll> poll = make({{"delay_ms", "1"}});
    poll->getControlPort().init();
    // Nothing is drained while these 20 ticks pass, so a poll that queued one request per tick
    // would show about 20 pending instead of 1.
    ASSERT_TRUE(waitForTicks(*poll, 20));
    EXPECT_EQ(sim.scheduler.pendingCallbacks(), 1u) << "ticks while a request is pending queue no second one";

    poll->getControlPort().idle();
    EXPECT_EQ(updates.calls, 1) << "the simulation idles: the tick is served at once";

    ASSERT_TRUE(zg_test::drainUntil(sim.scheduler, [&] { return updates.calls == 2; }));
    EXPECT_EQ(updates.thread, std::this_thread::get_id()) << "updates run where the scheduler is served";

    // The delivery cleared pending: later ticks make a new request.
    ASSERT_TRUE(zg_test::drainUntil(sim.scheduler, [&] { return updates.calls >= 3; }));
    poll->getControlPort().terminate();
}

TEST_F(GUIPollTest, ZeroDelayYieldsEveryTick)
{
    std::unique_ptr<GUIPoll> poll = make({{"delay_ms", "0"}});
    poll->getControlPort().init();
    // The test thread serves the simulation for a while; it must keep
    // getting through its own work while the worker ticks without a period.
    std::uint64_t rounds = 0;
    // There is no event to wait for here, so the test thread simply serves the scheduler for 100
    // ms and counts its rounds.
    auto const end = std::chrono::steady_clock::now() + 100ms;
    while (std::chrono::steady_clock::now() < end) {
        sim.scheduler.drainCallbacks();
        ++rounds;
    }
    // The worker has to be stopped before the two counters are compared; a running one could be
    // caught between counting a tick and counting its yield.
    poll->getControlPort().terminate();
    EXPECT_GT(rounds, 0u);
    EXPECT_GT(poll->getWorkerTicks(), 0u);
    EXPECT_EQ(poll->getWorkerYields(), poll->getWorkerTicks()) << "one yield per tick";
}

TEST_F(GUIPollTest, TerminateDoesNotWaitForALongPeriod)
{
    // An hour between ticks: terminate must not sleep it out.
    std::unique_ptr<GUIPoll> poll = make({{"delay_ms", "3600000"}});
    poll->getControlPort().init();
    ASSERT_TRUE(sim.scheduler.waitForPendingCallbacks(1, 10s));
    poll->getControlPort().terminate();
    // The first tick comes right after init and not after one period: the request arrived within
    // 10 s although the period is an hour. Terminate must not add a second tick on its way out.
    EXPECT_EQ(poll->getWorkerTicks(), 1u);
}

TEST_F(GUIPollTest, UnconnectedCallbackConsumesTicks)
{
    params_ = {{"delay_ms", "1"}};
    // Built directly, because make would bind the update callback that this test leaves
    // unconnected. The request must still be delivered and counted by the drain, and idle must
    // cope with the empty port too.
    GUIPoll poll("board:idler", &sim.context, params_);
    poll.getControlPort().init();
    ASSERT_TRUE(sim.scheduler.waitForPendingCallbacks(1, 10s));
    EXPECT_EQ(sim.scheduler.drainCallbacks(), 1u);
    poll.getControlPort().idle();
    poll.getControlPort().terminate();
}

TEST_F(GUIPollTest, DestructorStopsAWorkerNeverTerminated)
{
    std::unique_ptr<GUIPoll> poll = make({{"delay_ms", "3600000"}});
    poll->getControlPort().init();
    ASSERT_TRUE(sim.scheduler.waitForPendingCallbacks(1, 10s));
    // Terminate is left out on purpose, so the destructor has to end a worker that is waiting out
    // an hour and take its queued request back. A request left in the queue would point at a
    // destroyed poll.
    poll.reset();
    EXPECT_EQ(sim.scheduler.pendingCallbacks(), 0u) << "the destroyed poll's request is dropped";
}

TEST(GUIPollFactory, DescribesGUIPollWithOneCountedParameter)
{
    GUIPollFactory* factory = new GUIPollFactory;
    ASSERT_EQ(factory->getNumberOfTargetInfos(), 1u);
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->instancePath, "");
    vexal::VOKATargetInfo_t const& target = *entry->targetInfo;
    EXPECT_STREQ(target.targetName, "GUIPoll");
    EXPECT_STREQ(target.instanceName, "");
    EXPECT_STREQ(target.version, "11.23.25");
    EXPECT_STREQ(target.description, "Fennick component that encapsulates GUI polling support.");
    EXPECT_STREQ(target.componentType, "Target");
    // The published count is 1 although the loop below reads two entries. The second one, has_gui,
    // lies beyond the count and must still be present in the array.
    EXPECT_EQ(target.numberOfParameters, 1u);
    EXPECT_EQ(entry->parameterCount, 1u);

    struct Expected
    {
        std::uint32_t id;
        char const* name;
        vexal::VOKAParamType_t type;
        char const* description;
        std::int64_t min;
        std::int64_t max;
        std::int64_t value;
    };
    // The upper limit of delay_ms is 2^32 - 1, which needs the 64-bit fields; in a signed 32-bit
    // field it would not fit.
    Expected const expected[] = {
        {1, "delay_ms", vexal::VOKA_PARAM_INT, "GUI update period in ms", 0, 4294967295LL, 50},
        {2, "has_gui", vexal::VOKA_PARAM_BOOL, "GUI is enabled", 0, -1, -1},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[i];
        EXPECT_EQ(info.id, expected[i].id);
        EXPECT_STREQ(info.name, expected[i].name);
        EXPECT_EQ(info.dataType, expected[i].type);
        EXPECT_STREQ(info.description, expected[i].description);
        EXPECT_EQ(info.isRunTime, 0u);
        EXPECT_EQ(info.minValue, expected[i].min);
        EXPECT_EQ(info.maxValue, expected[i].max);
        EXPECT_EQ(info.defaultValue, expected[i].value);
        EXPECT_STREQ(info.defaultString, "");
    }
    // The factory is given up through dereference and not with delete.
    factory->dereference();
}

TEST(GUIPollFactory, InstantiatesWithTheGivenParameters)
{
    zg_test::ManualSchedulerContext sim;
    struct Case
    {
        zg::Params params;
        unsigned delay;
        bool hasGui;
    };
    // The first row shows the defaults, 50 ms with the GUI on. The last row takes the largest
    // delay through the text conversion, where a signed 32-bit result would go wrong.
    Case const cases[] = {
        {{}, 50, true},
        {{{"delay_ms", "100"}, {"has_gui", "False"}}, 100, false},
        {{{"delay_ms", "4294967295"}}, 4294967295u, true},
    };
    for (Case const& c : cases) {
        GUIPollFactory* factory = new GUIPollFactory;
        std::unique_ptr<zg::ComponentBase> made(factory->instantiate("board:idler", &sim.context, c.params));
        // The factory is released before the component is looked at, so a component must not
        // depend on its factory staying alive.
        factory->dereference();
        auto* poll = dynamic_cast<GUIPoll*>(made.get());
        ASSERT_NE(poll, nullptr);
        EXPECT_EQ(poll->getDelayMs(), c.delay);
        EXPECT_EQ(poll->hasGui(), c.hasGui);
        // The instance name is the part after the colon in "board:idler".
        EXPECT_EQ(poll->getName(), "idler");
        EXPECT_NE(poll->findPort("gui_callback"), nullptr);
    }
}

}  // namespace
