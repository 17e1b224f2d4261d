/*
 * Sends one bus master's requests through cached channels, with one set of address maps per
 * direction. An access finds or builds the channel for its attributes and address, using the bus
 * port's handler as the first handler of a new channel, and runs on it within the same call. Raw
 * direct-access and payload requests take that path as requests without beats. Bus-map changes
 * remove overlapping channels, while a flush counts a reset on each channel and keeps it cached.
 */
#include "Framework/pv/masters/ChannelBusMaster.h"

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/masters/Messages.h"
#include "Framework/pv/zolvar/BusMaster.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/ports/Bus.h"

#include <cstring>

namespace pv {

void ChannelBusMasterUncached::bus_deadlock_trace_t::declareSource()
{
    using namespace msg::masters;
    if (std::strlen(getName()) == 0)
        setName(kDeadlockSourceName);
    if (std::strlen(getDescription()) == 0)
        setDescription(kDeadlockSourceDescription);
    // The fields are added in the order of the bool arguments that traceDeadlock passes to fire:
    // master, interconnect, slave. Swapping two of them would label one reset flag as another.
    addField(this, kDeadlockMasterReset, zg::TraceFieldInfo(kDeadlockMasterResetDescription), RUVO::v1::kFieldBool, 1,
             0);
    addField(this, kDeadlockInterconnectReset, zg::TraceFieldInfo(kDeadlockInterconnectResetDescription),
             RUVO::v1::kFieldBool, 1, 0);
    addField(this, kDeadlockSlaveReset, zg::TraceFieldInfo(kDeadlockSlaveResetDescription), RUVO::v1::kFieldBool, 1, 0);
}

ChannelBusMasterUncached::ChannelBusMasterUncached(Bus* busPort)
    : busPort_(busPort), readHandler_(busPort), writeHandler_(busPort)
{
    // The admission stays 0 without a cache, so zolvarAdmitted() also answers false when Zolvar is
    // off.
    if (zolvar_.get() != nullptr)
        zolvarAdmitted_ = zolvar_.admits(busPort->getHierarchicalName().c_str()) ? 1 : 0;
}

ChannelBusMasterUncached::~ChannelBusMasterUncached() = default;

void ChannelBusMasterUncached::traceDeadlock(bool masterReset, bool interconnectReset, bool slaveReset)
{
    if (deadlockTrace_.isActive())
        deadlockTrace_.fire(masterReset, interconnectReset, slaveReset);
}

ChannelBusMaster::ChannelBusMaster(Bus* busPort, bool wholeRange)
    : ChannelBusMasterUncached(busPort), readMaps_(wholeRange), writeMaps_(wholeRange)
{
    busPort->busMapChanged.bind(this, &busMapChangedThunk);
}

ChannelBusMaster::~ChannelBusMaster()
{
    // Must name the same object and thunk as the bind in the constructor. This body runs before
    // the maps are destroyed, so no bus-map change can reach them half torn down; the port must
    // still exist here.
    busPort()->busMapChanged.unbind(this, &busMapChangedThunk);
}

void ChannelBusMaster::busMapChangedThunk(void* master, unsigned long long address, unsigned long long size)
{
    static_cast<ChannelBusMaster*>(master)->busMapChanged(address, size);
}

std::uint32_t ChannelBusMaster::sendRead(TransactionAttributes const& attributes, std::uint64_t address,
                                         Request& request, Channel<AccessRead>** channel)
{
    ChannelLookup<AccessRead> const found = readMaps_.findOrBuildChannel(readHandler(), address, request, attributes);
    if (channel != nullptr)
        *channel = found.channel;
    return found.status.status;
}

std::uint32_t ChannelBusMaster::sendWrite(TransactionAttributes const& attributes, std::uint64_t address,
                                          Request& request, Channel<AccessWrite>** channel)
{
    ChannelLookup<AccessWrite> const found =
        writeMaps_.findOrBuildChannel(writeHandler(), address, request, attributes);
    if (channel != nullptr)
        *channel = found.channel;
    return found.status.status;
}

bool ChannelBusMaster::rawRequest(bool read, TransactionAttributes const& attributes, RequestHead& head,
                                  std::uint64_t address, DirectAccessReply& reply, UserPayloadBase* payload)
{
    Request request;
    static_cast<RequestHead&>(request) = head;
    request.payload = payload;
    request.beats = 0;
    request.directWanted = 1;
    std::uint32_t const status =
        read ? sendRead(attributes, address, request) : sendWrite(attributes, address, request);
    // Just the head travels back to the caller. The direct ranges and pointers stay in the local
    // request, so the reply has to be filled from it before it goes out of scope.
    head = static_cast<RequestHead const&>(request);
    return DirectAccessReply::fromRequest(read, status, request, reply);
}

bool ChannelBusMaster::sendPayload(std::uint64_t value1, std::uint64_t value2, TransactionAttributes const& attributes,
                                   std::uint64_t address, std::uint64_t extra0, std::uint64_t extra1,
                                   std::uint64_t& cost)
{
    // The request holds a plain pointer to this local payload, which is valid only until this
    // method returns; a receiver that needs the values later has to copy them.
    UserPayloadBase payload(value1, value2, UserPayloadBase::kAtomic);
    Request request;
    request.beats = 0;
    request.directWanted = 1;
    request.payload = &payload;
    request.extra = extra0;
    request.extra2 = extra1;
    request.accumulatedCost = cost;
    sendRead(attributes, address, request);
    cost = request.accumulatedCost;
    return true;
}

bool ChannelBusMaster::sendPayloadRequest(std::uint64_t value1, std::uint64_t value2,
                                          TransactionAttributes const& attributes, std::uint64_t address,
                                          std::uint64_t extra)
{
    // The member is passed by reference, so each call starts from the cost the previous one left.
    return sendPayload(value1, value2, attributes, address, extra, 0, accumulatedCost_);
}

void ChannelBusMaster::setObserver(BusMasterObserver* observer)
{
    readMaps_.setObserver(observer);
    writeMaps_.setObserver(observer);
}

void ChannelBusMaster::flushAll()
{
    readMaps_.forEachChannel([](Channel<AccessRead>& channel) { channel.countUpstreamReset(); });
    writeMaps_.forEachChannel([](Channel<AccessWrite>& channel) { channel.countUpstreamReset(); });
}

void ChannelBusMaster::busMapChanged(std::uint64_t address, std::uint64_t size)
{
    std::uint64_t first = 1;
    std::uint64_t last = 0;
    // Comparing size - 1 with the space left above address keeps the sum from wrapping. Address
    // 0x8000 with size 0x1000 gives [0x8000, 0x8FFF]; address 0xFFFFFFFFFFFFF000 with the same
    // size still passes, ending at 2^64 - 1, while size 0x1001 there keeps the empty range [1, 0].
    if (size != 0 && size - 1 <= ~std::uint64_t{0} - address) {
        first = address;
        last = address + (size - 1);
    }
    readMaps_.removeRange(first, last);
    writeMaps_.removeRange(first, last);
    // The slabs serve what the old map led to: those pages are asked for
    // again. A change with no range given may have moved anything.
    if (Zolvar::BusMaster* const cache = zolvarCache())
        cache->retireAddresses(first <= last ? first : 0, first <= last ? last : ~std::uint64_t{0});
}

}  // namespace pv
