/*
 * Provides handler and observer doubles that write down the calls made to them, so a test can run
 * a channel and then compare plain public counters and vectors with what it expects. The handler
 * can also run an action supplied by the test in the middle of a dispatch, which lets the test
 * change the channel or the request record in flight. Nothing here resets the records, so a double
 * used for several steps accumulates their calls.
 */
#ifndef TESTS_FRAMEWORK_PV_CORE_CHANNELTESTSUPPORT_H
#define TESTS_FRAMEWORK_PV_CORE_CHANNELTESTSUPPORT_H

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pv_test {

/// A handler that counts its calls, runs an optional action and answers a
/// fixed status.
template <class Access>
class RecordingHandler : public pv::Channel<Access>::Handler
{
public:
    explicit RecordingHandler(std::uint32_t status = 1) : status_(status) {}

    // The count and the address are noted before the action runs, so an action already sees its
    // own call. The action returns nothing and cannot change the answer, which is fixed by the
    // constructor.
    pv::Tx_Result handle(pv::DownstreamRequest<Access>& request) override
    {
        ++calls;
        addresses.push_back(request.address);
        // Calling an empty std::function throws, so this check is what makes the action optional.
        if (action)
            action(request);
        return pv::Tx_Result(status_);
    }
    void endpointSet(pv::Channel<Access>& channel, void* argument) override
    {
        (void)channel;
        endpointArguments.push_back(argument);
    }

    int calls = 0;
    std::vector<std::uint64_t> addresses;
    std::vector<void*> endpointArguments;
    std::function<void(pv::DownstreamRequest<Access>&)> action;

private:
    std::uint32_t status_;
};

template <class Access>
class RecordingObserver : public pv::Channel<Access>::Observer
{
public:
    void channelInvalidated(pv::Channel<Access>& channel) override
    {
        (void)channel;
        ++invalidated;
    }
    void rangesChanged(pv::Channel<Access>& channel, pv::ChannelRanges const& before) override
    {
        (void)channel;
        changes.push_back(before);
    }

    int invalidated = 0;
    std::vector<pv::ChannelRanges> changes;
};

template <class Access>
class RecordingDestroyedObserver : public pv::Channel<Access>::DestroyedAndEmptyObserver
{
public:
    void channelDestroyed(pv::Channel<Access>& channel) override
    {
        (void)channel;
        ++destroyed;
    }
    int destroyed = 0;
};

struct Deadlock
{
    // onPotentialDeadlock fills these by position, so their order has to match its parameters.
    bool master, interconnect, slave;
    bool operator==(Deadlock const& other) const
    {
        return master == other.master && interconnect == other.interconnect && slave == other.slave;
    }
};

class RecordingBusMasterObserver : public pv::BusMasterObserver
{
public:
    void onRangeChanged(std::uint64_t first, std::uint64_t last) override { ranges.push_back({first, last}); }
    void onPotentialDeadlock(bool master, bool interconnect, bool slave) override
    {
        deadlocks.push_back({master, interconnect, slave});
    }

    std::vector<pv::AddressRange> ranges;
    std::vector<Deadlock> deadlocks;
};

}  // namespace pv_test

#endif
