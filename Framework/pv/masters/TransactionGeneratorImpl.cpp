#include "Framework/pv/masters/TransactionGeneratorImpl.h"

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/masters/ChannelBusMaster.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"

namespace pv {

template <class Access>
void StoredChannel<Access>::attach(Channel<Access>* channel)
{
    detach();
    channel_ = channel;
    if (channel_ != nullptr)
        channel_->addObserver(this);
}

template <class Access>
void StoredChannel<Access>::detach()
{
    if (channel_ == nullptr)
        return;
    channel_->removeObserver(this);
    channel_ = nullptr;
}

template <class Access>
void StoredChannel<Access>::recheck(TransactionAttributes const& current)
{
    if (attributes_ == current)
        return;
    detach();
    attributes_ = current;
}

template <class Access>
void StoredChannel<Access>::channelInvalidated(Channel<Access>& channel)
{
    if (&channel == channel_)
        channel_ = nullptr;
}

template class StoredChannel<AccessRead>;
template class StoredChannel<AccessWrite>;

TransactionGeneratorImpl::TransactionGeneratorImpl(LegacyTransactionGeneratorFactory* factory,
                                                   ChannelBusMaster& channelMaster)
    : factory_(factory), channelMaster_(channelMaster), master_(&channelMaster)
{
}

TransactionGeneratorImpl::~TransactionGeneratorImpl()
{
    if (factory_ != nullptr)
        factory_->remove(this);
    writeChannel_.detach();
    readChannel_.detach();
}

bool TransactionGeneratorImpl::requestDirectAccess(bool read, TransactionAttributes const& attributes,
                                                   RequestHead& head, std::uint64_t address, DirectAccessReply& reply,
                                                   UserPayloadBase* payload)
{
    return channelMaster_.rawRequest(read, attributes, head, address, reply, payload);
}

bool TransactionGeneratorImpl::requestDirectAccess(bool read, TransactionAttributes const& attributes,
                                                   RequestHead& head, std::uint64_t address, DirectAccessReply& reply)
{
    return channelMaster_.rawRequest(read, attributes, head, address, reply, nullptr);
}

void TransactionGeneratorImpl::setBusMasterObserver(BusMasterObserver* observer)
{
    master_->setObserver(observer);
}

void TransactionGeneratorImpl::traceBusDeadlock(bool masterReset, bool interconnectReset, bool slaveReset)
{
    master_->traceDeadlock(masterReset, interconnectReset, slaveReset);
}

void TransactionGeneratorImpl::recheckChannels()
{
    readChannel_.recheck(attributes_);
    writeChannel_.recheck(attributes_);
}

void TransactionGeneratorImpl::setAttributeBit(std::uint32_t mask, bool value)
{
    attributes_.attributes = value ? attributes_.attributes | mask : attributes_.attributes & ~mask;
    recheckChannels();
}

void TransactionGeneratorImpl::setPrivileged(bool privileged)
{
    setAttributeBit(TransactionAttributes::kPrivileged, privileged);
}

void TransactionGeneratorImpl::setInstructionFetch(bool instruction)
{
    setAttributeBit(TransactionAttributes::kInstructionFetch, instruction);
}

void TransactionGeneratorImpl::setNonSecure(bool nonSecure)
{
    setAttributeBit(TransactionAttributes::kNonSecure, nonSecure);
}

void TransactionGeneratorImpl::setSecurityState(std::uint32_t state)
{
    std::uint32_t const mask = TransactionAttributes::kNonSecure | TransactionAttributes::kSecurityHigh;
    std::uint32_t const bits = ((state & 1u) != 0 ? TransactionAttributes::kNonSecure : 0u) |
                               ((state & 2u) != 0 ? TransactionAttributes::kSecurityHigh : 0u);
    attributes_.attributes = (attributes_.attributes & ~mask) | bits;
    recheckChannels();
}

void TransactionGeneratorImpl::setAttributeBit20(bool value)
{
    setAttributeBit(TransactionAttributes::kBit20, value);
}

void TransactionGeneratorImpl::setExclusive(bool exclusive)
{
    setAttributeBit(TransactionAttributes::kExclusive, exclusive);
}

void TransactionGeneratorImpl::setAttributes(TransactionAttributes const& attributes)
{
    attributes_ = attributes;
    recheckChannels();
}

std::uint32_t TransactionGeneratorImpl::getUserFlags()
{
    return attributes_.userFlags;
}

void TransactionGeneratorImpl::setUserFlags(std::uint32_t flags)
{
    attributes_.userFlags = flags;
    recheckChannels();
}

void TransactionGeneratorImpl::setMasterId(std::uint32_t id)
{
    attributes_.masterId = id;
    recheckChannels();
}

bool TransactionGeneratorImpl::wasAccessFlagged()
{
    return request_.readFlagged != 0 || request_.writeFlagged != 0;
}

bool TransactionGeneratorImpl::wasFlagged(bool write)
{
    return (write ? request_.writeFlagged : request_.readFlagged) != 0;
}

void TransactionGeneratorImpl::setAccumulatedCost(std::uint64_t cost)
{
    request_.accumulatedCost = cost;
}

std::uint64_t TransactionGeneratorImpl::getAccumulatedCost()
{
    return request_.accumulatedCost;
}

void TransactionGeneratorImpl::setDebug(bool debug)
{
    if (attributes_.isDebug() != debug)
        setAttributeBit(TransactionAttributes::kDebug, debug);
}

template <class Access>
std::uint32_t TransactionGeneratorImpl::access(StoredChannel<Access>& stored, std::uint64_t address)
{
    // Also on the stored channel, which covers the page of the address only:
    // an access past the page's end never reaches the bus.
    if (ChannelBusMaster::refusePageCrossing(address, request_))
        return TxStatusAbort;
    if (Channel<Access>* const channel = stored.usableFor(address))
        return channel->dispatchAt(address, request_).status;
    stored.detach();
    Channel<Access>* found = nullptr;
    std::uint32_t status;
    if constexpr (Access::isRead)
        status = master_->sendRead(attributes_, address, request_, &found);
    else
        status = master_->sendWrite(attributes_, address, request_, &found);
    stored.attach(found);
    return status;
}

bool TransactionGeneratorImpl::read(std::uint64_t address, std::int32_t log2Size, void* data, bool debug,
                                    std::uint8_t* status)
{
    setDebug(debug);
    request_.log2Size = log2Size;
    request_.data = static_cast<std::uint8_t*>(data);
    request_.prepareRead();
    request_.statusArray = status;
    return access(readChannel_, address) == TxStatusOK;
}

bool TransactionGeneratorImpl::write(std::uint64_t address, std::int32_t log2Size, void const* data, bool debug,
                                     std::uint8_t* status)
{
    setDebug(debug);
    request_.log2Size = log2Size;
    // The slaves only read a write's data.
    request_.data = static_cast<std::uint8_t*>(const_cast<void*>(data));
    request_.prepareWrite();
    request_.statusArray = status;
    return access(writeChannel_, address) == TxStatusOK;
}

bool TransactionGeneratorImpl::readWithExtra(std::uint64_t address, std::int32_t log2Size, void* data,
                                             std::uint8_t* status, std::uint64_t extra)
{
    setDebug(false);
    if (data == nullptr) {
        // The scratch word takes one beat of at most its own size.
        std::uint64_t const bytes = log2Size < 0 ? 0 : std::uint64_t{1} << (log2Size < 63 ? log2Size : 63);
        if (bytes * request_.beats > sizeof(scratch_)) {
            request_.statusArray = status;
            request_.completeAllBeats(TxStatusAbort);
            return false;
        }
        data = &scratch_;
    }
    request_.extra = extra;
    request_.extra2 = 0;
    bool const ok = read(address, log2Size, data, false, status);
    request_.extra = 0;
    request_.extra2 = 0;
    return ok;
}

bool TransactionGeneratorImpl::writeWithExtra(std::uint64_t address, std::int32_t log2Size, void const* data,
                                              std::uint8_t* status, std::uint64_t extra)
{
    setDebug(false);
    if (data != nullptr) {
        request_.extra = extra;
        request_.extra2 = 0;
        bool const ok = write(address, log2Size, data, false, status);
        request_.extra = 0;
        request_.extra2 = 0;
        return ok;
    }
    if (extra == 0)
        return false;
    AtomicAccess record;
    std::uint8_t const operand = 0;
    record.init(far_atomic::NoOperation, false, false, &operand, 1);
    TransactionAttributes attributes = attributes_;
    attributes.attributes &= ~TransactionAttributes::kNotRoutedByAddress;
    // Payload kind 2: bit 1 set, bits 0, 2 and 3 cleared.
    attributes.fourthWord = (attributes.fourthWord & ~0xDu) | TransactionAttributes::kPayloadAtomic;
    bool const sent =
        master_->sendPayloadRequest(64, reinterpret_cast<std::uintptr_t>(&record), attributes, address, extra);
    return sent && record.handled;
}

bool TransactionGeneratorImpl::readBurst(std::uint64_t address, void* data, std::int32_t log2Size, std::uint32_t beats,
                                         bool debug, std::uint8_t* status)
{
    request_.beats = beats;
    request_.completedBeats = 0;
    bool const ok = read(address, log2Size, data, debug, status);
    request_.beats = 1;
    return ok;
}

bool TransactionGeneratorImpl::writeBurst(std::uint64_t address, void const* data, std::int32_t log2Size,
                                          std::uint32_t beats, bool debug, std::uint8_t* status)
{
    request_.beats = beats;
    request_.completedBeats = 0;
    bool const ok = write(address, log2Size, data, debug, status);
    request_.beats = 1;
    return ok;
}

}  // namespace pv
