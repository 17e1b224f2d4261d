/*
 * Wires bus behaviours together by mask, ends requests with an abort, and turns legacy
 * transactions into requests. A legacy call on an attached port reaches one of the adapter's four
 * access methods, which hands it to replay with the channel and busy flag of its direction; replay
 * builds a request and dispatches it through a handler made for that same port. attach has to come
 * first: until then the four methods return a default Tx_Result. A plain access and its debug form
 * share one channel and one flag.
 */
#include "Framework/pv/core/RoutingSupport.h"

#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Status.h"

#include <string>

namespace pv {

namespace {

// Both sides must have the same connector type, so a behaviour cannot be joined to one with a
// different signature. A null `theirs` is a request to disconnect.
template <class Connector>
void connectOne(Connector& mine, Connector* theirs)
{
    if (theirs != nullptr)
        mine.connect(theirs);
    else
        mine.disconnectAll();
}

}  // namespace

// Each member address of `other` is formed only after the null test. Mask 0x3001 touches read,
// doReadAccess and doWriteAccess; mask 0x3 with a null `other` disconnects read and write and
// leaves the other nine behaviours as they were.
void connectSelected(Bus& self, Bus* other, std::uint32_t mask)
{
    if (mask & BusRead)
        connectOne(self.read, other != nullptr ? &other->read : nullptr);
    if (mask & BusWrite)
        connectOne(self.write, other != nullptr ? &other->write : nullptr);
    if (mask & BusDebugRead)
        connectOne(self.debugRead, other != nullptr ? &other->debugRead : nullptr);
    if (mask & BusDebugWrite)
        connectOne(self.debugWrite, other != nullptr ? &other->debugWrite : nullptr);
    if (mask & BusBusMapChanged)
        connectOne(self.busMapChanged, other != nullptr ? &other->busMapChanged : nullptr);
    if (mask & BusDiscoverDownstreamChildDVMNodes)
        connectOne(self.discoverDownstreamChildDVMNodes,
                   other != nullptr ? &other->discoverDownstreamChildDVMNodes : nullptr);
    if (mask & BusDiscoverUpstreamParentDVMNodes)
        connectOne(self.discoverUpstreamParentDVMNodes,
                   other != nullptr ? &other->discoverUpstreamParentDVMNodes : nullptr);
    if (mask & BusAceSnoopRequest)
        connectOne(self.aceSnoopRequest, other != nullptr ? &other->aceSnoopRequest : nullptr);
    if (mask & BusDebugACESnoopRequest)
        connectOne(self.debugACESnoopRequest, other != nullptr ? &other->debugACESnoopRequest : nullptr);
    if (mask & BusDoReadAccess)
        connectOne(self.doReadAccess, other != nullptr ? &other->doReadAccess : nullptr);
    if (mask & BusDoWriteAccess)
        connectOne(self.doWriteAccess, other != nullptr ? &other->doWriteAccess : nullptr);
}

template <class Access>
Tx_Result AbortingDownStreamRequestEndpoint<Access>::handle(DownstreamRequest<Access>& request)
{
    // The status goes out twice: into the beats for callers that look at the status array, and
    // below as the result. The request ends here and is not forwarded.
    request.record->completeAllBeats(TxStatusAbort);
    return Tx_Result(TxStatusAbort);
}

// The body of handle is visible in this source only, so these instantiations supply the code that
// the header's extern templates promise. A further access type would need its own line here and
// there.
template class AbortingDownStreamRequestEndpoint<AccessRead>;
template class AbortingDownStreamRequestEndpoint<AccessWrite>;

/// The adapter's private channel master: sends each replayed request into
/// the adapter's own port on a channel that serves that request alone. One
/// channel per direction is reused (invalidated after each request, which
/// tells whatever observed it); a replay that starts while the channel is in
/// use (a legacy access made during another) gets a channel of its own.
class LegacyAccessAdapterImpl
{
public:
    LegacyAccessAdapterImpl(Bus* port, std::string adapterName)
        : name(std::move(adapterName)), reads(port), writes(port), readChannel(new Channel<AccessRead>),
          writeChannel(new Channel<AccessWrite>)
    {
    }
    ~LegacyAccessAdapterImpl()
    {
        // Gives up the adapter's own references. The extra one that replay takes is returned at
        // the end of each replay.
        readChannel->release();
        writeChannel->release();
    }
    LegacyAccessAdapterImpl(LegacyAccessAdapterImpl const&) = delete;
    LegacyAccessAdapterImpl& operator=(LegacyAccessAdapterImpl const&) = delete;

    template <class Access, class Transaction>
    Tx_Result replay(BusPortHandler<Access>& handler, Channel<Access>* reusable, bool& busy, Transaction& transaction,
                     std::uint8_t* data, bool debug)
    {
        TransactionAttributes attributes;
        // Works on a copy, so the flag changes below do not reach the caller's attribute block.
        if (transaction.attributes != nullptr)
            attributes = *transaction.attributes;
        attributes.attributes &= ~TransactionAttributes::kLegacyReplay;
        // The `debug` argument decides, not the caller's block: a plain read loses a debug bit it
        // arrived with, and a debug read gains a missing one.
        if (debug)
            attributes.attributes |= TransactionAttributes::kDebug;
        else
            attributes.attributes &= ~TransactionAttributes::kDebug;

        Request record;
        record.operation = static_cast<std::uint32_t>(BusOperation::Default);
        record.data = data;
        record.beats = transaction.beats;
        record.statusArray = transaction.beatStatus;
        // All ones is the transaction's way of saying "no width" and becomes -1; a value of 3
        // stays 3, an 8-byte beat.
        record.log2Size = transaction.widthLog2 == 0xFFFFFFFFu ? -1 : static_cast<std::int32_t>(transaction.widthLog2);

        bool const own = !busy;
        Channel<Access>* channel = reusable;
        if (own) {
            busy = true;
            channel->reopen(handler, attributes);
            // Balances invalidateAndRelease below, so that the reusable channel outlives this
            // replay.
            channel->retain();
        } else {
            channel = Channel<Access>::open(handler, attributes);
        }
        DownstreamRequest<Access> request(transaction.address, &record, channel);
        Tx_Result const result = channel->dispatch(request);
        channel->invalidateAndRelease(nullptr);
        // Cleared only after the invalidation: a legacy access started by something that reacts to
        // it still finds the channel busy and opens its own.
        if (own)
            busy = false;
        transaction.beatsDone = transaction.beats;
        return result;
    }

    std::string name;
    BusPortHandler<AccessRead> reads;
    BusPortHandler<AccessWrite> writes;
    Channel<AccessRead>* readChannel;
    Channel<AccessWrite>* writeChannel;
    // One flag per direction, so a write replayed during a read can still use the reusable write
    // channel.
    bool readBusy = false;
    bool writeBusy = false;
};

LegacyAccessAdapter::LegacyAccessAdapter() = default;

LegacyAccessAdapter::~LegacyAccessAdapter()
{
    delete impl_;
}

void LegacyAccessAdapter::attach(Bus& port, char const* name, zg::Component* owner)
{
    port_ = &port;
    owner_ = owner;
    // A second attach replaces the private state, channels included, so it must not be called from
    // within a replay.
    delete impl_;
    impl_ = new LegacyAccessAdapterImpl(&port, name != nullptr ? name : "");
    port.read.bindMember<&LegacyAccessAdapter::read>(this);
    port.write.bindMember<&LegacyAccessAdapter::write>(this);
    port.debugRead.bindMember<&LegacyAccessAdapter::debugRead>(this);
    port.debugWrite.bindMember<&LegacyAccessAdapter::debugWrite>(this);
}

char const* LegacyAccessAdapter::name() const
{
    // The pointer refers to the private state's string and is valid until the next attach or the
    // adapter's destruction.
    return impl_ != nullptr ? impl_->name.c_str() : "";
}

Tx_Result LegacyAccessAdapter::read(ReadTransaction transaction)
{
    if (impl_ == nullptr)
        return Tx_Result();
    return impl_->replay(impl_->reads, impl_->readChannel, impl_->readBusy, transaction, transaction.data, false);
}

Tx_Result LegacyAccessAdapter::write(WriteTransaction transaction)
{
    if (impl_ == nullptr)
        return Tx_Result();
    // The write path only reads through the record's data pointer.
    return impl_->replay(impl_->writes, impl_->writeChannel, impl_->writeBusy, transaction,
                         const_cast<std::uint8_t*>(transaction.data), false);
}

Tx_Result LegacyAccessAdapter::debugRead(ReadTransaction transaction)
{
    if (impl_ == nullptr)
        return Tx_Result();
    return impl_->replay(impl_->reads, impl_->readChannel, impl_->readBusy, transaction, transaction.data, true);
}

Tx_Result LegacyAccessAdapter::debugWrite(WriteTransaction transaction)
{
    if (impl_ == nullptr)
        return Tx_Result();
    return impl_->replay(impl_->writes, impl_->writeChannel, impl_->writeBusy, transaction,
                         const_cast<std::uint8_t*>(transaction.data), true);
}

}  // namespace pv
