#include "Framework/pv/masters/SlabGrant.h"

#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/zolvar/Geometry.h"

namespace pv {

Zolvar::CallBack::SlabGrant grantSlab(ChannelBusMaster& master, TransactionAttributes const& attributes,
                                      std::uint64_t base)
{
    std::uint8_t* host = nullptr;
    std::uint64_t bytes = 0;
    while (bytes < Zolvar::kSlabSize) {
        std::uint64_t const page = base + bytes;
        RequestHead head;
        DirectAccessReply reply;
        if (!master.rawRequest(false, attributes, head, page, reply, nullptr) ||
            reply.access != DirectAccessReply::kReadWrite || reply.windowFirst > page ||
            reply.windowLast < page + (Zolvar::kPageSize - 1)) {
            break;
        }
        std::uint8_t* const pageHost = reply.pointer + (page - reply.windowFirst);
        if (bytes == 0) {
            host = pageHost;
        } else if (pageHost != host + bytes) {
            break;
        }
        bytes += Zolvar::kPageSize;
    }
    if (bytes == 0) {
        return {nullptr, 0};
    }
    return {host, bytes};
}

}  // namespace pv
