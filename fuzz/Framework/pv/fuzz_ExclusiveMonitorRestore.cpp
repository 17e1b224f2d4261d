// Restoring the exclusive monitor from a checkpoint stream: the input is the
// text of the "root" stream. A stream the engine refuses must leave it as it
// was; an accepted one must leave it consistent (evict pointer inside the
// array, no reservation at or beyond used), and the engine must keep
// working with what it restored.

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/exclusive/ExclusiveMonitorCheckpointInterface.h"
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"

#include "tests/support/MemoryStreamInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using pv::ExclusiveMonitor::Impl;

/// Answers every access with success.
class Endpoint : public pv::Channel<pv::AccessRead>::Handler, public pv::Channel<pv::AccessWrite>::Handler
{
public:
    pv::Tx_Result handle(pv::DownstreamRequest<pv::AccessRead>&) override { return pv::Tx_Result(1); }
    pv::Tx_Result handle(pv::DownstreamRequest<pv::AccessWrite>&) override { return pv::Tx_Result(1); }
};

template <class Access>
void access(Impl& engine, Endpoint& endpoint, std::uint32_t master, std::uint32_t attributes, std::uint64_t address)
{
    pv::TransactionAttributes live;
    live.masterId = master;
    live.attributes = attributes;
    auto const watch = engine.decide(live, Access::isRead);
    typename pv::Channel<Access>::Handler* handler = nullptr;
    if constexpr (Access::isRead)
        handler = watch.read;
    else
        handler = watch.write;
    auto* channel = pv::Channel<Access>::open(endpoint, live);
    if (handler != nullptr)
        channel->pushHandler(handler, nullptr, 0);
    channel->setEndpoint(&endpoint);
    std::uint8_t data[8] = {};
    pv::Request record;
    record.data = data;
    record.log2Size = 2;
    pv::DownstreamRequest<Access> request(address, &record, channel);
    channel->runFrom(0, request);
    channel->release();
}

void checkConsistent(Impl const& engine)
{
    if (engine.nextEvictId() >= engine.numberOfMonitors() || engine.used() > engine.numberOfMonitors())
        std::abort();
    for (std::uint32_t i = engine.used(); i < engine.numberOfMonitors(); ++i) {
        if (engine.isExclusive(i))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    pv::ExclusiveMonitor::Settings settings;
    settings.numberOfMonitors = 4;
    Impl engine(settings, nullptr);
    Endpoint endpoint;
    constexpr std::uint32_t kExclusive = pv::TransactionAttributes::kExclusive;
    access<pv::AccessRead>(engine, endpoint, 1, kExclusive, 0x1000);
    access<pv::AccessRead>(engine, endpoint, 2, kExclusive, 0x2000);

    cp_test::MemoryStreamInterface streams;
    streams.files["root"].assign(reinterpret_cast<char const*>(data), size);
    bool const restored = engine.getCheckpointInterface(nullptr)->restoreState(&streams);
    checkConsistent(engine);
    if (!restored && (!engine.isExclusive(0) || engine.getMasterId(0) != 1 || !engine.isExclusive(1) ||
                      engine.getMasterId(1) != 2 || engine.used() != 2 || engine.nextEvictId() != 0))
        std::abort();

    // The restored state in use: loads of new masters evict from the
    // restored pointer on; stores clear restored reservations.
    for (std::uint32_t master = 10; master < 16; ++master)
        access<pv::AccessRead>(engine, endpoint, master, kExclusive, 0x10000 + master);
    access<pv::AccessWrite>(engine, endpoint, 20, 0, 0x10010);
    access<pv::AccessWrite>(engine, endpoint, 11, kExclusive, 0x1000B);
    engine.resetAll();
    checkConsistent(engine);
    if (engine.used() != 0)
        std::abort();
    return 0;
}
