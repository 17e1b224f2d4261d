#include "Framework/tavi/instance/TaviEventBroadcaster.h"

#include "Framework/tavi/instance/EventStream.h"

#include <algorithm>
#include <memory>

namespace tavi {
namespace q0lyn {

/// One thread's event while it is built and sent: the streams it is for and
/// a record for each. Claimed by that thread from beginEvent to the end of
/// sendEvent; its vectors and records keep their storage for the next event.
struct TaviEventBroadcaster::Emission
{
    struct Entry
    {
        /// Only compared with the set's members until it is pinned again.
        EventStream* stream;
        uint64_t serial;
    };
    std::vector<Entry> entries;
    /// records[i] is entries[i]'s; there may be more.
    std::vector<std::unique_ptr<EventStream::Record>> records;
};

TaviEventBroadcaster::TaviEventBroadcaster() = default;

TaviEventBroadcaster::~TaviEventBroadcaster()
{
    for (;;) {
        EventStream* first = nullptr;
        {
            std::lock_guard<zg::OrderedMutex> lock(mutex_);
            if (streams_.empty())
                break;
            first = streams_.front();
        }
        first->disable();
        // A stream whose disable left it in the set is dropped all the same.
        std::lock_guard<zg::OrderedMutex> lock(mutex_);
        if (!streams_.empty() && streams_.front() == first) {
            streams_.erase(streams_.begin());
            count_.store(streams_.size(), std::memory_order_relaxed);
        }
    }
}

void TaviEventBroadcaster::giveUp(Emission& emission)
{
    emission.entries.clear();
    if (ThreadClaimList<Emission>::giveBack(emission))
        open_.fetch_sub(1, std::memory_order_relaxed);
}

EventStream* TaviEventBroadcaster::pinIfInSet(EventStream* stream, uint64_t serial) const
{
    // A member of the set is not freed before its destructor has taken it
    // out under this lock; one whose last pin has gone refuses tryPin.
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    if (std::find(streams_.begin(), streams_.end(), stream) == streams_.end())
        return nullptr;
    return stream->getSerial() == serial && stream->tryPin() ? stream : nullptr;
}

void TaviEventBroadcaster::beginEvent(uint64_t time, uint64_t pc)
{
    if (open_.load(std::memory_order_relaxed) != 0)
        if (Emission* stale = emissions_.openedByThisThread())
            giveUp(*stale);
    if (count_.load(std::memory_order_relaxed) == 0)
        return;
    Emission& emission = emissions_.claim();
    size_t pinned = 0;
    try {
        {
            std::lock_guard<zg::OrderedMutex> lock(mutex_);
            for (EventStream* stream : streams_) {
                emission.entries.push_back(Emission::Entry{stream, stream->getSerial()});
                if (stream->tryPin())
                    ++pinned;
                else
                    emission.entries.pop_back();
            }
        }
        while (emission.records.size() < emission.entries.size())
            emission.records.push_back(std::make_unique<EventStream::Record>());
        for (size_t i = 0; i < emission.entries.size(); ++i) {
            EventStream* stream = emission.entries[i].stream;
            // The last pin may delete the stream; it is then no longer in
            // the set when sendEvent looks.
            EventStreamPin held(stream);
            --pinned;
            stream->openRecord(*emission.records[i], time, pc);
        }
    } catch (...) {
        for (size_t i = emission.entries.size() - pinned; i < emission.entries.size(); ++i)
            emission.entries[i].stream->unpin();
        giveUp(emission);
        throw;
    }
    ThreadClaimList<Emission>::open(emission);
    open_.fetch_add(1, std::memory_order_relaxed);
}

void TaviEventBroadcaster::sendEvent()
{
    if (open_.load(std::memory_order_relaxed) == 0)
        return;
    Emission* emission = emissions_.openedByThisThread();
    if (emission == nullptr)
        return;
    // From here on events that callbacks emit on this thread are emissions
    // of their own.
    ThreadClaimList<Emission>::close(*emission);
    open_.fetch_sub(1, std::memory_order_relaxed);
    try {
        for (size_t i = 0; i < emission->entries.size(); ++i) {
            Emission::Entry const& entry = emission->entries[i];
            // A callback of an earlier stream, or another thread, may have
            // taken this one out.
            EventStreamPin pinned(pinIfInSet(entry.stream, entry.serial));
            if (pinned)
                pinned->finishRecord(*emission->records[i], true);
        }
    } catch (...) {
        giveUp(*emission);
        throw;
    }
    giveUp(*emission);
}

template <class Add>
void TaviEventBroadcaster::addField(Add const& add)
{
    if (open_.load(std::memory_order_relaxed) == 0)
        return;
    Emission* emission = emissions_.openedByThisThread();
    if (emission == nullptr)
        return;
    try {
        for (size_t i = 0; i < emission->entries.size(); ++i)
            add(*emission->records[i]);
    } catch (...) {
        giveUp(*emission);
        throw;
    }
}

void TaviEventBroadcaster::addFieldU64(TaviU64JsonKey const& key, uint64_t value)
{
    addField([&](EventStream::Record& record) { record.addFieldU64(key, value); });
}

void TaviEventBroadcaster::addFieldBool(TaviU64JsonKey const& key, bool value)
{
    addField([&](EventStream::Record& record) { record.addFieldBool(key, value); });
}

void TaviEventBroadcaster::addFieldString(TaviU64JsonKey const& key, char const* text, size_t length)
{
    addField([&](EventStream::Record& record) { record.addFieldString(key, text, length); });
}

void TaviEventBroadcaster::pinStreams(std::vector<EventStreamPin>& pinned) const
{
    pinned.clear();
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    for (EventStream* stream : streams_) {
        // One whose last pin has gone is being deleted.
        if (stream->tryPin())
            pinned.emplace_back(stream);
    }
}

bool TaviEventBroadcaster::insert(EventStream* stream)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    if (std::find(streams_.begin(), streams_.end(), stream) != streams_.end())
        return false;
    streams_.push_back(stream);
    count_.store(streams_.size(), std::memory_order_relaxed);
    return true;
}

bool TaviEventBroadcaster::erase(EventStream* stream)
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    auto found = std::find(streams_.begin(), streams_.end(), stream);
    if (found == streams_.end())
        return false;
    streams_.erase(found);
    count_.store(streams_.size(), std::memory_order_relaxed);
    return true;
}

bool TaviEventBroadcaster::contains(EventStream const* stream) const
{
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    return std::find(streams_.begin(), streams_.end(), stream) != streams_.end();
}

}  // namespace q0lyn
}  // namespace tavi
