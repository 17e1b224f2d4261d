#ifndef FRAMEWORK_PV_CORE_CHANNELHANDLER_H
#define FRAMEWORK_PV_CORE_CHANNELHANDLER_H

#include "Framework/pv/core/BusMasterObserver.h"
#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/Request.h"

#include <cstdint>
#include <vector>

namespace pv {

class ChannelHandlerBase;
class RemapTransactionIntermediary;

/// A set of channel handlers that their owner (a bus mapper, an
/// intermediary) acts on together. Indices are reused, freed ones first; the
/// registry empties itself when every entry is free. Virtual slot order:
/// destructor, onPotentialDeadlock. Simulation thread only.
class ChannelHandlerRegistry
{
public:
    /// Tells every handler still registered that the registry is gone.
    virtual ~ChannelHandlerRegistry();
    /// A request on a channel below one of the handlers saw a reset; default
    /// does nothing.
    virtual void onPotentialDeadlock(bool masterReset, bool interconnectReset, bool slaveReset)
    {
        (void)masterReset;
        (void)interconnectReset;
        (void)slaveReset;
    }

    std::uint32_t add(ChannelHandlerBase* handler);
    /// Frees `index` (nothing when already free).
    void remove(std::uint32_t index);
    std::size_t liveCount() const { return live_; }

    /// ChannelHandlerBase::detachIntermediary on every live handler.
    void detachIntermediaryAll();
    /// ChannelHandlerBase::onBusMapChanged on every live handler.
    void busMapChangedAll(std::uint64_t address, std::uint64_t size);
    /// ChannelHandlerBase::onReset on every live handler.
    void resetAll();

private:
    template <class Visit>
    void forEachLive(Visit&& visit);

    std::vector<ChannelHandlerBase*> handlers_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

/// What the registries call on a channel handler. Virtual slot order:
/// destructor, detachIntermediary, onBusMapChanged, onReset.
class ChannelHandlerBase
{
public:
    /// The bus mapper's registry of its channel handlers; the mapper
    /// overrides onPotentialDeadlock to emit its deadlock event.
    class Observer : public ChannelHandlerRegistry
    {};

    virtual ~ChannelHandlerBase() = default;
    /// The intermediary is going away: forget it, leave its registry and
    /// invalidate the upstream channel.
    virtual void detachIntermediary() = 0;
    /// A bus-map change below the mapper for [address, address + size - 1]
    /// (size 0 or a wrapping range: nothing).
    virtual void onBusMapChanged(std::uint64_t address, std::uint64_t size) = 0;
    /// The mapper was reset: requests in flight on either channel end with
    /// status 10.
    virtual void onReset() = 0;
    /// `registry` is being destroyed while the handler is still registered
    /// in it; the handler must not use it any more.
    virtual void registryGone(ChannelHandlerRegistry* registry) = 0;
};

/// The part of a bus mapper's remap request that its owner reads and
/// writes inside `remap`, and that a channel handler copies and hands to the
/// intermediary with every access (as its RemapContextTransactionGenerator).
/// The mapper's request (pv::RemapRequest, in the mapper library) derives
/// from it. Simulation thread only.
struct RemapRequestAttributes
{
    /// The transaction's attribute block as it was when the request was
    /// made; edits through liveAttributes do not change it.
    TransactionAttributes attributes;
    /// The transaction's address at the mapper's input.
    std::uint64_t address = 0;
    /// The mapper input the transaction arrived on (a mapper has one: 0).
    std::uint32_t incomingIndex = 0;
    /// 1 for a read request, 0 for a write request.
    std::uint8_t isRead = 0;
    /// Carried into the channel handler of an intermediary route; the
    /// request leaves it 0, an owner that names an intermediary sets it.
    std::uint64_t context = 0;
    /// The 4 KiB page the transaction goes to: the address's page at start;
    /// an owner replaces it to move the transaction to another page.
    std::uint64_t pageBase = 0;
    /// Coherent on both sides: still switch to the to-coherent table.
    std::uint8_t forceCoherentTable = 0;
    /// Use the identity table whatever the coherence.
    std::uint8_t identityTable = 0;
    /// The forward commit moves neither the address nor the windows and
    /// leaves the mapper's forwarded flag alone. A channel handler whose
    /// copy has it set refuses every forward (status 2) once an
    /// intermediary retains it.
    std::uint8_t noTranslation = 0;
    /// Clear: the mapper clears the channel's both-directions mark before
    /// forwarding.
    std::uint8_t keepBothDirections = 0;
    /// The transaction's own attribute block in its channel; an owner changes
    /// the transaction's attributes through it. Not owned. In a channel
    /// handler's copy it points to the handler's own block (the one its
    /// downstream channel is built with).
    TransactionAttributes* liveAttributes = nullptr;
    /// 1 when the transaction has no beats.
    std::uint8_t zeroLength = 0;
    /// Set: the mapper resets the channel before forwarding so that the
    /// route is not kept.
    std::uint8_t resetChannel = 0;
    /// 1 at start. Owners that never move the page set noTranslation while
    /// this is still set; an owner that attaches observers clears both.
    std::uint8_t passThroughHint = 1;
};

/// The onward path of an access that an intermediary handles: forward it
/// down the route the mapper chose. Virtual slot order: forward, retain,
/// release, destructor.
class RemapContextTransactionGenerator : public RemapRequestAttributes
{
public:
    /// Sends the access at `address` described by `record` on; `flag` 0
    /// clears the record's direct-access results before and after.
    virtual Tx_Result forward(std::uint64_t address, Request& record, std::uint32_t flag) = 0;
    /// Keeps the context beyond the access it was handed with.
    virtual void retain() = 0;
    virtual void release() = 0;

protected:
    virtual ~RemapContextTransactionGenerator() = default;
};

/// A component that must see every access on a route (a bus logger, a
/// firewall). Virtual slot order: read, write, contextEnded, destructor.
/// It owns its handler registry (private state); destroying the intermediary
/// detaches every handler that still refers to it.
class RemapTransactionIntermediary
{
public:
    /// The registry of the channel handlers that hand accesses to this
    /// intermediary; the intermediary ignores deadlock reports.
    class private_state_t : public ChannelHandlerRegistry
    {
    public:
        /// Detaches every handler still registered.
        ~private_state_t() override;
    };

    RemapTransactionIntermediary() = default;
    RemapTransactionIntermediary(RemapTransactionIntermediary const&) = delete;
    RemapTransactionIntermediary& operator=(RemapTransactionIntermediary const&) = delete;

    /// A read at `address` described by `record`; `onward` forwards it.
    virtual Tx_Result read(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward) = 0;
    virtual Tx_Result write(std::uint64_t address, Request& record, RemapContextTransactionGenerator& onward) = 0;
    /// A context that was handed out ended (its upstream channel went).
    virtual void contextEnded(RemapContextTransactionGenerator& context) { (void)context; }
    virtual ~RemapTransactionIntermediary() = default;

    private_state_t& privateState() { return state_; }

private:
    private_state_t state_;
};

/// The handler a bus mapper installs on a channel (the upstream channel)
/// when a remap decision names an intermediary: every access on the channel
/// goes to the intermediary together with this handler as its onward path,
/// and forwards build and use a channel below the mapper (the downstream
/// channel) through the mapper's chosen output port.
///
/// Lifetime: two references at construction (the mapper's and the upstream
/// channel's); handle, forward and retain add one; the last release deletes.
/// Simulation thread only.
template <class Access>
class ChannelHandler : public Channel<Access>::Handler,
                       public Channel<Access>::Observer,
                       public Channel<Access>::DestroyedAndEmptyObserver,
                       public BusMasterObserver,
                       public RemapContextTransactionGenerator,
                       public ChannelHandlerBase
{
public:
    using forward_downstream_handler_t = BusPortHandler<Access>;

    enum State : std::uint32_t
    {
        Built = 0,
        UpstreamDestroyedBeforeCommit = 1,
        Committed = 2,
    };

    /// Registers with `mapperRegistry` and with the intermediary's registry
    /// (when `intermediary` is not null), copies `remap` and the attribute
    /// block behind its liveAttributes (its `attributes` copy when that is
    /// null), and observes `upstream` for its destruction. The mapper then
    /// makes the handler the endpoint of `upstream`, dispatches the first
    /// access, calls commit() and drops its reference with release().
    ChannelHandler(ChannelHandlerBase::Observer& mapperRegistry, Bus* outputPort, Channel<Access>& upstream,
                   RemapRequestAttributes const& remap, RemapTransactionIntermediary* intermediary);
    ChannelHandler(ChannelHandler const&) = delete;
    ChannelHandler& operator=(ChannelHandler const&) = delete;

    /// After the mapper's first dispatch: records the granted range (the
    /// downstream channel's valid window, or the 4 KiB page at pageBase) and
    /// narrows the upstream channel to it.
    void commit();

    // Channel<Access>::Handler
    Tx_Result handle(DownstreamRequest<Access>& request) override;
    // Channel<Access>::Observer
    void channelInvalidated(Channel<Access>& channel) override;
    // Channel<Access>::DestroyedAndEmptyObserver
    void channelDestroyed(Channel<Access>& channel) override;
    // BusMasterObserver
    void onRangeChanged(std::uint64_t first, std::uint64_t last) override;
    void onPotentialDeadlock(bool masterReset, bool interconnectReset, bool slaveReset) override;
    // RemapContextTransactionGenerator
    Tx_Result forward(std::uint64_t address, Request& record, std::uint32_t flag) override;
    void retain() override;
    void release() override;
    // ChannelHandlerBase
    void detachIntermediary() override;
    void onBusMapChanged(std::uint64_t address, std::uint64_t size) override;
    void onReset() override;
    void registryGone(ChannelHandlerRegistry* registry) override;

    State state() const { return state_; }
    AddressRange const& grantedRange() const { return granted_; }
    Channel<Access>* upstreamChannel() const { return upstream_; }
    Channel<Access>* downstreamChannel() const { return downstream_; }
    std::uint32_t busMapChangesSeen() const { return busMapChanges_; }
    std::uint32_t resetsSeen() const { return resets_; }
    bool aborted() const { return aborted_ != 0; }
    /// Null when none was named or it has gone.
    RemapTransactionIntermediary* intermediary() const { return intermediary_; }

private:
    ~ChannelHandler() override;

    TransactionAttributes attributeBlock_;
    ChannelHandlerBase::Observer* mapperRegistry_;
    std::uint32_t mapperIndex_;
    RemapTransactionIntermediary* intermediary_;
    ChannelHandlerRegistry* intermediaryRegistry_ = nullptr;
    std::uint32_t intermediaryIndex_ = 0;
    forward_downstream_handler_t forwarder_;
    Channel<Access>* upstream_;
    Channel<Access>* downstream_ = nullptr;
    AddressRange granted_{1, 0};
    State state_ = Built;
    std::uint32_t busMapChanges_ = 0;
    std::uint32_t resets_ = 0;
    std::vector<Channel<Access>*> invalidatedWhileBuilding_;
    std::uint8_t aborted_ = 0;
    std::uint32_t references_ = 2;
};

extern template class ChannelHandler<AccessRead>;
extern template class ChannelHandler<AccessWrite>;

}  // namespace pv

#endif
