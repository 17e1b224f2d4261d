#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTBROADCASTER_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTBROADCASTER_H

#include "Framework/tavi/TaviU64JsonKey.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class EventStream;

/// The emitter of one event source inside the process: the set of streams
/// enabled on the source, in the order they were enabled. An event is
/// beginEvent, field adders, sendEvent; with no stream enabled each of them
/// does nothing, and once every stream has sent an event none allocates.
///
/// Threads: the set is changed by stream enable and disable on the
/// request-handling thread and read by the emitter; like the streams it
/// takes no lock. A callback that a send runs may enable, disable or destroy
/// streams of this source: sendEvent walks a copy of the set.
class TaviEventBroadcaster
{
public:
    TaviEventBroadcaster();
    TaviEventBroadcaster(TaviEventBroadcaster const&) = delete;
    TaviEventBroadcaster& operator=(TaviEventBroadcaster const&) = delete;
    /// Disables every stream still in the set.
    ~TaviEventBroadcaster();

    /// Starts the record of the event in every stream of the set, each in a
    /// request of the stream's own; `pc` all ones for none.
    void beginEvent(uint64_t time, uint64_t pc = ~0ull);
    /// Finishes and sends the record of every stream that is still in the
    /// set (counter and trace ranges decide per stream).
    void sendEvent();

    /// Append a field to the record of every stream of the set, in set
    /// order; a field named as a stream's aspect sets its aspect value.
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
    bool empty() const { return streams_.empty(); }
    size_t size() const { return streams_.size(); }
    std::vector<EventStream*> const& getStreams() const { return streams_; }

private:
    std::vector<EventStream*> streams_;
    /// The copy that sendEvent walks; kept for reuse, except in a sendEvent
    /// nested in another one's callback, which copies into its own.
    std::vector<EventStream*> sending_;
    unsigned sendDepth_ = 0;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
