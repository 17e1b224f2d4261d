#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTBROADCASTER_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTBROADCASTER_H

#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/ThreadClaimList.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// The emitter of one event source inside the process: the set of streams
/// enabled on the source, in the order they were enabled. An event is
/// beginEvent, field adders, sendEvent, all on one thread. With no stream
/// enabled each of them costs an atomic load or two and takes no lock; once
/// the broadcaster has had as many emissions at once as it will have, none
/// allocates.
///
/// Threads: any thread may emit, several at once, while others enable,
/// disable or destroy the streams. Each emission is the calling thread's
/// own, with records of its own: beginEvent opens a record for every stream
/// of the set, the adders and sendEvent find the calling thread's open
/// emission. A stream is pinned (see EventStream) only while its record is
/// opened and while it is finished and sent, so that a stream destroyed in
/// between goes at once. The set's lock is held only to read or change the
/// set and to pin, never while a stream sends, so that a synchronous
/// callback's client may meanwhile, on the waiting thread or another, emit
/// through this broadcaster or enable, disable and destroy its streams. A
/// stream taken out of the set before sendEvent reaches it gets nothing; one
/// put in after beginEvent gets the next event.
class TaviEventBroadcaster
{
public:
    TaviEventBroadcaster();
    TaviEventBroadcaster(TaviEventBroadcaster const&) = delete;
    TaviEventBroadcaster& operator=(TaviEventBroadcaster const&) = delete;
    /// Disables every stream still in the set. No thread may emit any more.
    ~TaviEventBroadcaster();

    /// Starts the calling thread's emission: the record of the event in
    /// every stream of the set, each in a request of the stream's own; `pc`
    /// all ones for none. An emission this thread began and did not send is
    /// dropped.
    void beginEvent(uint64_t time, uint64_t pc = ~0ull);
    /// Finishes the calling thread's emission: sends the record of every
    /// stream that is still in the set (counter and trace ranges decide per
    /// stream). What a stream's counter raises is raised after the emission
    /// was given up.
    void sendEvent();

    /// Append a field to every record of the calling thread's emission, in
    /// set order; a field named as a stream's aspect sets its aspect value.
    /// What the writer raises is raised after the emission was dropped.
    void addFieldU64(TaviU64JsonKey const& key, uint64_t value);
    void addFieldBool(TaviU64JsonKey const& key, bool value);
    void addFieldString(TaviU64JsonKey const& key, char const* text, size_t length);
    void addFieldString(TaviU64JsonKey const& key, std::string const& text)
    {
        addFieldString(key, text.data(), text.size());
    }

    /// Set operations for the streams themselves: false when the stream
    /// already is (insert) or is not (erase) in the set.
    bool insert(EventStream* stream);
    bool erase(EventStream* stream);
    bool contains(EventStream const* stream) const;
    bool empty() const { return count_.load(std::memory_order_relaxed) == 0; }
    size_t size() const { return count_.load(std::memory_order_relaxed); }
    /// Pins the streams of the set, in set order, into `pinned` (emptied
    /// first; its storage is kept): for an emitter that builds its records
    /// on the streams themselves. A stream taken out of the set afterwards
    /// stays pinned, so such an emitter asks `contains` before it sends.
    void pinStreams(std::vector<EventStreamPin>& pinned) const;

private:
    struct Emission;

    /// Frees the emission.
    void giveUp(Emission& emission);
    /// Pins `stream` if it is still the stream `serial` in the set.
    EventStream* pinIfInSet(EventStream* stream, uint64_t serial) const;
    template <class Add>
    void addField(Add const& add);

    mutable zg::OrderedMutex mutex_{"TaviEventBroadcaster", zg::LockRank::TaviBroadcasterSet};
    /// Guarded by mutex_.
    std::vector<EventStream*> streams_;
    /// streams_.size(), for the emitters' look without the lock.
    std::atomic<size_t> count_{0};
    /// Emissions begun and not yet sending, for the adders' look without a search.
    std::atomic<size_t> open_{0};
    /// The emissions, each open for the thread that builds it.
    ThreadClaimList<Emission> emissions_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
