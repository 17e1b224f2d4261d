// A program of its own: it counts heap allocations (see AllocationCount.h).
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviFunctionDecoder.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviPendingRequestSet.h"
#include "Framework/zg/support/DebuggerWait.h"

#include "support/TaviEventTestBench.h"
#include "support/TaviTestMessages.h"
#include "tests/support/AllocationCount.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

// Once each stream has sent an event, emitting builds every record in the
// stream's own request and sends it without a heap allocation: a plain
// stream, a counter stream and a stream whose trace range lets every other
// event through. The router drops the callbacks before it records them, so
// only the sending side is counted.
TEST(TaviEventSendAllocations, AnEventAllocatesNothingOnceItsStreamsHaveSent)
{
    static constexpr TaviU64JsonKey kPc("PC");
    static constexpr TaviU64JsonKey kFlag("FLAG");
    static constexpr TaviU64JsonKey kName("NAME");
    EventBench bench;
    ASSERT_EQ(0u, bench.createStream());
    ASSERT_EQ(1u, bench.createStream(R"("counter":true,"counterMode":{"nonOverflowTrace":true})"));
    ASSERT_EQ(2u, bench.createStream());
    ASSERT_EQ(0, bench.call("eventStream_setTraceRanges", R"("esId":2,"aspect":"FLAG","ranges":[1,1,1])").code);
    size_t sent = 0;
    bench.router.filter = [&sent](uint64_t const*) {
        ++sent;
        return false;
    };
    auto emit = [&bench](uint64_t pc) {
        bench.inst.beginEvent(pc, pc);
        bench.inst.addFieldU64(kPc, pc);
        bench.inst.addFieldBool(kFlag, (pc & 1) != 0);
        bench.inst.addFieldString(kName, "main", 4);
        bench.inst.sendEvent();
    };
    emit(1);
    ASSERT_EQ(3u, sent);

    AllocationCount allocations;
    for (uint64_t pc = 2; pc < 102; ++pc)
        emit(pc);
    EXPECT_EQ(0u, allocations.stop());
    EXPECT_EQ(3u + 100 + 100 + 50, sent);
    bench.router.filter = nullptr;
}

// A call that waits for its answer allocates nothing in the pending-request
// set once a call has waited before it: adding, a wait that sleeps (until
// its deadline), the answer's match and store, and the withdrawal after it.
TEST(TaviPendingRequestAllocations, ACallAllocatesNothingOnceOneHasWaited)
{
    constexpr uint64_t kFirstId = 0x0000000500000001ull;
    constexpr uint64_t kCalls = 100;
    std::vector<std::vector<uint64_t>> answers;
    for (uint64_t n = 0; n < kCalls; ++n) {
        TaviU64JsonWriter words;
        TaviU64JsonScope scope = words.beginResponse(5);
        words[1] = kFirstId + n;
        scope.finishResponse();
        answers.push_back(words.toVector());
    }
    TaviLogger logger("test.pending");
    TaviPendingRequestSet set(&logger);
    TaviOutgoingRequest request;
    size_t answered = 0;
    auto call = [&](uint64_t n) {
        request.reset();
        request.setRequestId(kFirstId + n);
        set.add(&request);
        bool const early = set.waitForResponseUntil(request, std::chrono::steady_clock::now());
        set.taviHandleMessage(answers[n].data());
        answered += !early && set.withdraw(&request);
    };
    call(0);

    AllocationCount allocations;
    for (uint64_t n = 1; n < kCalls; ++n)
        call(n);
    EXPECT_EQ(0u, allocations.stop());
    EXPECT_EQ(kCalls, answered);
}

// A thread that waits for a debugger decides for each message it takes
// whether it may handle it meanwhile, and marks the wait and what it serves
// in it, without a heap allocation.
TEST(TaviWaitAllocations, WhatAWaitingThreadMayServeIsDecidedWithoutAnAllocation)
{
    EventBench bench;
    uint64_t const source = bench.sourceId();
    std::vector<uint64_t> const enable = jsonWords(R"({"jsonrpc":"2.0","method":"eventStream_enable","params":)"
                                                   R"({"instId":)" +
                                                   std::to_string(source) + R"(,"esId":0},"id":5})");
    // Judged by reading its stream infos: one names another instance.
    std::vector<uint64_t> const buffer =
        jsonWords(R"({"jsonrpc":"2.0","method":"eventBuffer_create","params":{"instId":)" + std::to_string(source) +
                  R"(,"eventStreamInfos":[{"sInstId":)" + std::to_string(source) + R"(,"evSrcId":0},{"sInstId":)" +
                  std::to_string(bench.clientId()) + R"(,"evSrcId":0}]},"id":6})");
    TaviFunctionDecoder const& decoder = bench.source->functionDecoder;
    ASSERT_TRUE(decoder.neverWaits(enable.data()));
    ASSERT_FALSE(decoder.neverWaits(buffer.data()));

    AllocationCount allocations;
    size_t served = 0;
    for (int n = 0; n < 100; ++n) {
        zg::DebuggerWait wait(
            "ec_INST", source, [](void const*) { return false; }, nullptr, true);
        served += decoder.neverWaits(enable.data()) && !decoder.neverWaits(buffer.data());
        zg::DebuggerWait::Serving serving("eventStream_enable", 18);
    }
    EXPECT_EQ(0u, allocations.stop());
    EXPECT_EQ(100u, served);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
