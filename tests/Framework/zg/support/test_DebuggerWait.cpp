// A thread's waits for a debugger's answer: which one is current, when the
// run's end gives them up, and the end of the process when a message served
// inside one waits for a debugger itself. A program of its own: the host's
// interrupts it requests are the process's for good.

#include "Framework/zg/support/DebuggerWait.h"
#include "Framework/zg/support/ProcessInterrupt.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace {

bool never(void const*)
{
    return false;
}

bool answeredFlag(void const* context)
{
    return *static_cast<bool const*>(context);
}

TEST(DebuggerWait, TheInnermostWaitOfTheThreadIsCurrentAndAsksItsCallerWhetherTheAnswerCame)
{
    EXPECT_EQ(nullptr, zg::DebuggerWait::current());
    bool answered = false;
    {
        zg::DebuggerWait outer("ec_time", 9, &answeredFlag, &answered, true);
        EXPECT_EQ(&outer, zg::DebuggerWait::current());
        EXPECT_EQ(9u, zg::DebuggerWait::current()->destination());
        EXPECT_FALSE(outer.answered());
        answered = true;
        EXPECT_TRUE(outer.answered());
        {
            zg::DebuggerWait inner("event_getEventSource", 4, &never, nullptr, false);
            EXPECT_EQ(&inner, zg::DebuggerWait::current());
        }
        EXPECT_EQ(&outer, zg::DebuggerWait::current());
        // Another thread waits on its own.
        zg::DebuggerWait const* seenThere = &outer;
        std::thread([&] { seenThere = zg::DebuggerWait::current(); }).join();
        EXPECT_EQ(nullptr, seenThere);
    }
    EXPECT_EQ(nullptr, zg::DebuggerWait::current());
}

// From the moment the run is asked to end until the end's steps are done
// every wait that may be given up is, in progress or begun meanwhile, but
// those of the end's phases; a second interrupt or giveUpEveryWait ends
// those too, and so does a first interrupt after an end that none began. The host's interrupt holds beyond the end's
// steps. A wait that may not be given up (an answer an instance of this process owes) waits on. A new run gives nothing
// up.
TEST(DebuggerWait, TheRunsEndGivesUpEveryWaitButTheEndsPhasesUntilAskedAgain)
{
    struct Wait
    {
        char const* name;
        bool mayGiveUp;
        bool endPhase;
    };
    Wait const kinds[] = {{"a debugger's", true, false}, {"an end phase's", true, true}, {"in-process", false, false}};
    struct Moment
    {
        char const* name;
        void (*act)();
        bool givenUp[3];  // by kind, as above
    } const moments[] = {
        {"a new run", [] { zg::DebuggerWait::beginRun(); }, {false, false, false}},
        {"the run ends", [] { zg::DebuggerWait::runEnds(); }, {true, false, false}},
        {"the end's steps are done", [] { zg::DebuggerWait::endStepsDone(); }, {false, false, false}},
        {"the run ends again", [] { zg::DebuggerWait::runEnds(); }, {true, false, false}},
        {"every wait", [] { zg::DebuggerWait::giveUpEveryWait(); }, {true, true, false}},
        {"a new run after it", [] { zg::DebuggerWait::beginRun(); }, {false, false, false}},
        {"the host's first interrupt", [] { zg::requestProcessInterrupt(); }, {true, false, false}},
        {"the end's steps done after it", [] { zg::DebuggerWait::endStepsDone(); }, {true, false, false}},
        {"its second", [] { zg::requestProcessInterrupt(); }, {true, true, false}},
        {"a new run after the interrupts", [] { zg::DebuggerWait::beginRun(); }, {false, false, false}},
        // The run ended without an interrupt (a shutdown, a limit): the
        // first one asks for the end's phases too.
        {"the run ends uninterrupted", [] { zg::DebuggerWait::runEnds(); }, {true, false, false}},
        {"an interrupt after that end", [] { zg::requestProcessInterrupt(); }, {true, true, false}},
        {"a new run after it too", [] { zg::DebuggerWait::beginRun(); }, {false, false, false}},
        // An interrupt that asks the run to end leaves the end's phases
        // until a second one.
        {"an interrupt before the end", [] { zg::requestProcessInterrupt(); }, {true, false, false}},
        {"the run ends on it", [] { zg::DebuggerWait::runEnds(); }, {true, false, false}},
        {"the run ends once more", [] { zg::DebuggerWait::runEnds(); }, {true, false, false}},
        {"the second interrupt", [] { zg::requestProcessInterrupt(); }, {true, true, false}},
        {"a last new run", [] { zg::DebuggerWait::beginRun(); }, {false, false, false}},
    };
    // A wait of each kind in progress at the moment, and one begun after it.
    auto begin = [&](std::optional<zg::DebuggerWait>(&waits)[3], char const* what) {
        for (int kind = 0; kind < 3; ++kind) {
            std::optional<zg::DebuggerWait::EndPhase> phase;
            if (kinds[kind].endPhase)
                phase.emplace();
            waits[kind].emplace(what, 5, &never, nullptr, kinds[kind].mayGiveUp);
        }
    };
    for (Moment const& moment : moments) {
        SCOPED_TRACE(moment.name);
        std::optional<zg::DebuggerWait> before[3];
        begin(before, "ec_before");
        moment.act();
        std::optional<zg::DebuggerWait> after[3];
        begin(after, "ec_after");
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(kinds[kind].name);
            EXPECT_EQ(moment.givenUp[kind], before[kind]->givenUp());
            EXPECT_EQ(moment.givenUp[kind], after[kind]->givenUp());
        }
        for (int kind = 3; kind-- > 0;)
            after[kind].reset();
        for (int kind = 3; kind-- > 0;)
            before[kind].reset();
    }
    // A thread that serves the debug queue meanwhile is given up whatever it
    // waits for.
    zg::DebuggerWait::runEnds();
    zg::DebuggerWait serving("ec_serving", 1, &never, nullptr, false);
    EXPECT_FALSE(serving.givenUp());
    EXPECT_TRUE(serving.givenUpWhileServing());
    serving.allowGiveUp();
    EXPECT_TRUE(serving.givenUp());
    zg::DebuggerWait::beginRun();
}

TEST(DebuggerWaitDeathTest, AMessageServedInsideAWaitThatWaitsItselfEndsTheProcessNamingBoth)
{
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            zg::DebuggerWait outer("ec_time", 3, &never, nullptr, true);
            std::string const method = "eventBuffer_create and more";
            zg::DebuggerWait::Serving serving(method.data(), 18);
            zg::DebuggerWait inner("event_getEventSource", 4, &never, nullptr, true);
        },
        "FATAL ERROR: \"eventBuffer_create\", served while the thread waits for the answer to \"ec_time\", waits "
        "for the answer to \"event_getEventSource\" itself: it must be deferred until that wait is over");
    // Once the served message is done, the waiting thread may wait again.
    zg::DebuggerWait outer("ec_time", 3, &never, nullptr, true);
    {
        zg::DebuggerWait::Serving served("instance_ping", 13);
    }
    zg::DebuggerWait again("instance_ping", 3, &never, nullptr, true);
    EXPECT_EQ(&again, zg::DebuggerWait::current());
}

}  // namespace
