#ifndef FRAMEWORK_PV_CORE_DOWNSTREAMREQUEST_H
#define FRAMEWORK_PV_CORE_DOWNSTREAMREQUEST_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/Request.h"

#include <cstdint>

namespace pv {

/// A request travelling down the bus: the address at the current point of
/// the path, the master's request record and the channel it runs on. Made on
/// the stack by whoever dispatches (generators, channel masters, channel
/// handlers); routers change the address as they translate it. The
/// attribute block is the channel's.
template <class Access>
struct DownstreamRequest
{
    DownstreamRequest(std::uint64_t requestAddress, Request* requestRecord, Channel<Access>* requestChannel)
        : address(requestAddress), record(requestRecord), channel(requestChannel)
    {
    }

    std::uint64_t address;
    /// Not owned; outlives the request.
    Request* record;
    /// Not owned; the dispatcher holds a reference for the request's time.
    Channel<Access>* channel;
    /// Set by Channel::dispatch.
    std::uint32_t dispatched = 0;
    /// Set to 1 when the request was completed at a local endpoint.
    std::uint32_t handled = 0;
    /// The channel's handler-stack index of the handler running the request
    /// (set by Channel::runFrom); see Channel::runNext.
    std::uint32_t handlerIndex = 0;

    TransactionAttributes const& attributes() const { return channel->attributes(); }

    /// Ends the request at `endpoint` (a slave page, an aborting endpoint, a
    /// single-value slave): follows the route byte at the record's route
    /// position (when the channel has route bytes), sets the endpoint, marks
    /// the request handled and runs the channel's completion, which calls the
    /// endpoint. A request whose valid window was empty leaves no handler
    /// behind. The route position is restored afterwards and the permission
    /// bits cleared where the route byte's flags say so.
    Tx_Result completeAtEndpoint(typename Channel<Access>::Handler& endpoint);

    /// Drops the record's read (write) direct grant; see Request.
    void dropReadGrant() { record->dropReadDirect(); }
    void dropWriteGrant() { record->dropWriteDirect(); }
};

extern template struct DownstreamRequest<AccessRead>;
extern template struct DownstreamRequest<AccessWrite>;

}  // namespace pv

#endif
