#ifndef TESTS_FRAMEWORK_PV_MEMORY_SLAVEREQUESTS_H
#define TESTS_FRAMEWORK_PV_MEMORY_SLAVEREQUESTS_H

// Requests on a bus slave's "wendra_s" built straight from the request and
// channel types, as a bus master makes them: a fresh channel whose first
// handler (the port handler) passes the request to the port, the slave routes it to its page and
// sets the page's endpoint; the channel can then be dispatched on directly.

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/memory/BusSlave.h"

#include <cstdint>
#include <vector>

namespace slave_test {

/// Hears what a channel revokes, as a bus master would.
class RevocationLog : public pv::BusMasterObserver
{
public:
    void onRangeChanged(std::uint64_t first, std::uint64_t last) override { ranges.push_back({first, last}); }
    void onPotentialDeadlock(bool, bool, bool) override {}

    /// Whether a revoked range holds `address`.
    bool revoked(std::uint64_t address) const
    {
        for (auto const& range : ranges)
            if (range.first <= address && address <= range.last)
                return true;
        return false;
    }

    std::vector<pv::AddressRange> ranges;
};

/// A channel kept open by a test, with its record and revocation log.
template <class Access>
struct OpenChannel
{
    OpenChannel(pv::Bus& port, pv::TransactionAttributes const& attributes)
        : handler(&port), channel(pv::Channel<Access>::open(handler, attributes))
    {
        channel->addBusMasterObserver(&log);
    }
    ~OpenChannel()
    {
        channel->removeBusMasterObserver(&log);
        channel->release();
    }
    OpenChannel(OpenChannel const&) = delete;
    OpenChannel& operator=(OpenChannel const&) = delete;

    /// One access of `beats` x 2^log2Size bytes at `address`.
    pv::Tx_Result access(std::uint64_t address, std::uint8_t* data, std::int32_t log2Size, std::uint32_t beats = 1,
                         std::uint8_t* statuses = nullptr, bool directWanted = false)
    {
        record = pv::Request();
        record.data = data;
        record.log2Size = log2Size;
        record.beats = beats;
        record.statusArray = statuses;
        record.directWanted = directWanted ? 1 : 0;
        pv::DownstreamRequest<Access> request(address, &record, channel);
        return channel->dispatch(request);
    }

    pv::BusPortHandler<Access> handler;
    pv::Channel<Access>* channel;
    pv::Request record;
    RevocationLog log;
};

/// Single accesses over a fresh channel each, with default attributes
/// unless given.
class SlaveRequests
{
public:
    explicit SlaveRequests(pv::BusSlave& slave) : port_(slave.wendra_s) {}

    pv::Tx_Result read(std::uint64_t address, void* data, std::int32_t log2Size, std::uint32_t beats = 1,
                       std::uint8_t* statuses = nullptr,
                       pv::TransactionAttributes const& attributes = pv::TransactionAttributes())
    {
        OpenChannel<pv::AccessRead> open(port_, attributes);
        return open.access(address, static_cast<std::uint8_t*>(data), log2Size, beats, statuses);
    }

    pv::Tx_Result write(std::uint64_t address, void const* data, std::int32_t log2Size, std::uint32_t beats = 1,
                        std::uint8_t* statuses = nullptr,
                        pv::TransactionAttributes const& attributes = pv::TransactionAttributes())
    {
        OpenChannel<pv::AccessWrite> open(port_, attributes);
        return open.access(address, const_cast<std::uint8_t*>(static_cast<std::uint8_t const*>(data)), log2Size, beats,
                           statuses);
    }

    std::uint64_t read64(std::uint64_t address)
    {
        std::uint64_t value = 0;
        read(address, &value, 3);
        return value;
    }

    pv::Bus& port() { return port_; }

private:
    pv::Bus& port_;
};

}  // namespace slave_test

#endif
