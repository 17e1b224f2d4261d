#ifndef TESTS_FRAMEWORK_PV_MASTERS_MEMORYBUS_H
#define TESTS_FRAMEWORK_PV_MASTERS_MEMORYBUS_H

// A whole bus: a bus master, a bridge that counts the requests that leave the
// master's port (channel misses), an address decoder and memory slaves.

#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/AddressMapControl.h"
#include "Framework/pv/routing/BusDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv_test {

/// Passes every request and map change through unchanged, counting requests.
struct CountingBridge
{
    CountingBridge()
    {
        upstream.doReadAccess.bind(this, [](void* self, pv::DownstreamRequest<pv::AccessRead>* request) {
            auto* bridge = static_cast<CountingBridge*>(self);
            ++bridge->reads;
            return bridge->downstream.doReadAccess(request);
        });
        upstream.doWriteAccess.bind(this, [](void* self, pv::DownstreamRequest<pv::AccessWrite>* request) {
            auto* bridge = static_cast<CountingBridge*>(self);
            ++bridge->writes;
            return bridge->downstream.doWriteAccess(request);
        });
        downstream.busMapChanged.bind(this, [](void* self, unsigned long long address, unsigned long long size) {
            static_cast<CountingBridge*>(self)->upstream.busMapChanged(address, size);
        });
    }

    pv::Bus upstream{0};
    pv::Bus downstream{0};
    int reads = 0;
    int writes = 0;
};

struct MemoryRange
{
    std::uint64_t base;
    std::uint64_t size;
};

/// master → bridge → decoder → one memory slave per range (memory mode for
/// reads and writes, 8-byte accesses at most).
class MemoryBus
{
public:
    explicit MemoryBus(std::vector<MemoryRange> const& ranges, std::string const& masterName = "top:master")
        : decoder(std::make_unique<pv::BusDecoder>("top:decoder", nullptr))
    {
        zg::Port::connectToWithResult(&map, &decoder->getMapControl());
        for (std::size_t index = 0; index < ranges.size(); ++index) {
            MemoryRange const& range = ranges[index];
            slaves.emplace_back(pv::createBusSlave("top:ram" + std::to_string(index), nullptr, range.size, 3));
            pv::BusSlave& slave = *slaves.back();
            slave.setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
            zg::Port* output = map.mapRange(range.base, range.base + range.size - 1, 0, 0);
            zg::Port::connectToWithResult(static_cast<pv::Bus*>(output), &slave.wendra_s);
        }
        zg::Port::connectToWithResult(&bridge.downstream, &decoder->getInput());
        master = std::make_unique<pv::BusMasterImpl>(masterName, nullptr);
        zg::Port::connectToWithResult(&master->wendra_m, &bridge.upstream);
        zg::Port::connectToWithResult(&control, &master->control);
    }

    ~MemoryBus()
    {
        // Generators and channels go first, while what they lead to lives.
        master.reset();
    }

    std::vector<std::unique_ptr<pv::BusSlave>> slaves;
    std::unique_ptr<pv::BusDecoder> decoder;
    pv::AddressMapControl map;
    CountingBridge bridge;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::TransactionMasterControl control;
};

}  // namespace pv_test

#endif
