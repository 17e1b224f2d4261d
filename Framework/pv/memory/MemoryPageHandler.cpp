/*
 * Ties one page endpoint to the channels that lead to it. Attaching a request records its channel,
 * and revocations and reset counts then go out to the recorded channels. Accesses themselves go
 * straight to the page.
 */
#include "Framework/pv/memory/MemoryPageHandler.h"

#include "Framework/pv/memory/MemoryPage.h"

namespace pv {

template <class Access>
MemoryPageHandler<Access>::~MemoryPageHandler()
{
    // Each channel leaves the list before it is invalidated, and the extra reference keeps it
    // alive until invalidate returns.
    while (Channel<Access>* channel = channels_.takeLast()) {
        channel->retain();
        channel->invalidate(this);
        channel->release();
    }
}

template <class Access>
Tx_Result MemoryPageHandler<Access>::attach(DownstreamRequest<Access>& request)
{
    Channel<Access>* const channel = request.channel;
    // The observer check keeps a repeated attach from listing a channel twice.
    if (channel != nullptr && !channel->hasObserver(this)) {
        channel->addInvalidationObserver(this);
        channels_.add(channel);
    }
    return this->complete(request);
}

template <class Access>
Tx_Result MemoryPageHandler<Access>::handle(DownstreamRequest<Access>& request)
{
    // The untaken branch is not instantiated, so each access type needs only its own page routine.
    if constexpr (Access::isRead)
        return Tx_Result(page_.read(request, request.address));
    else
        return Tx_Result(page_.write(request, request.address));
}

template <class Access>
void MemoryPageHandler<Access>::revoke(std::uint64_t first, std::uint64_t last)
{
    channels_.walk([first, last](Channel<Access>* channel) { channel->revokeRange(AddressRange{first, last}); });
}

template <class Access>
void MemoryPageHandler<Access>::notifyReset()
{
    channels_.walk([](Channel<Access>* channel) { channel->countSlaveReset(); });
}

// The member bodies live in this file, so a further access type needs its own line here to link.
template class MemoryPageHandler<AccessRead>;
template class MemoryPageHandler<AccessWrite>;

}  // namespace pv
