#include "Framework/pv/masters/RandomContextTransactionGeneratorImpl.h"

#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/ChunkedAccess.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/masters/SlabGrant.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/zolvar/BusMaster.h"

#include <cstring>

namespace pv {

namespace {

constexpr std::uint64_t kContextPage = 4096;

std::uint64_t contextBeatBytes(std::int32_t log2Size)
{
    return log2Size < 0 ? 0 : std::uint64_t{1} << log2Size;
}

// Whether [address, address + bytes - 1] touches two 4 KiB pages; an access
// that would pass 2^64 counts as crossing.
bool crossesContextPage(std::uint64_t address, std::uint64_t bytes)
{
    if (bytes == 0) {
        return false;
    }
    std::uint64_t const last = address + (bytes - 1);
    return last < address || (last ^ address) >= kContextPage;
}

// One request that must lie in one 4 KiB page: refused (status 2 in every
// beat, nothing sent) when its bytes pass the page's end, else sent on the
// channel that the master's maps find for the attribute block.
template <class Access>
std::uint32_t sendInPage(ChannelBusMaster& channelMaster, TransactionAttributes const& attributes,
                         std::uint64_t address, Request& request)
{
    if (ChannelBusMaster::refusePageCrossing(address, request)) {
        return TxStatusAbort;
    }
    if constexpr (Access::isRead) {
        return channelMaster.sendRead(attributes, address, request);
    } else {
        return channelMaster.sendWrite(attributes, address, request);
    }
}

// Whether a copy of the access's bytes at its address is what the bus
// gives: a page moves a single beat from its address rounded down (reads to
// the beat size, writes of 4 bytes or more to 4), and carries out typed
// payloads (atomics) itself. Bursts move their bytes from the address as
// given.
template <class Access>
bool slabServesAsTheBus(TransactionAttributes const& attributes, std::uint64_t address,
                        RandomContextAccess const& access)
{
    if (attributes.payloadKind() != 0)
        return false;
    if (access.beats != 1)
        return true;
    std::uint64_t const bytes = contextBeatBytes(access.log2Size);
    std::uint64_t const rounding = Access::isRead ? bytes : (bytes >= 4 ? 4 : 1);
    return rounding == 0 || (address & (rounding - 1)) == 0;
}

}  // namespace

RandomContextTransactionGeneratorImpl::RandomContextTransactionGeneratorImpl(
    RandomContextTransactionGeneratorFactory* factory, ChannelBusMaster& channelMaster)
    : Zolvar::DMI::Master(channelMaster.zolvarAdmitted()), factory_(factory), channelMasterRef_(channelMaster),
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

void RandomContextTransactionGeneratorImpl::traceBusDeadlock(bool masterReset, bool interconnectReset, bool slaveReset)
{
    channelMaster_->traceDeadlock(masterReset, interconnectReset, slaveReset);
}

void RandomContextTransactionGeneratorImpl::setAccessHint(std::uint32_t) {}

bool RandomContextTransactionGeneratorImpl::isImplemented()
{
    return true;
}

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

// The Zolvar direct path: one table test, one slab lookup and one copy. An
// address that the cache does not serve, or whose slab the platform granted
// no memory for, is sent as a request like any other.
template <class Access>
bool RandomContextTransactionGeneratorImpl::tryDirect(TransactionAttributes const& attributes, std::uint64_t address,
                                                      std::uint64_t bytes, std::uint8_t* data)
{
    directAttributes_ = &attributes;
    Zolvar::BusMaster* const cache = channelMaster_->zolvarCache();
    if (cache == nullptr) {
        return false;
    }
    std::uint8_t* const host = cache->hostPointer(address, bytes, this);
    if (host == nullptr) {
        return false;
    }
    if constexpr (Access::isRead) {
        std::memcpy(data, host, bytes);
    } else {
        bool const monitorCleared = cache->globalMonitor().store(attributes.isNonSecure(), address, bytes);
        Zolvar::DefaultSlab* const slab = cache->findSlab(address);
        slab->notifyWrite(address & ~(kContextPage - 1), Zolvar::pageIndex(address), this, false);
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
    constexpr bool isRead = Access::isRead;
    std::uint64_t const bytes = contextBeatBytes(access.log2Size) * access.beats;
    bool const crosses = crossesContextPage(address, bytes);
    if (!crosses && admitted && access.data != nullptr && access.extra == 0 &&
        slabServesAsTheBus<Access>(attributes, address, access) &&
        tryDirect<Access>(attributes, address, bytes, access.data)) {
        // Every beat is done, as the bus would say.
        if (access.statusArray != nullptr)
            std::memset(access.statusArray, 1, access.beats);
        return Tx_Result(1);
    }

    Request request;
    static_cast<RequestHead&>(request) = head;
    request.log2Size = access.log2Size;
    request.statusArray = access.statusArray;
    request.beats = access.beats;
    request.accumulatedCost = access.accumulatedCost;
    request.payload = access.payload;
    if (access.extra != 0) {
        request.extra = access.extra;
        request.extra2 = access.extraSecond;
    }
    if (access.directReply != nullptr) {
        request.directWanted = 1;
        request.readDirect = nullptr;
        request.writeDirect = nullptr;
        request.directRange = kEmptyRange;
        request.writeTracking = access.writeTracking & 1;
    }
    request.data = access.data;

    std::uint32_t status = 0;
    if (!crosses) {
        status = sendInPage<Access>(*channelMaster_, attributes, address, request);
    } else {
        ChunkedAccess walk;
        walk.begin(kContextPage, address, &request, &attributes, 1);
        while (!walk.done()) {
            walk.mergePieceStatus(sendInPage<Access>(*channelMaster_, attributes, walk.address(), request));
            walk.next();
        }
        status = walk.finish();
    }

    head = static_cast<RequestHead const&>(request);
    access.accumulatedCost = request.accumulatedCost;
    access.flagged = isRead ? request.readFlagged : request.writeFlagged;
    if (access.directReply != nullptr) {
        DirectAccessReply::fromRequest(isRead, status, request, *access.directReply);
    }
    if (access.extra != 0 && access.trackingOutput != nullptr) {
        AddressRange window;
        DirectAccessReply::windowOf(request, window.first, window.last);
        GranuleTracking narrowed = request.tracking;
        narrowed.narrowAndShift(window, 0);
        *access.trackingOutput = narrowed;
    }
    return Tx_Result(status);
}

Tx_Result RandomContextTransactionGeneratorImpl::sendReadRequest(TransactionAttributes const& attributes,
                                                                 std::uint64_t address, Request& request)
{
    return Tx_Result(sendInPage<AccessRead>(*channelMaster_, attributes, address, request));
}

Tx_Result RandomContextTransactionGeneratorImpl::sendWriteRequest(TransactionAttributes const& attributes,
                                                                  std::uint64_t address, Request& request)
{
    return Tx_Result(sendInPage<AccessWrite>(*channelMaster_, attributes, address, request));
}

bool RandomContextTransactionGeneratorImpl::sendPayloadRequest(std::uint64_t value1, std::uint64_t value2,
                                                               TransactionAttributes const& attributes,
                                                               std::uint64_t address, std::uint64_t const (&extra)[2])
{
    // The request's cost starts at 0 and is not kept; the second extra word
    // travels only with a first one.
    std::uint64_t cost = 0;
    return channelMaster_->sendPayload(value1, value2, attributes, address, extra[0], extra[0] != 0 ? extra[1] : 0,
                                       cost);
}

Zolvar::CallBack::SlabGrant RandomContextTransactionGeneratorImpl::grantSlabMemory(std::uint64_t base, std::uint64_t)
{
    if (directAttributes_ == nullptr) {
        return {nullptr, 0};
    }
    return grantSlab(*channelMaster_, *directAttributes_, base);
}

}  // namespace pv
