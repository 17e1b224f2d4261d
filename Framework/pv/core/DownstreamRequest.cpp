#include "Framework/pv/core/DownstreamRequest.h"

namespace pv {

template <class Access>
Tx_Result DownstreamRequest<Access>::completeAtEndpoint(typename Channel<Access>::Handler& endpoint)
{
    AddressRange const valid = channel->validRange();
    std::uint32_t const position = record->routePosition;
    std::uint32_t flags = 3;
    if (std::uint8_t const* route = channel->routeBytes()) {
        std::uint8_t const byte = route[position];
        record->routePosition = byte & 0x3F;
        flags = byte >> 6;
    }
    channel->setEndpoint(&endpoint);
    handled = 1;
    Tx_Result const result = channel->run(*this);
    if (isEmpty(valid))
        channel->clearHandlers();
    record->routePosition = position;
    std::uint8_t clearMask = 0;
    if ((flags & 1) == 0)
        clearMask |= 0x4;
    if ((flags & 2) == 0)
        clearMask |= 0x8;
    record->permissions &= static_cast<std::uint8_t>(~clearMask);
    return result;
}

template struct DownstreamRequest<AccessRead>;
template struct DownstreamRequest<AccessWrite>;

}  // namespace pv
