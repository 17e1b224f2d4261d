#ifndef FRAMEWORK_TAVI_SERVER_TAVICHANNELREGISTRY_H
#define FRAMEWORK_TAVI_SERVER_TAVICHANNELREGISTRY_H

#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/server/TaviCFunctions.h"
#include "Framework/zg/support/LockOrder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavi {
namespace impl {

/// The message channels of the global instance: every in-process message
/// sink (an instance's function decoder, a connection adapter, a plug-in's C
/// handler) under a channel id. Ids are indexes; freed ids are given out
/// again last-in first-out.
///
/// Delivery is guarded: a Delivery holds its channel's entry, and removing a
/// channel waits until the deliveries that other threads make to it have
/// returned, so that the owner may destroy the sink as soon as removeChannel
/// returns. Deliveries made by the removing thread itself (a sink that
/// removes its own channel while it handles a message) are not waited for.
/// Every operation may be called from any thread.
class TaviChannelRegistry
{
public:
    /// One channel.
    class ChannelEntry
    {
    public:
        virtual ~ChannelEntry();
        /// The sink to deliver to.
        virtual q0lyn::TaviInterface* getInterface() = 0;

    private:
        friend class TaviChannelRegistry;
        /// Deliveries in progress, under the registry's lock. An entry removed
        /// while deliveries of the removing thread itself still ran is
        /// orphaned: the last of those deliveries deletes it.
        uint32_t deliveries_ = 0;
        bool orphaned_ = false;
        /// Being removed: still delivered to, no longer handed out.
        bool closing_ = false;
    };

    /// A channel whose sink is a TaviInterface (not owned).
    class TaviInterfaceChannel : public ChannelEntry
    {
    public:
        explicit TaviInterfaceChannel(q0lyn::TaviInterface* sink) : sink_(sink) {}
        q0lyn::TaviInterface* getInterface() override { return sink_; }

    private:
        q0lyn::TaviInterface* sink_;
    };

    /// A channel whose sink is a C function of a plug-in: a code other than 0
    /// from the function raises TaviErrorException with that code.
    class TaviCChannel : public ChannelEntry, public q0lyn::TaviInterface
    {
    public:
        TaviCChannel(TaviCHandleMessage handleMessage, void* context) : handleMessage_(handleMessage), context_(context)
        {
        }
        q0lyn::TaviInterface* getInterface() override { return this; }
        void taviHandleMessage(uint64_t const* message) override;

    private:
        TaviCHandleMessage handleMessage_;
        void* context_;
    };

    /// Holds a channel for one delivery. The sink is null when the id names
    /// no channel. Allocates nothing.
    class Delivery
    {
    public:
        Delivery(TaviChannelRegistry& registry, uint64_t channelId);
        ~Delivery();
        Delivery(Delivery const&) = delete;
        Delivery& operator=(Delivery const&) = delete;
        q0lyn::TaviInterface* sink() const { return sink_; }

    private:
        TaviChannelRegistry& registry_;
        ChannelEntry* entry_ = nullptr;
        q0lyn::TaviInterface* sink_ = nullptr;
    };

    TaviChannelRegistry();
    /// Deletes every remaining entry (their sinks are not owned).
    ~TaviChannelRegistry();
    TaviChannelRegistry(TaviChannelRegistry const&) = delete;
    TaviChannelRegistry& operator=(TaviChannelRegistry const&) = delete;

    /// Adds the entry (owned from now on) and returns its channel id.
    uint64_t addChannel(std::unique_ptr<ChannelEntry> entry);
    /// What closeChannel found.
    enum class Closing
    {
        NoSuchChannel,
        Closed,        ///< it was open and is going now
        AlreadyGoing,  ///< closed before; nothing changed
    };
    /// Marks the channel as going: getInterface and isOpen refuse it from
    /// now on, deliveries still reach it. Of threads closing one channel at
    /// once exactly one is answered Closed.
    Closing closeChannel(uint64_t channelId);
    /// Removes and deletes the channel once no other thread delivers to it:
    /// a zg::ThreadWait, so the caller holds no ordered lock.
    /// TaviErrorException E_index_out_of_range for an id that names no channel.
    void removeChannel(uint64_t channelId);
    /// The channel's sink; TaviInternalError "Invalid channelId" for an id
    /// that names no open channel. The sink is valid only while the channel
    /// exists.
    q0lyn::TaviInterface* getInterface(uint64_t channelId);
    /// The id names a channel that is not going.
    bool isOpen(uint64_t channelId);

private:
    zg::OrderedMutex mutex_{"TaviChannelRegistry", zg::LockRank::TaviChannels};
    zg::OrderedCondition delivered_;
    std::vector<ChannelEntry*> channels_;
    std::vector<uint64_t> freeIds_;
};

}  // namespace impl
}  // namespace tavi

#endif
