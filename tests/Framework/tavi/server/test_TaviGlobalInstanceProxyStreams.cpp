// A program of its own: its test runs one thread for about a minute under a
// sanitizer, which the ThreadSanitizer build, running only the programs
// whose tests run several threads, leaves out.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"

#include "support/GlobalTestSupport.h"

#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

// A debugger re-arms a watch through one of instance 0's proxy sources
// 200,000 times, one stream of the watch always alive beside the one it
// makes, while the target holds a stream of its own at the lowest id that
// instance 0 has free, so that the target answers another id than the one
// asked for at every create: every create and destroy succeeds, and neither
// stream table grows past the streams alive at once, however far beyond the
// 65,536 stream ids the creates go.
TEST(GlobalInstanceProxyStreams, TakeTheIdsOfDestroyedOnesAgain)
{
    TaviGlobalInstance global;
    TaviInstance source(&global, "component.source", TaviInstance::THROW_ON_ERROR);
    TaviEventBroadcaster ticks;
    TaviInstanceEvent& sourceEvents = *source.getAddOns()->getEventAddOn();
    TaviEventSourceRecord& record = sourceEvents.addEventSource("TICK");
    record.addField("N", "uint", 8, "Number of the tick.");
    record.createDelegate = TaviEventStream::makeCreateDelegate(&ticks);
    ASSERT_EQ(0, callJson(source, 0, "event_registerProxyEventSource", R"({"name":"TICK"})").code);
    TaviInstance debugger(&global, "client.debugger", TaviInstance::THROW_ON_ERROR);
    const TaviTestReply proxy = callJson(debugger, 0, "event_getEventSource", R"({"name":"TICK"})");
    ASSERT_EQ(0, proxy.code) << proxy.message;
    const size_t at = proxy.result.find("\"evSrcId\":") + 10;
    const uint64_t proxyEvSrcId = std::stoull(proxy.result.substr(at));
    TaviCallStub& calls = debugger.taviCallNoThrow;
    auto create = [&](uint64_t instId, uint64_t evSrcId, uint64_t minEsId, uint64_t& esId) {
        return calls.eventStream_create(instId, evSrcId, debugger.getInstId(), nullptr, "ec_tick", false, 0, nullptr,
                                        false, false, nullptr, minEsId, false, esId);
    };

    // Instance 0's own streams (the instances' registry subscriptions) take
    // ids 0 to k - 1; the target holds k.
    TaviInstanceEvent& zero = *global.getInstance().getEventAddOn();
    ASSERT_TRUE(zero.getFreeStreamIds().empty());
    const uint64_t k = zero.getStreamSlotCount();
    uint64_t esId = 0;
    ASSERT_EQ(E_ok, create(source.getInstId(), record.evSrcId, k, esId));
    ASSERT_EQ(k, esId);

    constexpr int kPairs = 200000;
    std::deque<uint64_t> alive;
    for (int n = 0; n < kPairs; ++n) {
        ASSERT_EQ(E_ok, create(0, proxyEvSrcId, 0, esId)) << "create " << n << ": " << debugger.lastError();
        alive.push_back(esId);
        if (alive.size() == 2) {
            ASSERT_EQ(E_ok, calls.eventStream_destroy(0, alive.front()))
                << "destroy " << n << ": " << debugger.lastError();
            alive.pop_front();
        }
    }
    // Two streams alive at once beside instance 0's own, and the id that
    // instance 0 has free and the target holds.
    EXPECT_LE(zero.getStreamSlotCount(), k + 3);
    EXPECT_LE(sourceEvents.getStreamSlotCount(), k + 3);
    EXPECT_EQ(std::vector<uint64_t>{alive.front()}, zero.getEventSource(proxyEvSrcId)->proxyStreamIds);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
