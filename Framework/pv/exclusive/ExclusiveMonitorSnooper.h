#ifndef FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORSNOOPER_H
#define FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORSNOOPER_H

#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pv {
namespace ExclusiveMonitor {

/// The handlers of exclusive accesses of one master and secure state: the
/// read side serves exclusive loads and far atomics, the write side
/// exclusive stores. Pushed on a channel by the mapper (through the remap
/// request); the data word pushed with it is unused. Owned by its Snooper.
class Impl::ExclSnooper : public Channel<AccessRead>::Handler,
                          public Channel<AccessWrite>::Handler,
                          public Impl::MonitorAttributes
{
public:
    ExclSnooper(Impl* engine, std::uint32_t masterId, std::uint8_t secureState)
        : MonitorAttributes(masterId, secureState), engine_(engine)
    {
    }

    Tx_Result handle(DownstreamRequest<AccessRead>& request) override;
    Tx_Result handle(DownstreamRequest<AccessWrite>& request) override;

private:
    Impl* engine_;
};

/// The handler of ordinary stores of one master and secure state. When the
/// write path it sits on sets its endpoint, the channel is filed with the
/// snooper, so that a later reservation can revoke the channel's direct
/// grants and the master's next store there reaches this handler again.
class Impl::NonExclSnooper : public Channel<AccessWrite>::Handler, public Impl::MonitorAttributes
{
public:
    NonExclSnooper(Impl* engine, Snooper* snooper, std::uint32_t masterId, std::uint8_t secureState)
        : MonitorAttributes(masterId, secureState), engine_(engine), snooper_(snooper)
    {
    }

    Tx_Result handle(DownstreamRequest<AccessWrite>& request) override;
    /// The channel's end point was set: channelOpened.
    void endpointSet(Channel<AccessWrite>& channel, void* argument) override;
    /// Files `channel` with the snooper.
    void channelOpened(Channel<AccessWrite>& channel);

private:
    Impl* engine_;
    Snooper* snooper_;
};

/// Per master and secure state: the two handler objects and the write
/// channels that carry the non-exclusive store handler, filed by the start
/// of their valid window. Observes every filed channel; removes itself from
/// every one when destroyed. Owned by the engine, never destroyed before it.
class Impl::Snooper : public Channel<AccessWrite>::Observer
{
public:
    /// The channels filed under one key: two inline, more in a vector. While
    /// a walk runs, removals empty their slot and the list is compacted when
    /// the outermost walk ends.
    class ChannelList
    {
    public:
        std::size_t size() const { return size_; }
        Channel<AccessWrite>* at(std::size_t index) const
        {
            return index < kInline ? inline_[index] : more_[index - kInline];
        }
        bool contains(Channel<AccessWrite> const* channel) const;
        void append(Channel<AccessWrite>* channel);
        /// Empties the slot of `channel` (the first one holding it); compacts
        /// at once unless a walk runs. False when it was not listed.
        bool remove(Channel<AccessWrite> const* channel);
        /// No channel listed (empty slots do not count).
        bool empty() const { return live_ == 0; }
        void beginWalk() { ++walks_; }
        void endWalk();

    private:
        static constexpr std::size_t kInline = 2;

        Channel<AccessWrite>*& slot(std::size_t index)
        {
            return index < kInline ? inline_[index] : more_[index - kInline];
        }
        void compact();

        Channel<AccessWrite>* inline_[kInline] = {nullptr, nullptr};
        std::vector<Channel<AccessWrite>*> more_;
        std::size_t size_ = 0;
        std::size_t live_ = 0;
        std::uint32_t walks_ = 0;
        bool holes_ = false;
    };

    Snooper(Impl* engine, std::uint32_t masterId, std::uint8_t secureState);
    ~Snooper() override;
    Snooper(Snooper const&) = delete;
    Snooper& operator=(Snooper const&) = delete;

    /// A filed channel was invalidated (discarded): channelDiscarded.
    void channelInvalidated(Channel<AccessWrite>& channel) override;
    /// A filed channel's windows changed: channelChanged.
    void rangesChanged(Channel<AccessWrite>& channel, ChannelRanges const& before) override;

    void channelDiscarded(Channel<AccessWrite>& channel);
    void channelChanged(Channel<AccessWrite>& channel, ChannelRanges const& before);

    /// Appends `channel` under its key and observes it.
    void file(Channel<AccessWrite>& channel);
    /// Tells every channel filed under `key` to revoke `range` (the
    /// reserving master's address space).
    void revoke(std::uint64_t key, AddressRange const& range);
    /// Channels filed under `key` (empty slots of a running walk included).
    std::size_t filedCount(std::uint64_t key) const;

    /// The key a channel is filed under: the start of its valid window.
    static std::uint64_t keyOf(Channel<AccessWrite> const& channel) { return channel.validRange().first; }
    static std::uint64_t keyOf(Channel<AccessRead> const& channel) { return channel.validRange().first; }
    /// Runs the handlers after the running one on the request's channel.
    template <class Access>
    static Tx_Result passOn(DownstreamRequest<Access>& request);
    std::uint32_t masterId() const { return exclusive.masterId; }
    std::uint8_t secureState() const { return exclusive.secureState; }

    ExclSnooper exclusive;
    NonExclSnooper nonExclusive;

private:
    /// Files `channel` under its key; false when it is filed there already.
    bool enter(Channel<AccessWrite>& channel);
    void unfile(std::uint64_t key, Channel<AccessWrite> const& channel);

    std::unordered_map<std::uint64_t, ChannelList> channels_;
};

}  // namespace ExclusiveMonitor
}  // namespace pv

#endif
