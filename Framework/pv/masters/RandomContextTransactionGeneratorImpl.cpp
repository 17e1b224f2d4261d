#include "Framework/pv/masters/RandomContextTransactionGeneratorImpl.h"

#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/ChunkedAccess.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/masters/SlabGrant.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/zolvar/ZolvarBusMaster.h"

#include <cstring>
#include <type_traits>

namespace pv {

namespace {

constexpr std::uint64_t kPageSize = 4096;

std::uint64_t beatBytes(std::int32_t log2Size) { return log2Size < 0 ? 0 : std::uint64_t{1} << log2Size; }

// Whether [address, address + bytes - 1] touches two 4 KiB pages; an access
// that would pass 2^64 counts as crossing.
bool crossesPage(std::uint64_t address, std::uint64_t bytes)
{
    if (bytes == 0) {
        return false;
    }
    std::uint64_t const last = address + (bytes - 1);
    return last < address || (last ^ address) >= kPageSize;
}

}  // namespace

RandomContextTransactionGeneratorImpl::RandomContextTransactionGeneratorImpl(
    RandomContextTransactionGeneratorFactory* factory, ChannelBusMaster& channelMaster)
    : Zolvar::DMI::Master(channelMaster.zolvarAdmitted()),
      factory_(factory),
      channelMasterRef_(channelMaster),
      channelMaster_(&channelMaster)
{
}

RandomContextTransactionGeneratorImpl::~RandomContextTransactionGeneratorImpl()
{
    if (factory_ != nullptr) {
        factory_->remove(this);
    }
}

bool RandomContextTransactionGeneratorImpl::requestDirectAccess(bool read, TransactionAttributes const& attributes,
                                                                RequestHead& head, std::uint64_t address,
                                                                DirectAccessReply& reply, UserPayloadBase* payload)
{
    return channelMasterRef_.rawRequest(read, attributes, head, address, reply, payload);
}

bool RandomContextTransactionGeneratorImpl::requestDirectAccess(bool read, TransactionAttributes const& attributes,
                                                                RequestHead& head, std::uint64_t address,
                                                                DirectAccessReply& reply)
{
    return channelMasterRef_.rawRequest(read, attributes, head, address, reply, nullptr);
}

void RandomContextTransactionGeneratorImpl::setBusMasterObserver(BusMasterObserver* observer)
{
    channelMaster_->setObserver(observer);
}

void RandomContextTransactionGeneratorImpl::traceBusDeadlock(bool masterReset, bool interconnectReset,
                                                             bool slaveReset)
{
    channelMaster_->traceDeadlock(masterReset, interconnectReset, slaveReset);
}

void RandomContextTransactionGeneratorImpl::setAccessHint(std::uint32_t) {}

bool RandomContextTransactionGeneratorImpl::isImplemented() { return true; }

Tx_Result RandomContextTransactionGeneratorImpl::read(TransactionAttributes const& attributes, RequestHead& head,
                                                      std::uint64_t address, RandomContextAccess& access)
{
    return run<AccessRead>(attributes, head, address, access);
}

Tx_Result RandomContextTransactionGeneratorImpl::write(TransactionAttributes const& attributes, RequestHead& head,
                                                       std::uint64_t address, RandomContextAccess access)
{
    return run<AccessWrite>(attributes, head, address, access);
}

Tx_Result RandomContextTransactionGeneratorImpl::writeAndGetFlag(TransactionAttributes const& attributes,
                                                                 RequestHead& head, std::uint64_t address,
                                                                 RandomContextAccess& access, std::uint8_t* flag)
{
    RandomContextAccess copy = access;
    Tx_Result const status = run<AccessWrite>(attributes, head, address, copy);
    if (flag != nullptr) {
        *flag = copy.flagged;
    }
    return status;
}

template <class Access>
bool RandomContextTransactionGeneratorImpl::tryDirect(TransactionAttributes const& attributes,
                                                      std::uint64_t address, std::uint64_t bytes,
                                                      std::uint8_t* data)
{
    directAttributes_ = &attributes;
    Zolvar::BusMaster* const cache = channelMaster_->zolvarCache();
    if (cache == nullptr || !cache->isServed(address, bytes)) {
        return false;
    }
    // Without a slab (the platform granted no memory) the access is sent as a
    // request like any other.
    Zolvar::Slab* const slab = cache->getSlab(address, this);
    if (slab == nullptr) {
        return false;
    }
    std::uint8_t* const host = slab->hostPointer(address);
    if constexpr (std::is_same_v<Access, AccessRead>) {
        std::memcpy(data, host, bytes);
    } else {
        bool const monitorCleared = cache->globalMonitor().store(attributes.nonSecure(), address, bytes);
        slab->notifyWrite(address & ~(kPageSize - 1), Zolvar::Slab::pageIndex(address), this, false);
        std::memcpy(host, data, bytes);
        if (monitorCleared) {
            slab->clearExclusive(address);
        }
    }
    return true;
}

template <class Access>
Tx_Result RandomContextTransactionGeneratorImpl::run(TransactionAttributes const& attributes, RequestHead& head,
                                                     std::uint64_t address, RandomContextAccess& access)
{
    constexpr bool isRead = std::is_same_v<Access, AccessRead>;
    std::uint64_t const bytes = beatBytes(access.log2Size) * access.beats;
    bool const crosses = crossesPage(address, bytes);
    if (!crosses && admitted() && access.data != nullptr && access.extra == 0 &&
        tryDirect<Access>(attributes, address, bytes, access.data)) {
        return Tx_Result(1);
    }

    Request request;
    request.head() = head;
    request.log2Size = access.log2Size;
    request.statusArray = access.statusArray;
    request.beats = access.beats;
    request.accumulatedCost = access.accumulatedCost;
    request.payload = access.payload;
    if (access.extra != 0) {
        request.extra = access.extra;
        request.extraSecond = access.extraSecond;
    }
    if (access.directReply != nullptr) {
        request.directWanted = 1;
        request.readDirect = nullptr;
        request.writeDirect = nullptr;
        request.directRange = {1, 0};
        request.writeTracking = access.writeTracking & 1;
    }
    request.data = access.data;

    std::uint32_t status = 0;
    if (!crosses) {
        status = channelMaster_->send<Access>(attributes, address, request);
    } else {
        ChunkedAccess walk;
        walk.begin(kPageSize, address, &request, &attributes, 1);
        bool sent = false;
        while (!walk.done()) {
            std::uint32_t const piece = channelMaster_->send<Access>(attributes, walk.address(), request);
            status = sent ? mergeStatus(status, piece) : piece;
            sent = true;
            walk.next();
        }
        std::uint32_t const refused = walk.finish();
        if (!sent) {
            status = refused;
        }
    }

    head = request.head();
    access.accumulatedCost = request.accumulatedCost;
    access.flagged = isRead ? request.readFlagged : request.writeFlagged;
    if (access.directReply != nullptr) {
        DirectAccessReply::fromRequest(isRead, status, request, *access.directReply);
    }
    if (access.extra != 0 && access.trackingOutput != nullptr) {
        *access.trackingOutput = request.tracking.restrictedTo(DirectAccessReply::window(request));
    }
    return Tx_Result(status);
}

Tx_Result RandomContextTransactionGeneratorImpl::sendReadRequest(TransactionAttributes const& attributes,
                                                                 std::uint64_t address, Request& request)
{
    return Tx_Result(channelMaster_->send<AccessRead>(attributes, address, request));
}

Tx_Result RandomContextTransactionGeneratorImpl::sendWriteRequest(TransactionAttributes const& attributes,
                                                                  std::uint64_t address, Request& request)
{
    return Tx_Result(channelMaster_->send<AccessWrite>(attributes, address, request));
}

bool RandomContextTransactionGeneratorImpl::sendPayloadRequest(std::uint64_t value1, std::uint64_t value2,
                                                               TransactionAttributes const& attributes,
                                                               std::uint64_t address,
                                                               std::uint64_t const (&extra)[2])
{
    std::uint64_t cost = 0;
    return channelMaster_->sendPayload(value1, value2, attributes, address, extra[0], extra[1], cost);
}

std::uint8_t* RandomContextTransactionGeneratorImpl::grantSlabMemory(std::uint64_t base, std::uint64_t)
{
    if (directAttributes_ == nullptr) {
        return nullptr;
    }
    return grantSlab(*channelMaster_, *directAttributes_, base, base, false);
}

}  // namespace pv
