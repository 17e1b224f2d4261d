#ifndef FRAMEWORK_PV_MEMORY_MEMORYPAGEHANDLER_H
#define FRAMEWORK_PV_MEMORY_MEMORYPAGEHANDLER_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/zg/support/WalkSafeList.h"

#include <cstdint>

namespace pv {

class MemoryPage;

/// One endpoint of a memory page (its read endpoint over AccessRead, its
/// write endpoint over AccessWrite). Requests routed to the page end here;
/// the endpoint watches every channel that leads to it, so that the page can
/// revoke the direct pointers it granted and count resets on those channels.
/// Part of its page; simulation thread only.
template <class Access>
class MemoryPageHandler : public DownstreamRequestEndpoint<Access>, public Channel<Access>::Observer
{
public:
    explicit MemoryPageHandler(MemoryPage& page) : page_(page) {}
    /// Leaves every channel still attached invalidated (empty windows, no
    /// handlers) and without this endpoint.
    ~MemoryPageHandler() override;
    MemoryPageHandler(MemoryPageHandler const&) = delete;
    MemoryPageHandler& operator=(MemoryPageHandler const&) = delete;

    /// Joins the request's channel (once) and completes the request here.
    Tx_Result attach(DownstreamRequest<Access>& request);

    /// Performs the access on the page.
    Tx_Result handle(DownstreamRequest<Access>& request) override;
    /// The channel went: forget it.
    void channelInvalidated(Channel<Access>& channel) override { channels_.remove(&channel); }

    /// Tells every channel to drop direct pointers for [first, last] (page
    /// address space).
    void revoke(std::uint64_t first, std::uint64_t last);
    /// Counts a slave reset on every channel.
    void notifyReset();

    std::size_t channelCount() const { return channels_.size(); }

private:
    MemoryPage& page_;
    zg::WalkSafeList<Channel<Access>, 4> channels_;
};

extern template class MemoryPageHandler<AccessRead>;
extern template class MemoryPageHandler<AccessWrite>;

}  // namespace pv

#endif
