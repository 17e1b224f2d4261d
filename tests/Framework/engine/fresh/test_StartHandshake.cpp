// The host's side of the start handshake against a stand-in for the SystemC
// thread, which answers the start request with the states the platform module
// stores.

#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/support/LockOrder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct AnswerCase
{
    char const* what;
    std::vector<std::int32_t> answer;  ///< stored, back to back, once the host asked
    bool started;                      ///< the start callback returns rather than throws

    friend void PrintTo(AnswerCase const& c, std::ostream* out) { *out << c.what; }
};

class StartHandshakeAnswer : public ::testing::TestWithParam<AnswerCase>
{};

// A run may start and end before the host thread wakes: it started all the
// same. Many rounds, so that the end nearly always comes before the wake.
TEST_P(StartHandshakeAnswer, StartCallbackSeesWhetherTheRunStarted)
{
    AnswerCase const& c = GetParam();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        qor::store_start_state(1);
        std::thread kernel([&c] {
            while (qor::start_state() != 2)
                std::this_thread::yield();
            for (std::int32_t state : c.answer)
                qor::store_start_state(state);
        });
        std::string thrown;
        try {
            qor::resumeSimulationCallback();
        } catch (std::runtime_error const& error) {
            thrown = error.what();
        }
        kernel.join();
        EXPECT_EQ(c.started ? "" : "Simulation failed to start.", thrown);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartHandshakeAnswer,
                         ::testing::Values(AnswerCase{"Running", {3}, true}, AnswerCase{"RanAndEnded", {3, 4}, true},
                                           AnswerCase{"EndedBeforeStarting", {4}, false}),
                         [](auto const& info) { return std::string(info.param.what); });

// The host's side of the handshake waits for the SystemC thread: with a lock
// held each of its calls ends the process, also when what it waits for is
// there at once.
TEST(StartHandshakeDeathTest, ACallWithALockHeldEndsTheProcessNamingTheLockAndTheWait)
{
    if (!MERIDAN_LOCK_CHECKS)
        GTEST_SKIP() << "this build does not check the lock discipline (MERIDAN_LOCK_CHECKS=0)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        char const* what;
        void (*call)();
        char const* message;
    };
    const Case cases[] = {
        {"the start callback, answered at once",
         [] {
             qor::store_start_state(1);
             std::thread([] {
                 while (qor::start_state() != 2)
                     std::this_thread::yield();
                 qor::store_start_state(3);
             }).detach();
             qor::resumeSimulationCallback();
         },
         "FATAL ERROR: the thread waits for the SystemC thread to start the simulation while it holds lock "
         "\"the host's lock\""},
        {"the shutdown callback, the SystemC thread ended already",
         [] {
             qor::start_handshake().systemCThread = std::thread([] {});
             qor::stopSimulationCallback();
         },
         "FATAL ERROR: the thread waits for the SystemC thread to end while it holds lock \"the host's lock\""},
        {"the start of the SystemC thread", [] { qor::startSimulationThread(); },
         "FATAL ERROR: the thread waits for the SystemC thread to elaborate the platform while it holds lock "
         "\"the host's lock\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                zg::OrderedMutex held("the host's lock", zg::LockRank::TaviRegistry);
                std::lock_guard<zg::OrderedMutex> lock(held);
                c.call();
            },
            c.message);
    }
}

}  // namespace
