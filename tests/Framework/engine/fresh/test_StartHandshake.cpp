// The host's side of the start handshake against a stand-in for the SystemC
// thread, which answers the start request with the states the platform module
// stores.

#include "Framework/engine/StartHandshake.h"

#include <cstdint>
#include <gtest/gtest.h>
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

}  // namespace
