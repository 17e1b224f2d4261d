// The in-process paths of the Tavi instances beside their floors: an event
// from a source to a stream callback on another instance (beside the bare
// virtual call that delivers a finished message, and beside the receiving
// instance handling the same message alone), events into an event buffer in
// each of its modes, and a resource read and a 4 KiB memory read answered
// in-process (beside encoding the same request without sending it).
//
// Every benchmark reports the heap allocations of its loop per iteration
// ("allocs/event" or "allocs/request"): global operator new and delete are
// replaced below with counting versions.

#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviEventBroadcaster.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"
#include "Framework/tavi/instance/TaviInterface.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<uint64_t> allocationCount{0};

void* countedAllocation(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using namespace tavi::q0lyn;
namespace u64json = tavi::q0lyn::u64json;

/// Heap allocations made from its construction on.
class AllocationCounter
{
public:
    AllocationCounter() : start_(allocationCount.load()) {}
    double perIteration(benchmark::State const& state) const
    {
        return double(allocationCount.load() - start_) / double(state.iterations());
    }

private:
    uint64_t start_;
};

/// A minimal in-process router: delivers every message at once to the sink
/// of its destination id; answers a request to an id without sink with
/// E_unknown_instance_id (delivered to the caller), and drops whatever else
/// has no sink.
class BenchRouter : public TaviConnectionInterface, public TaviInterface
{
public:
    static constexpr uint64_t kMaxIds = 8;

    uint64_t registerChannel(TaviInterface*) override { return 0; }
    void unregisterChannel(uint64_t) override {}
    int processAsyncMessages(bool) override { return E_current_thread_does_not_have_a_message_queue; }
    TaviInterface* getTaviInterface() override { return this; }

    /// Gives `instance` the id `instId` without the global instance and
    /// routes its messages.
    void attach(TaviInstance& instance, uint64_t instId)
    {
        instance.instanceInfo.instId = instId;
        instance.setInstIdPart(instId << 32);
        sinks_[instId] = &instance.functionDecoder;
    }
    void setSink(uint64_t instId, TaviInterface* sink) { sinks_[instId] = sink; }

    void taviHandleMessage(uint64_t const* message) override
    {
        const uint64_t dest = message[2];
        if (dest < kMaxIds && sinks_[dest] != nullptr) {
            sinks_[dest]->taviHandleMessage(message);
            return;
        }
        if (u64json::topByte(message[0]) != 0xE0)
            return;
        const uint64_t caller = message[1] >> 32;
        TaviU64JsonWriter response;
        TaviU64JsonScope scope = response.beginResponse(caller);
        response[1] = message[1];
        response[3] = static_cast<uint64_t>(static_cast<int64_t>(E_unknown_instance_id));
        response.setSize(4);
        response.writeString("unknown instance id");
        scope.finishResponse();
        if (caller < kMaxIds && sinks_[caller] != nullptr)
            sinks_[caller]->taviHandleMessage(response.data());
    }

private:
    TaviInterface* sinks_[kMaxIds] = {};
};

/// A sink that takes a message and only looks at its header.
class DropSink : public TaviInterface
{
public:
    void taviHandleMessage(uint64_t const* message) override { benchmark::DoNotOptimize(message[0]); }
};

constexpr uint64_t kSourceId = 2;
constexpr uint64_t kClientId = 3;

/// "bench.source" (id 2) publishes INST (PC uint, FLAG bool, NAME string),
/// emitted through `inst`; "bench.client" (id 3) counts the events of its
/// callback ec_INST. Instead of registering, they get their ids from the
/// router; a stand-in for the global instance (id 0) publishes the registry
/// event that event add-ons subscribe to when their first stream is made.
class EventWorld
{
public:
    BenchRouter router;
    TaviEventBroadcaster registry;
    TaviEventBroadcaster inst;
    TaviInstance global{&router, "", 0};
    TaviInstance source{&router, "", 0};
    TaviInstance client{&router, "", 0};
    uint64_t received = 0;

    EventWorld()
    {
        router.attach(global, 0);
        router.attach(source, kSourceId);
        router.attach(client, kClientId);
        global.getAddOns()->getEventAddOn()->addEventSource("TAVI_INSTANCE_REGISTRY_CHANGED").createDelegate =
            TaviEventStream::makeCreateDelegate(&registry);
        TaviEventSourceRecord& record = source.getAddOns()->getEventAddOn()->addEventSource("INST");
        record.addField("PC", "uint", 8, "Program counter.");
        record.addField("FLAG", "bool", 1, "");
        record.addField("NAME", "string", 0, "");
        record.createDelegate = TaviEventStream::makeCreateDelegate(&inst);
        client.registerEventCallback(TaviEventCallbackDelegate(this, &onEvent), "ec_INST", "Bench events.",
                                     "EventWorld");
    }

    /// A stream of INST calling ec_INST on the client.
    void createStream()
    {
        uint64_t esId = 0;
        client.taviCallThrow.eventStream_create(kSourceId, 0, kClientId, nullptr, "ec_INST", false, 0, nullptr, false,
                                                false, nullptr, 0, false, esId);
    }

    void emit(uint64_t pc)
    {
        static constexpr TaviU64JsonKey kPc("PC");
        static constexpr TaviU64JsonKey kFlag("FLAG");
        static constexpr TaviU64JsonKey kName("NAME");
        inst.beginEvent(pc, pc);
        inst.addFieldU64(kPc, pc);
        inst.addFieldBool(kFlag, (pc & 1) != 0);
        inst.addFieldString(kName, "main", 4);
        inst.sendEvent();
    }

private:
    static TaviErrorCode onEvent(void* context, uint64_t, TaviValueMap const&, uint64_t, uint64_t, bool, std::string&)
    {
        ++static_cast<EventWorld*>(context)->received;
        return E_ok;
    }
};

/// Takes the next message the instance sends and keeps a copy.
class CaptureSink : public TaviInterface
{
public:
    std::vector<uint64_t> words;
    void taviHandleMessage(uint64_t const* message) override
    {
        words.assign(message, message + (message[0] & u64json::kLow48));
    }
};

// One event from the source through its stream to the client's delegate.
void BM_EventToStreamCallback(benchmark::State& state)
{
    EventWorld world;
    world.createStream();
    world.emit(0);
    uint64_t pc = 1;
    AllocationCounter allocations;
    for (auto _ : state)
        world.emit(pc++);
    state.counters["allocs/event"] = allocations.perIteration(state);
    state.SetItemsProcessed(state.iterations());
    if (world.received != uint64_t(state.iterations()) + 1)
        state.SkipWithError("events lost");
}
BENCHMARK(BM_EventToStreamCallback);

// The sending side alone: the same event built and sent, taken by a sink
// that only looks at it.
void BM_EventSendingSide(benchmark::State& state)
{
    EventWorld world;
    world.createStream();
    DropSink drop;
    world.router.setSink(kClientId, &drop);
    world.emit(0);
    uint64_t pc = 1;
    AllocationCounter allocations;
    for (auto _ : state)
        world.emit(pc++);
    state.counters["allocs/event"] = allocations.perIteration(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventSendingSide);

// The receiving side alone: the finished callback message of one event
// handed to the client's decoder.
void BM_EventReceivingSide(benchmark::State& state)
{
    EventWorld world;
    world.createStream();
    CaptureSink capture;
    world.router.setSink(kClientId, &capture);
    world.emit(7);
    std::vector<uint64_t> const message = capture.words;
    TaviInterface* sink = &world.client.functionDecoder;
    benchmark::DoNotOptimize(sink);
    AllocationCounter allocations;
    for (auto _ : state)
        sink->taviHandleMessage(message.data());
    state.counters["allocs/event"] = allocations.perIteration(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventReceivingSide);

// Floor: a bare virtual call that delivers the finished message.
void BM_Floor_MessageVirtualCall(benchmark::State& state)
{
    EventWorld world;
    world.createStream();
    CaptureSink capture;
    world.router.setSink(kClientId, &capture);
    world.emit(7);
    std::vector<uint64_t> const message = capture.words;
    DropSink drop;
    TaviInterface* sink = &drop;
    benchmark::DoNotOptimize(sink);
    AllocationCounter allocations;
    for (auto _ : state)
        sink->taviHandleMessage(message.data());
    state.counters["allocs/event"] = allocations.perIteration(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Floor_MessageVirtualCall);

// Events into an event buffer on the client, in mode "send" (0),
// "overwrite" (1) or "drop" (2), 64 KiB large; full buffers of mode send go
// to the instance that created the buffer, which here only takes them.
void BM_EventToBuffer(benchmark::State& state)
{
    static char const* const kModes[] = {"send", "overwrite", "drop"};
    EventWorld world;
    TaviInstanceEvent& clientEvents = *world.client.getAddOns()->getEventAddOn();
    TaviInstance driver(&world.router, "", 0);
    world.router.attach(driver, 4);
    TaviOutgoingRequest create;
    create.beginRequest("eventBuffer_create", kClientId);
    TaviEventStreamInfo info;
    info.sInstId = kSourceId;
    info.evSrcId = 0;
    create.params().addEventStreamInfoArrayMember(TaviU64JsonKey("eventStreamInfos"), {info});
    create.params().member(TaviU64JsonKey("mode")).writeCString(kModes[state.range(0)]);
    create.params().member(TaviU64JsonKey("bufferSize")).writeU64(64 * 1024);
    if (driver.taviCallNoThrow.call(create) != E_ok || clientEvents.getEventBuffer(0) == nullptr) {
        state.SkipWithError("eventBuffer_create failed");
        return;
    }
    DropSink drop;
    world.router.setSink(4, &drop);
    state.SetLabel(kModes[state.range(0)]);
    for (uint64_t pc = 0; pc < 4096; ++pc)
        world.emit(pc);
    uint64_t pc = 4096;
    AllocationCounter allocations;
    for (auto _ : state)
        world.emit(pc++);
    state.counters["allocs/event"] = allocations.perIteration(state);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventToBuffer)->Arg(0)->Arg(1)->Arg(2);

/// "bench.target" (id 2) with the resource PC (64 bits) and the memory space
/// "ram" (4 KiB at 0) behind delegates; "bench.caller" (id 3) calls it.
class RequestWorld
{
public:
    BenchRouter router;
    TaviInstance target{&router, "", 0};
    TaviInstance caller{&router, "", 0};
    uint8_t ram[4096] = {};
    uint64_t pcValue = 0x1000;

    RequestWorld()
    {
        router.attach(target, kSourceId);
        router.attach(caller, kClientId);
        TaviInstanceResource& resources = *target.getAddOns()->getResourceAddOn();
        resources.beginResourceGroup("Core", "Core registers");
        TaviResourceEntry& pc = resources.addResource("", "PC", "Program counter.");
        pc.bitWidth = 64;
        pc.readDelegate = TaviResourceReadDelegate(this, &readResource);
        TaviInstanceMemory& memory = *target.getAddOns()->getMemoryAddOn();
        TaviMemorySpaceInfo& space = memory.addMemorySpace("ram");
        space.minAddr = 0;
        space.maxAddr = sizeof(ram) - 1;
        space.readDelegate = TaviMemoryReadDelegate(this, &readMemory);
        for (size_t i = 0; i < sizeof(ram); ++i)
            ram[i] = uint8_t(i);
    }

    static void encodeResourceRead(TaviOutgoingRequest& request)
    {
        static constexpr TaviU64JsonKey kRscIds("rscIds");
        static constexpr uint64_t kIds[] = {0};
        request.reset();
        request.beginRequest("resource_read", kSourceId);
        request.params().member(kRscIds).writeU64Array(kIds, 1);
    }

    static void encodeMemoryRead(TaviOutgoingRequest& request)
    {
        static constexpr TaviU64JsonKey kSpaceId("spaceId");
        static constexpr TaviU64JsonKey kAddress("address");
        static constexpr TaviU64JsonKey kByteWidth("byteWidth");
        static constexpr TaviU64JsonKey kCount("count");
        request.reset();
        request.beginRequest("memory_read", kSourceId);
        request.params().member(kSpaceId).writeU64(0);
        request.params().member(kAddress).writeU64(0);
        request.params().member(kByteWidth).writeU64(1);
        request.params().member(kCount).writeU64(4096);
    }

private:
    static TaviErrorCode readResource(void* context, TaviResourceEntry const&, TaviResourceReadResult& result)
    {
        result.data.push_back(static_cast<RequestWorld*>(context)->pcValue);
        return E_ok;
    }

    static TaviErrorCode readMemory(void* context, TaviMemorySpaceInfo const&, uint64_t address, uint64_t byteWidth,
                                    uint64_t count, TaviValueMap const&, TaviMemoryReadResult& result)
    {
        auto& self = *static_cast<RequestWorld*>(context);
        const uint64_t size = byteWidth * count;
        if (address > sizeof(self.ram) || size > sizeof(self.ram) - address)
            return E_error_memory_abort;
        result.data.resize((size + 7) / 8);
        std::memcpy(result.data.data(), self.ram + address, size);
        return E_ok;
    }
};

template <void (*Encode)(TaviOutgoingRequest&)>
void requestRoundTrip(benchmark::State& state)
{
    RequestWorld world;
    TaviOutgoingRequest request;
    Encode(request);
    if (world.caller.taviCallNoThrow.call(request) != E_ok) {
        state.SkipWithError(world.caller.lastError().c_str());
        return;
    }
    AllocationCounter allocations;
    for (auto _ : state) {
        Encode(request);
        world.caller.taviCallThrow.call(request);
    }
    state.counters["allocs/request"] = allocations.perIteration(state);
}

template <void (*Encode)(TaviOutgoingRequest&)>
void requestEncodeOnly(benchmark::State& state)
{
    TaviOutgoingRequest request;
    Encode(request);
    AllocationCounter allocations;
    for (auto _ : state) {
        Encode(request);
        benchmark::DoNotOptimize(request.getRequestWords().data());
    }
    state.counters["allocs/request"] = allocations.perIteration(state);
}

// A resource read: encode, send, dispatch, answer, parse the answer.
void BM_ResourceRead(benchmark::State& state)
{
    requestRoundTrip<&RequestWorld::encodeResourceRead>(state);
}
BENCHMARK(BM_ResourceRead);

// Floor: encoding the same request without sending it.
void BM_Floor_ResourceReadEncode(benchmark::State& state)
{
    requestEncodeOnly<&RequestWorld::encodeResourceRead>(state);
}
BENCHMARK(BM_Floor_ResourceReadEncode);

// A 4 KiB memory read (byteWidth 1, count 4096): encode, send, dispatch,
// answer, parse the answer.
void BM_MemoryRead4KiB(benchmark::State& state)
{
    requestRoundTrip<&RequestWorld::encodeMemoryRead>(state);
    state.SetBytesProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_MemoryRead4KiB);

// Floor: encoding the same request without sending it.
void BM_Floor_MemoryReadEncode(benchmark::State& state)
{
    requestEncodeOnly<&RequestWorld::encodeMemoryRead>(state);
}
BENCHMARK(BM_Floor_MemoryReadEncode);

}  // namespace
