#ifndef BENCH_FRAMEWORK_ENGINE_HANDOVERROUNDTRIPS_H
#define BENCH_FRAMEWORK_ENGINE_HANDOVERROUNDTRIPS_H

// The floor of a request handed to another thread and answered: one round
// trip through a mutex and a condition variable per iteration.

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine_bench {

/// Each iteration hands the turn to a helper thread, which runs `work`
/// (with the lock held) and hands it back. `start` runs first on the helper.
inline void handOverRoundTrips(benchmark::State& state, std::function<void()> const& start,
                               std::function<void()> const& work)
{
    std::mutex lock;
    std::condition_variable signal;
    int turn = 0;  // 0: the benchmark's, 1: the helper's, 2: stop
    std::thread helper([&] {
        start();
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            signal.wait(held, [&] { return turn != 0; });
            if (turn == 2)
                return;
            work();
            turn = 0;
            signal.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> held(lock);
        turn = 1;
        signal.notify_all();
        signal.wait(held, [&] { return turn == 0; });
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        turn = 2;
    }
    signal.notify_all();
    helper.join();
}

}  // namespace engine_bench

#endif
