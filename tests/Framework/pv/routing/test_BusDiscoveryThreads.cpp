// The discovery trigger from several threads at once: the discovery mutex lets
// one run the discovery, the others find it done.

#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/routing/BusNode.h"

#include "RegistryReset.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace routing_test {
namespace {

// Stays inside the walk for a moment, so that a second discovery running at
// the same time would overlap it.
class SlowListener : public pv::BusNode::Handler
{
public:
    bool handle(std::uint32_t kind, char const*) override
    {
        if (kind != pv::BusMapSingleton::kDiscoverNow)
            return false;
        if (inside.exchange(true))
            overlapped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++walks;
        inside = false;
        return false;
    }

    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    std::atomic<int> walks{0};
};

TEST(BusDiscoveryThreads, ConcurrentTriggersRunTheDiscoveryOnce)
{
    resetRegistry();
    SlowListener listener;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&go] {
            while (!go.load())
                std::this_thread::yield();
            pv::BusMapSingleton::discoverOnce();
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, listener.walks.load());
    EXPECT_FALSE(listener.overlapped.load());
    resetRegistry();
}

}  // namespace
}  // namespace routing_test
