// Thread signals on the kernel: a notify wakes exactly the threads waiting at
// that moment, in the same evaluation phase, and is never remembered.
#include "tests/Framework/scheduler/systemc/kernel/ObjectsKernel.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace test_thread_signals {

using objects_kernel::Kernel;
using objects_kernel::LambdaRunnable;
using zg::v1_scheduler::SchedulerThread;
using zg::v1_scheduler::ThreadSignal;

// Where a thread stood when it ran. Time alone cannot tell two delta cycles at one instant apart,
// so the delta count is kept beside it.
struct Wakeup
{
    std::uint64_t time;
    std::uint64_t delta;
};

TEST(ThreadSignals, NotifyWakesEveryWaiterInTheSameEvaluationPhase)
{
    Kernel kernel;
    auto* scheduler = kernel.mapping;
    // The test owns the signal. It is declared before the threads that use it, so it is destroyed
    // after them, and the kernel, declared first, goes last.
    std::unique_ptr<ThreadSignal> signal(scheduler->createThreadSignal("s"));
    std::vector<Wakeup> woken;
    Wakeup notified{};
    auto waiter = [&] {
        scheduler->wait(signal.get());
        woken.push_back({Kernel::now(), sc_core::sc_delta_count()});
    };
    LambdaRunnable first(waiter);
    LambdaRunnable second(waiter);
    LambdaRunnable notifier([&] {
        // Both waiters start at time 0 and are waiting long before 50, so the order in which the
        // three threads first run does not matter.
        scheduler->wait(std::uint64_t{50});
        // Taken before the notify, so a wake-up put off to a later delta cycle would show a higher
        // count than this one.
        notified = {Kernel::now(), sc_core::sc_delta_count()};
        signal->notify();
    });
    std::unique_ptr<SchedulerThread> a(scheduler->createThread("a", &first));
    std::unique_ptr<SchedulerThread> b(scheduler->createThread("b", &second));
    std::unique_ptr<SchedulerThread> n(scheduler->createThread("n", &notifier));
    a->start();
    b->start();
    n->start();
    kernel.run(100);
    // Two entries also mean that neither waiter was woken twice. Without this check the loop would
    // pass on an empty vector.
    ASSERT_EQ(woken.size(), 2u);
    for (Wakeup const& w : woken) {
        EXPECT_EQ(w.time, 50u);
        EXPECT_EQ(w.delta, notified.delta);
    }
}

struct ForgottenCase
{
    char const* label;
    bool notifyDuringElaboration;
    std::uint64_t notifyAt;  // 0: not while running
};

void PrintTo(ForgottenCase const& c, std::ostream* os)
{
    *os << c.label;
}

class ThreadSignalsForgotten : public ::testing::TestWithParam<ForgottenCase>
{};

TEST_P(ThreadSignalsForgotten, ANotifyWithoutWaitersWakesNobodyLater)
{
    ForgottenCase const& c = GetParam();
    Kernel kernel;
    auto* scheduler = kernel.mapping;
    std::unique_ptr<ThreadSignal> signal(scheduler->createThreadSignal("s"));
    bool woken = false;
    LambdaRunnable waiter([&] {
        // The wait on the signal begins at 20, after both moments tested: before the run, and time
        // 10. A remembered notify would end it at 20, well within the run of 100.
        scheduler->wait(std::uint64_t{20});
        scheduler->wait(signal.get());
        woken = true;
    });
    LambdaRunnable notifier([&] {
        if (c.notifyAt != 0) {
            scheduler->wait(c.notifyAt);
            signal->notify();
        }
    });
    std::unique_ptr<SchedulerThread> w(scheduler->createThread("w", &waiter));
    std::unique_ptr<SchedulerThread> n(scheduler->createThread("n", &notifier));
    w->start();
    n->start();
    if (c.notifyDuringElaboration)
        signal->notify();
    kernel.run(100);
    EXPECT_FALSE(woken);
    // The body was entered, so a false woken means the thread is still waiting, not that it never
    // ran.
    EXPECT_EQ(waiter.runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, ThreadSignalsForgotten,
                         ::testing::Values(ForgottenCase{"beforeTheKernelRuns", true, 0},
                                           ForgottenCase{"whileNobodyWaits", false, 10}),
                         [](auto const& info) { return std::string(info.param.label); });

TEST(ThreadSignals, NullNameAndNullSignal)
{
    Kernel kernel;
    auto* scheduler = kernel.mapping;
    std::unique_ptr<ThreadSignal> anonymous(scheduler->createThreadSignal(nullptr));
    EXPECT_STREQ(anonymous->getName(), "_anonymous_thread_signal_");
    // Starts at 1 so that the 0 expected below can only come from the body: if the wait never
    // returned, the 1 would remain.
    std::uint64_t returnedAt = 1;
    LambdaRunnable body([&] {
        // The cast selects the overload that takes a signal. A null one does not suspend the
        // thread, which goes on at time 0.
        scheduler->wait(static_cast<ThreadSignal*>(nullptr));
        returnedAt = Kernel::now();
    });
    std::unique_ptr<SchedulerThread> thread(scheduler->createThread("t", &body));
    thread->start();
    kernel.run(10);
    EXPECT_EQ(returnedAt, 0u);
}

}  // namespace test_thread_signals
