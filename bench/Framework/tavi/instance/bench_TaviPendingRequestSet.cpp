// Threads that each wait for the answer to a request of their own, all asleep,
// answered one by one (each answer once the previous waiter has left), as
// the calls of a run's many debuggers are answered at its end: through the
// pending-request set, beside its floor, the same threads each woken through
// a condition of its own by hand (the least a wake-up of the one thread that
// waits for an answer costs), and beside one condition that every answer
// wakes in full (N * N / 2 wake-ups). The ratio of the set to the floor is
// what we read; "wakeups" counts the wake-ups of a round, "waiters" the
// threads.
//
// Only the answering is timed: the round's start and the waiters falling
// asleep are not.

#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviPendingRequestSet.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using tavi::q0lyn::TaviLogger;
using tavi::q0lyn::TaviOutgoingRequest;
using tavi::q0lyn::TaviPendingRequestSet;
using tavi::q0lyn::TaviU64JsonScope;
using tavi::q0lyn::TaviU64JsonWriter;

/// What the waiters wait on: the set, or a stand-in for its floor or for
/// one condition shared by all.
class Waiting
{
public:
    virtual ~Waiting() = default;
    /// Before a round, on the timing thread: nobody answered.
    virtual void prepare() = 0;
    /// On waiter `n`'s thread: returns once `n` is answered.
    virtual void wait(size_t n) = 0;
    /// How many waiters sleep now.
    virtual size_t sleeping() = 0;
    virtual void answer(size_t n) = 0;
    /// The wake-ups of the rounds so far.
    virtual uint64_t wakeUps() = 0;
};

class SetWaiting : public Waiting
{
public:
    explicit SetWaiting(size_t count) : logger_("bench.pending"), set_(&logger_)
    {
        for (size_t n = 0; n < count; ++n) {
            requests_.push_back(std::make_unique<TaviOutgoingRequest>());
            TaviU64JsonWriter words;
            TaviU64JsonScope scope = words.beginResponse(5);
            words[1] = idOf(n);
            scope.finishResponse();
            answers_.push_back(words.toVector());
        }
    }
    void prepare() override
    {
        for (size_t n = 0; n < requests_.size(); ++n) {
            requests_[n]->reset();
            requests_[n]->setRequestId(idOf(n));
            set_.add(requests_[n].get());
        }
    }
    void wait(size_t n) override { set_.waitForResponse(*requests_[n]); }
    size_t sleeping() override { return set_.sleeping(); }
    void answer(size_t n) override { set_.taviHandleMessage(answers_[n].data()); }
    uint64_t wakeUps() override { return set_.wakeUps(); }

private:
    static uint64_t idOf(size_t n) { return 0x0000000500000000ull + n; }

    TaviLogger logger_;
    TaviPendingRequestSet set_;
    std::vector<std::unique_ptr<TaviOutgoingRequest>> requests_;
    std::vector<std::vector<uint64_t>> answers_;
};

/// The floor: a condition, a lock and a flag per waiter.
class OwnConditionWaiting : public Waiting
{
public:
    explicit OwnConditionWaiting(size_t count) : slots_(count) {}
    void prepare() override
    {
        for (Slot& slot : slots_)
            slot.answered = false;
    }
    void wait(size_t n) override
    {
        Slot& slot = slots_[n];
        std::unique_lock<std::mutex> lock(slot.mutex);
        ++sleeping_;
        bool slept = false;
        slot.changed.wait(lock, [&] {
            if (slept)
                ++wakeUps_;
            slept = true;
            return slot.answered;
        });
        --sleeping_;
    }
    size_t sleeping() override { return sleeping_.load(); }
    void answer(size_t n) override
    {
        Slot& slot = slots_[n];
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.answered = true;
        slot.changed.notify_one();
    }
    uint64_t wakeUps() override { return wakeUps_.load(); }

private:
    struct Slot
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
    };
    std::vector<Slot> slots_;
    std::atomic<size_t> sleeping_{0};
    std::atomic<uint64_t> wakeUps_{0};
};

/// One condition for all, which every answer wakes in full.
class SharedConditionWaiting : public Waiting
{
public:
    explicit SharedConditionWaiting(size_t count) : answered_(count, false) {}
    void prepare() override { answered_.assign(answered_.size(), false); }
    void wait(size_t n) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleeping_;
        bool slept = false;
        changed_.wait(lock, [&] {
            if (slept)
                ++wakeUps_;
            slept = true;
            return bool(answered_[n]);
        });
        --sleeping_;
    }
    size_t sleeping() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sleeping_;
    }
    void answer(size_t n) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answered_[n] = true;
        }
        changed_.notify_all();
    }
    uint64_t wakeUps() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return wakeUps_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> answered_;
    size_t sleeping_ = 0;
    uint64_t wakeUps_ = 0;
};

/// `count` threads that wait in `waiting` once per round.
class Waiters
{
public:
    Waiters(Waiting& waiting, size_t count) : waiting_(waiting), done_(count)
    {
        for (size_t n = 0; n < count; ++n)
            threads_.emplace_back([this, n] { run(n); });
    }
    ~Waiters()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        started_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    /// Starts a round and returns once every waiter sleeps.
    void start()
    {
        waiting_.prepare();
        for (std::atomic<bool>& done : done_)
            done.store(false);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++round_;
        }
        started_.notify_all();
        while (waiting_.sleeping() != threads_.size())
            std::this_thread::yield();
    }
    /// Answers the waiters one by one, each once the previous one has left.
    void answerOneByOne()
    {
        for (size_t n = 0; n < threads_.size(); ++n) {
            waiting_.answer(n);
            while (!done_[n].load())
                std::this_thread::yield();
        }
    }

private:
    void run(size_t n)
    {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                started_.wait(lock, [&] { return stopping_ || round_ != seen; });
                if (stopping_)
                    return;
                seen = round_;
            }
            waiting_.wait(n);
            done_[n].store(true);
        }
    }

    Waiting& waiting_;
    std::vector<std::atomic<bool>> done_;
    std::mutex mutex_;
    std::condition_variable started_;
    uint64_t round_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

void answerOneByOne(benchmark::State& state, Waiting& waiting)
{
    auto const count = static_cast<size_t>(state.range(0));
    Waiters waiters(waiting, count);
    uint64_t const before = waiting.wakeUps();
    for (auto _ : state) {
        state.PauseTiming();
        waiters.start();
        state.ResumeTiming();
        waiters.answerOneByOne();
    }
    state.counters["waiters"] = static_cast<double>(count);
    state.counters["wakeups"] =
        static_cast<double>(waiting.wakeUps() - before) / static_cast<double>(state.iterations());
}

void BM_PendingRequestSetAnswersOneByOne(benchmark::State& state)
{
    SetWaiting waiting(static_cast<size_t>(state.range(0)));
    answerOneByOne(state, waiting);
}
BENCHMARK(BM_PendingRequestSetAnswersOneByOne)->Arg(200)->UseRealTime();

void BM_OwnConditionsAnswerOneByOne(benchmark::State& state)
{
    OwnConditionWaiting waiting(static_cast<size_t>(state.range(0)));
    answerOneByOne(state, waiting);
}
BENCHMARK(BM_OwnConditionsAnswerOneByOne)->Arg(200)->UseRealTime();

void BM_SharedConditionAnswersOneByOne(benchmark::State& state)
{
    SharedConditionWaiting waiting(static_cast<size_t>(state.range(0)));
    answerOneByOne(state, waiting);
}
BENCHMARK(BM_SharedConditionAnswersOneByOne)->Arg(200)->UseRealTime();

}  // namespace
