#include "Framework/tavi/server/TaviChannelRegistry.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/zg/support/ThreadUses.h"

namespace tavi {
namespace impl {

TaviChannelRegistry::ChannelEntry::~ChannelEntry() = default;

void TaviChannelRegistry::TaviCChannel::taviHandleMessage(uint64_t const* message)
{
    int const code = handleMessage_(context_, message);
    if (code != 0)
        throw q0lyn::TaviErrorException(code);
}

TaviChannelRegistry::Delivery::Delivery(TaviChannelRegistry& registry, uint64_t channelId) : registry_(registry)
{
    {
        std::lock_guard<zg::OrderedMutex> lock(registry_.mutex_);
        if (channelId >= registry_.channels_.size() || registry_.channels_[channelId] == nullptr)
            return;
        entry_ = registry_.channels_[channelId];
        ++entry_->deliveries_;
        sink_ = entry_->getInterface();
    }
    zg::ThreadUses::enter(entry_);
}

TaviChannelRegistry::Delivery::~Delivery()
{
    if (entry_ == nullptr)
        return;
    zg::ThreadUses::leave(entry_);
    bool last;
    {
        std::lock_guard<zg::OrderedMutex> lock(registry_.mutex_);
        last = --entry_->deliveries_ == 0 && entry_->orphaned_;
    }
    registry_.delivered_.notify_all();
    if (last)
        delete entry_;
}

TaviChannelRegistry::TaviChannelRegistry() = default;

TaviChannelRegistry::~TaviChannelRegistry()
{
    for (ChannelEntry* entry : channels_)
        delete entry;
}

uint64_t TaviChannelRegistry::addChannel(std::unique_ptr<ChannelEntry> entry)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    if (!freeIds_.empty()) {
        const uint64_t id = freeIds_.back();
        freeIds_.pop_back();
        channels_[id] = entry.release();
        return id;
    }
    channels_.push_back(entry.release());
    return channels_.size() - 1;
}

void TaviChannelRegistry::removeChannel(uint64_t channelId)
{
    zg::ThreadWait waiting(msg::kWaitForDeliveries);
    ChannelEntry* entry;
    {
        std::unique_lock<zg::OrderedMutex> lock(mutex_);
        if (channelId >= channels_.size() || channels_[channelId] == nullptr)
            throw q0lyn::TaviErrorException(q0lyn::E_index_out_of_range);
        entry = channels_[channelId];
        channels_[channelId] = nullptr;
        freeIds_.push_back(channelId);
        const uint32_t own = zg::ThreadUses::count(entry);
        delivered_.wait(lock, [entry, own] { return entry->deliveries_ <= own; });
        // This thread's own deliveries are still on its stack: the last of
        // them deletes the entry.
        if (entry->deliveries_ != 0) {
            entry->orphaned_ = true;
            return;
        }
    }
    delete entry;
}

TaviChannelRegistry::Closing TaviChannelRegistry::closeChannel(uint64_t channelId)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    if (channelId >= channels_.size() || channels_[channelId] == nullptr)
        return Closing::NoSuchChannel;
    if (channels_[channelId]->closing_)
        return Closing::AlreadyGoing;
    channels_[channelId]->closing_ = true;
    return Closing::Closed;
}

q0lyn::TaviInterface* TaviChannelRegistry::getInterface(uint64_t channelId)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    if (channelId >= channels_.size() || channels_[channelId] == nullptr || channels_[channelId]->closing_)
        throw q0lyn::TaviInternalError(msg::kInvalidChannelId);
    return channels_[channelId]->getInterface();
}

bool TaviChannelRegistry::isOpen(uint64_t channelId)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    return channelId < channels_.size() && channels_[channelId] != nullptr && !channels_[channelId]->closing_;
}

}  // namespace impl
}  // namespace tavi
