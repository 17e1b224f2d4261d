/*
 * Drives one BusMaster from four threads at once. The first test holds four masters inside the
 * grant call until all have arrived, so that they compete to install the same slab, and checks in
 * a child's trace that one slab wins. The second runs lookups, claims, exclusive marks, stores and
 * write notices in a loop over two aliased slabs, with a new master in each round, and counts
 * wrong host pointers.
 */
#include "Framework/pv/zolvar/BusMaster.h"

#include "ZolvarTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Zolvar::BusMaster;
using Zolvar::DefaultSlab;
using Zolvar::kSlabSize;
using zolvartest::HostBlock;

/// Grants only once every racer has asked, so that all of them are inside
/// the grant (outside the cache's lock) at the same time.
class RacingMaster : public Zolvar::DMI::Master
{
public:
    RacingMaster(std::atomic<int>& waiting, int racers, std::uint8_t* host)
        : Master(true), waiting_(waiting), racers_(racers), host_(host)
    {
    }
    // Called here and not left to a base destructor, because virtual calls reach this class's
    // overrides only until its own destructor has finished.
    ~RacingMaster() override { leave(); }

    Zolvar::CallBack::SlabGrant grantSlabMemory(std::uint64_t base, std::uint64_t) override
    {
        // Counts arrivals and is never lowered, so its final value also shows that all four
        // masters entered the grant. The deadline lets the test fail instead of hanging when one
        // of them does not arrive.
        waiting_.fetch_add(1);
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waiting_.load() < racers_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return zolvartest::grantInPlace(host_, kSlabSize, base);
    }

private:
    std::atomic<int>& waiting_;
    int racers_;
    std::uint8_t* host_;
};

/// Masters that first touch the same unserved slab at once all get the one
/// slab; one "Slab ready" line is printed.
TEST(ZolvarThreads, RacingMastersGetOneSlab)
{
    constexpr int kRacers = 4;
    HostBlock block(kSlabSize);
    ChildResult const result = runInChild([&] {
        auto cache = std::make_unique<BusMaster>(BusMaster::Unconfigured());
        cache->setRangeEnabled(3 * kSlabSize, kSlabSize, true);
        std::fflush(stdout);
        cache->setTrace(true);
        std::atomic<int> waiting{0};
        std::vector<std::unique_ptr<RacingMaster>> masters;
        for (int index = 0; index < kRacers; ++index)
            masters.push_back(std::make_unique<RacingMaster>(waiting, kRacers, block.base()));
        // Each thread writes only its own element and the joins come before the reads, so no lock
        // is needed. The lambda copies index, because the loop changes it while threads start.
        DefaultSlab* slabs[kRacers] = {};
        std::vector<std::thread> threads;
        for (int index = 0; index < kRacers; ++index) {
            threads.emplace_back(
                [&, index] { slabs[index] = cache->getSlab(3 * kSlabSize + index * 0x1000, masters[index].get()); });
        }
        for (std::thread& thread : threads)
            thread.join();
        int same = 0;
        // The null test keeps four failed lookups from counting as four equal slabs.
        for (DefaultSlab* slab : slabs)
            same += slab != nullptr && slab == slabs[0];
        std::printf("entered grant %d, same slab %d\n", waiting.load(), same);
        cache.release();
        return 0;
    });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(1, countOf(result.output, "Zolvar: Slab ready 0x000c000000...000fffffff\n"));
    EXPECT_EQ(kRacers, countOf(result.output, "Zolvar: Get DMI for 000c000000[0x4000000]\n"));
    EXPECT_EQ(1, countOf(result.output, "entered grant 4, same slab 4\n"));
}

class CountingMaster : public Zolvar::DMI::Master
{
public:
    explicit CountingMaster(std::uint8_t* host) : Master(true), host_(host) {}
    ~CountingMaster() override { leave(); }
    Zolvar::CallBack::SlabGrant grantSlabMemory(std::uint64_t base, std::uint64_t) override
    {
        return zolvartest::grantInPlace(host_, kSlabSize, base);
    }
    void pageWritten(std::uint64_t, std::uint64_t) override { written.fetch_add(1, std::memory_order_relaxed); }
    void pageClaimed(std::uint64_t, std::uint64_t) override { claimed.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> written{0};
    std::atomic<int> claimed{0};

private:
    std::uint8_t* host_;
};

class CountingTarget : public Zolvar::DMI::ExclusiveTarget
{
public:
    void exclusiveCleared() override { cleared.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> cleared{0};
};

/// The direct paths of several masters at once: stores through the global
/// monitor, claims, write notices, exclusive clears and master destruction on
/// shared pages, with new masters joining while others leave.
TEST(ZolvarThreads, DirectPathsRunConcurrently)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    HostBlock block(2 * kSlabSize);
    auto cache = std::make_unique<BusMaster>(BusMaster::Unconfigured());
    ASSERT_TRUE(cache->addAlias(0, 4 * kSlabSize, kSlabSize));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Another thread's clear may still be calling a target after its master
    // has gone: targets live until every thread is done.
    CountingTarget targets[kThreads];
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            CountingTarget& target = targets[thread];
            for (int round = 0; round < kRounds; ++round) {
                // Made anew in each round, so that masters join and leave while other threads use
                // the same pages; the early continue destroys it too.
                CountingMaster master(block.base());
                master.exclusiveTarget = &target;
                // Even rounds go through slab 0 and odd ones through its alias, slab 4, over eight
                // pages. thread * 8 gives each thread its own eight bytes, so the copies into host
                // memory do not collide. Thread 2 in round 5 gets 0x10000000 + 0x5000 + 0x10 =
                // 0x10005010.
                std::uint64_t const address = (round % 2 ? 4 * kSlabSize : 0) + (round % 8) * 0x1000 + thread * 8;
                std::uint8_t* const host = cache->hostPointer(address, 8, &master);
                // Masking leaves the offset in the slab, so both addresses of an aliased pair must
                // give the same host byte.
                if (host != block.base() + (address & (kSlabSize - 1))) {
                    failures.fetch_add(1);
                    continue;
                }
                DefaultSlab* const slab = cache->findSlab(address);
                Zolvar::DMI::PageRequest request{&master, 0, 0, nullptr};
                slab->access(address, request,
                             round % 3 == 0 ? Zolvar::kAccessExclusiveClaim : Zolvar::kAccessPageClaim);
                cache->globalMonitor().mark(static_cast<std::uint64_t>(thread), false, address, 8);
                // address ^ 8 is the neighbour thread's slot, 0 with 8 and 16 with 24, so a store
                // can meet a mark that another thread has set.
                bool const removed = cache->globalMonitor().store(false, address ^ 8, 8);
                slab->notifyWrite(address & ~std::uint64_t(0xFFF), Zolvar::pageIndex(address), &master, true);
                std::uint64_t value = static_cast<std::uint64_t>(round);
                std::memcpy(host, &value, sizeof value);
                if (removed)
                    slab->clearExclusive(address);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    // The aliased pair shares one slab, so exactly one of the two numbers may own it; both or
    // neither is a failure.
    EXPECT_TRUE(cache->ownsSlab(0) != cache->ownsSlab(4));
}

}  // namespace
