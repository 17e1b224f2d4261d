#ifndef TESTS_FRAMEWORK_PV_MASTERS_FAKEMEMORY_H
#define TESTS_FRAMEWORK_PV_MASTERS_FAKEMEMORY_H

// A stand-in for the bus behind a master, so that the master's own rules are
// seen in isolation: every request that reaches the bus port is counted (a
// channel look-up that missed), its channel is narrowed to the 4 KiB page of
// the address and ends at the memory's endpoint, so that later requests on
// the channel reach the endpoint without passing the port.

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/pv/core/Status.h"
#include "Framework/zg/ports/Bus.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace pv_test {

class FakeMemory
{
public:
    template <class Access>
    class Endpoint : public pv::DownstreamRequestEndpoint<Access>
    {
    public:
        explicit Endpoint(FakeMemory* memory) : memory_(memory) {}
        pv::Tx_Result handle(pv::DownstreamRequest<Access>& request) override
        {
            return memory_->serve<Access>(request);
        }

    private:
        FakeMemory* memory_;
    };

    explicit FakeMemory(std::size_t size) : bytes(size)
    {
        port.doReadAccess.bind(this, &arriveRead);
        port.doWriteAccess.bind(this, &arriveWrite);
    }

    /// The slave side of the master's bus port.
    pv::Bus port{0};
    std::vector<std::uint8_t> bytes;
    /// Requests that reached the port (missed every cached channel).
    int portReads = 0;
    int portWrites = 0;
    /// Requests served, through the port or on a cached channel.
    int served = 0;
    /// Grant direct pointers to requests that want them.
    bool grantDirect = true;
    /// The last request served: a copy of its record, its address and
    /// attribute block.
    pv::Request lastRecord;
    std::uint64_t lastAddress = 0;
    pv::TransactionAttributes lastAttributes;
    /// Run inside the next request served (then cleared), with its channel.
    std::function<void()> during;

private:
    template <class Access>
    pv::Tx_Result serve(pv::DownstreamRequest<Access>& request)
    {
        ++served;
        pv::Request& record = *request.record;
        lastAddress = request.address;
        lastAttributes = request.attributes();
        if (during) {
            std::function<void()> action;
            action.swap(during);
            action();
        }
        std::uint64_t const page = request.address & ~std::uint64_t{0xFFF};
        if (record.directWanted != 0 && grantDirect) {
            record.readDirect = &bytes[page];
            record.writeDirect = &bytes[page];
            record.directRange = pv::AddressRange{page, page + 0xFFF};
        }
        if (pv::AtomicAccess* atomic = record.payload != nullptr ? record.payload->atomic() : nullptr)
            atomic->handled = 1;
        std::uint32_t const beatSize = record.beatSize();
        std::uint64_t address = request.address;
        for (std::uint32_t beat = record.completedBeats; beat < record.beats; ++beat) {
            if constexpr (Access::isRead)
                std::memcpy(record.data, &bytes[address], beatSize);
            else
                std::memcpy(&bytes[address], record.data, beatSize);
            address += beatSize;
            record.completeBeat(pv::TxStatusOK);
        }
        lastRecord = record;
        return pv::Tx_Result(pv::TxStatusOK);
    }

    template <class Access>
    pv::Tx_Result arrive(pv::DownstreamRequest<Access>& request, Endpoint<Access>& endpoint)
    {
        std::uint64_t const page = request.address & ~std::uint64_t{0xFFF};
        request.channel->narrowValidRange(pv::AddressRange{page, page + 0xFFF}, page);
        return request.completeAtEndpoint(endpoint);
    }

    static pv::Tx_Result arriveRead(void* memory, pv::DownstreamRequest<pv::AccessRead>* request)
    {
        auto* self = static_cast<FakeMemory*>(memory);
        ++self->portReads;
        return self->arrive(*request, self->readEndpoint_);
    }
    static pv::Tx_Result arriveWrite(void* memory, pv::DownstreamRequest<pv::AccessWrite>* request)
    {
        auto* self = static_cast<FakeMemory*>(memory);
        ++self->portWrites;
        return self->arrive(*request, self->writeEndpoint_);
    }

    Endpoint<pv::AccessRead> readEndpoint_{this};
    Endpoint<pv::AccessWrite> writeEndpoint_{this};
};

}  // namespace pv_test

#endif
