#ifndef TESTS_FRAMEWORK_PV_MASTERS_GENERATORTESTMEMORY_H
#define TESTS_FRAMEWORK_PV_MASTERS_GENERATORTESTMEMORY_H

// A memory slave for the generator tests: a bus port whose requests end at
// an endpoint that serves a block of host memory, answers with the direct
// grants a test asks for, counts what it sees and aborts what the test says.

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/ports/Bus.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pv_test {

/// What a direct-access request gets back.
enum class Grant
{
    None,       ///< no pointer
    Page,       ///< the 4 KiB page of the address, at an aligned host address
    EightKiB,   ///< the 8 KiB block of the address
    Unaligned,  ///< the page, at a host address that is not 4096-aligned
};

class TestMemory
{
public:
    /// size bytes at bus address base; the host block is page-aligned, or
    /// 8 bytes past a page boundary for Grant::Unaligned.
    TestMemory(std::uint64_t base, std::uint64_t size, Grant grant = Grant::Page)
        : base(base), size(size), grant(grant),
          block_(static_cast<std::uint8_t*>(std::aligned_alloc(4096, size + 4096)))
    {
        host = block_.get() + (grant == Grant::Unaligned ? 8 : 0);
        for (std::uint64_t i = 0; i < size; ++i)
            host[i] = pattern(base + i);
    }

    /// A new slave port onto this memory (one per master connected).
    pv::Bus& newPort()
    {
        ports_.push_back(std::make_unique<pv::Bus>());
        pv::Bus& port = *ports_.back();
        port.doReadAccess.bind(this, [](void* self, pv::DownstreamRequest<pv::AccessRead>* request) {
            return request->completeAtEndpoint(static_cast<TestMemory*>(self)->reader_);
        });
        port.doWriteAccess.bind(this, [](void* self, pv::DownstreamRequest<pv::AccessWrite>* request) {
            return request->completeAtEndpoint(static_cast<TestMemory*>(self)->writer_);
        });
        return port;
    }

    /// The byte the memory holds at a bus address.
    std::uint8_t at(std::uint64_t address) const { return host[address - base]; }
    /// What the memory holds initially at a bus address (before any write).
    static std::uint8_t pattern(std::uint64_t address)
    {
        return static_cast<std::uint8_t>(address * 7 + (address >> 8));
    }

    std::uint64_t base;
    std::uint64_t size;
    Grant grant;
    std::uint8_t* host = nullptr;
    /// Requests without beats (direct-access requests) and with beats.
    int directRequests = 0;
    int dataRequests = 0;
    /// Requests at or above `from` answer `status` (the last entry that
    /// applies wins; a status other than 1 moves no data).
    struct StatusFrom
    {
        std::uint64_t from;
        std::uint32_t status;
    };
    StatusFrom statuses[2] = {{~std::uint64_t(0), pv::TxStatusOK}, {~std::uint64_t(0), pv::TxStatusOK}};
    /// Added to the accumulated cost of every request with beats (ticks).
    std::uint64_t costPerAccess = 3;
    /// The last request as it arrived (its payload pointer stays valid only
    /// during the request) and its address.
    pv::Request lastRequest;
    std::uint64_t lastAddress = 0;
    pv::UserPayloadBase lastPayload;
    /// The channel of the last request served (not owned; for revocations).
    pv::Channel<pv::AccessRead>* lastReadChannel = nullptr;

private:
    struct Free
    {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };

    template <class Access>
    class Endpoint : public pv::DownstreamRequestEndpoint<Access>
    {
    public:
        explicit Endpoint(TestMemory& memory) : memory_(memory) {}
        pv::Tx_Result handle(pv::DownstreamRequest<Access>& request) override
        {
            if constexpr (Access::isRead)
                memory_.lastReadChannel = request.channel;
            return memory_.serve<Access>(request.address, *request.record);
        }

    private:
        TestMemory& memory_;
    };

    template <class Access>
    pv::Tx_Result serve(std::uint64_t address, pv::Request& record)
    {
        std::uint64_t const bytes = std::uint64_t{record.beatSize()} * record.beats;
        lastRequest = record;
        lastAddress = address;
        if (record.payload != nullptr)
            lastPayload = *record.payload;
        if (record.beats == 0)
            ++directRequests;
        else
            ++dataRequests;
        if (address < base || address - base >= size || bytes > size - (address - base)) {
            record.completeAllBeats(pv::TxStatusAbort);
            return pv::Tx_Result(pv::TxStatusAbort);
        }
        std::uint32_t status = pv::TxStatusOK;
        for (StatusFrom const& entry : statuses) {
            if (address >= entry.from)
                status = entry.status;
        }
        if (status == pv::TxStatusOK && bytes != 0) {
            if constexpr (Access::isRead)
                std::memcpy(record.data, host + (address - base), bytes);
            else
                std::memcpy(host + (address - base), record.data, bytes);
        }
        if (record.beats != 0) {
            record.completeAllBeats(static_cast<std::uint8_t>(status));
            record.accumulatedCost += costPerAccess;
        }
        if (status == pv::TxStatusOK) {
            if constexpr (Access::isRead)
                record.readFlagged = 1;
            else
                record.writeFlagged = 1;
        }
        if (record.directWanted != 0 && grant != Grant::None && status == pv::TxStatusOK)
            grantDirect(address, record);
        return pv::Tx_Result(status);
    }

    void grantDirect(std::uint64_t address, pv::Request& record)
    {
        std::uint64_t const span = grant == Grant::EightKiB ? 0x2000 : 0x1000;
        std::uint64_t first = address & ~(span - 1);
        std::uint64_t last = first + (span - 1);
        if (first < base)
            first = base;
        if (last > base + size - 1)
            last = base + size - 1;
        record.directRange = {first, last};
        record.readDirect = host + (first - base);
        record.writeDirect = host + (first - base);
    }

    std::unique_ptr<std::uint8_t, Free> block_;
    std::vector<std::unique_ptr<pv::Bus>> ports_;
    Endpoint<pv::AccessRead> reader_{*this};
    Endpoint<pv::AccessWrite> writer_{*this};
};

/// A bus master connected to a test memory.
struct MasterWithMemory
{
    explicit MasterWithMemory(std::string const& name, TestMemory& memory) : master(name, nullptr)
    {
        zg::Port::connectToWithResult(&master.wendra_m, &memory.newPort());
    }

    pv::StreamingTransactionGenerator* streaming()
    {
        return static_cast<pv::StreamingTransactionGeneratorFactory&>(master).create();
    }
    pv::RandomContextTransactionGenerator* randomContext()
    {
        return static_cast<pv::RandomContextTransactionGeneratorFactory&>(master).create();
    }

    pv::BusMasterImpl master;
};

}  // namespace pv_test

#endif
