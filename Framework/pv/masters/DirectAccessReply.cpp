#include "Framework/pv/masters/DirectAccessReply.h"

#include "Framework/pv/core/Status.h"

namespace pv {

namespace {

AddressRange windowRange(Request const& request)
{
    if (request.directWanted == 0)
        return kEmptyRange;
    AddressRange const& direct = request.directRange;
    AddressRange const& limit = request.tracking.range;
    if (isEmpty(direct))
        return limit;
    if (isEmpty(limit))
        return direct;
    return intersect(direct, limit);
}

}  // namespace

void DirectAccessReply::windowOf(Request const& request, std::uint64_t& first, std::uint64_t& last)
{
    AddressRange const window = windowRange(request);
    first = window.first;
    last = window.last;
}

bool DirectAccessReply::fromRequest(bool read, std::uint32_t status, Request const& request, DirectAccessReply& reply)
{
    AddressRange const window = windowRange(request);
    reply.windowFirst = window.first;
    reply.windowLast = window.last;
    std::uint8_t const* const own = read ? request.readDirect : request.writeDirect;
    std::uint8_t const* const other = read ? request.writeDirect : request.readDirect;
    std::uint32_t const ownKind = read ? kRead : kWrite;
    if (status == TxStatusOK && own != nullptr && !isEmpty(window)) {
        // The grant's pointer is valid for its direct range: move it to the
        // window's start, here only, since an empty window may start below
        // the range. The one pointer serves both directions (access 3) only
        // when the other direction's pointer is the same memory: a read
        // pointer into other storage than the writes (storage provided for
        // one direction only) would not show what reads give.
        reply.pointer = const_cast<std::uint8_t*>(own) + (window.first - request.directRange.first);
        reply.access = other == own ? kReadWrite : ownKind;
        reply.readCost = request.readCost;
        reply.writeCost = request.writeCost;
        return true;
    }
    reply.pointer = nullptr;
    reply.readCost = 0;
    reply.writeCost = 0;
    reply.access = request.secondDirectFlag != 0 ? kReadWrite : ownKind;
    return false;
}

}  // namespace pv
