#ifndef TESTS_FRAMEWORK_PV_MAPPER_REMAPTESTSUPPORT_H
#define TESTS_FRAMEWORK_PV_MAPPER_REMAPTESTSUPPORT_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/ChannelAddressMap.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/mapper/RemapDecisionGroup.h"
#include "Framework/pv/mapper/RemapRequest.h"

#include "tests/Framework/pv/core/ChannelTestSupport.h"

#include <cstdint>
#include <functional>

namespace pv_test {

/// The first handler of a master's new channels, acting as a bus mapper in
/// front of one slave endpoint: it builds the remap request, lets `remap`
/// (the owner) act on it and then runs the mapper's steps in their order
/// before completing the request at `endpoint`.
template <class Access>
class RemapStep : public pv::Channel<Access>::Handler
{
public:
    using Tracker = pv::SoleTransactionTrackerAndRemapRequest<pv::DownstreamRequest<Access>>;

    pv::Tx_Result handle(pv::DownstreamRequest<Access>& request) override
    {
        ++routings;
        Tracker tracker(request, 0, forwarded);
        if (ownGroup != nullptr)
            tracker.addDecisionGroup(*ownGroup);
        if (remap)
            remap(tracker);
        tracker.applyChannelFlags();
        if (tracker.state == pv::RemapRequest::StateNew)
            tracker.forwardCommit();
        else
            tracker.putBack();
        operationAfterRemap = request.record->operation;
        permissionsAfterRemap = request.record->permissions;
        tracker.commitDecisionKeys();
        if (tracker.state == pv::RemapRequest::StateCompleted)
            return pv::Tx_Result(tracker.status);
        tracker.attachObservers();
        return request.completeAtEndpoint(endpoint);
    }

    std::function<void(pv::RemapRequest&)> remap;
    pv::RemapDecisionGroup* ownGroup = nullptr;
    bool forwarded = false;
    RecordingHandler<Access> endpoint;
    int routings = 0;
    std::uint32_t operationAfterRemap = 0;
    std::uint8_t permissionsAfterRemap = 0;
};

/// A master's channels of one direction behind a RemapStep, with one record.
template <class Access>
struct RemapMaster
{
    /// One access at `address`; the status, with `channel` set to the cached
    /// channel (null when none was kept).
    pv::Tx_Result access(std::uint64_t address)
    {
        pv::ChannelLookup<Access> const found = channels.findOrBuildChannel(step, address, record, attributes);
        channel = found.channel;
        return found.status;
    }

    RemapStep<Access> step;
    pv::ChannelAddressMapSet<Access> channels;
    pv::Request record;
    pv::TransactionAttributes attributes;
    pv::Channel<Access>* channel = nullptr;
};

/// A group that counts its idle calls.
class CountingGroup : public pv::RemapDecisionGroup
{
public:
    void idle() override { ++idles; }
    int idles = 0;
};

}  // namespace pv_test

#endif
