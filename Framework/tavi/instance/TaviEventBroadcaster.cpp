#include "Framework/tavi/instance/TaviEventBroadcaster.h"

#include "Framework/tavi/instance/EventStream.h"

#include <algorithm>

namespace tavi {
namespace q0lyn {

TaviEventBroadcaster::TaviEventBroadcaster() = default;

TaviEventBroadcaster::~TaviEventBroadcaster()
{
    while (!streams_.empty()) {
        EventStream* first = streams_.front();
        first->disable();
        // A stream whose disable left it in the set is dropped all the same.
        if (!streams_.empty() && streams_.front() == first)
            streams_.erase(streams_.begin());
    }
}

void TaviEventBroadcaster::beginEvent(uint64_t time, uint64_t pc)
{
    for (EventStream* stream : streams_)
        stream->beginEventRecordInNewRequest(time, pc);
}

void TaviEventBroadcaster::sendEvent()
{
    if (streams_.empty())
        return;
    struct Depth
    {
        unsigned& depth;
        ~Depth() { --depth; }
    } depth{++sendDepth_};
    if (sendDepth_ == 1) {
        sending_.assign(streams_.begin(), streams_.end());
        for (EventStream* stream : sending_)
            if (contains(stream))
                stream->sendEventRecord(true);
    } else {
        const std::vector<EventStream*> copy(streams_);
        for (EventStream* stream : copy)
            if (contains(stream))
                stream->sendEventRecord(true);
    }
}

void TaviEventBroadcaster::addFieldU64(TaviU64JsonKey const& key, uint64_t value)
{
    for (EventStream* stream : streams_)
        stream->addFieldU64(key, value);
}

void TaviEventBroadcaster::addFieldBool(TaviU64JsonKey const& key, bool value)
{
    for (EventStream* stream : streams_)
        stream->addFieldBool(key, value);
}

void TaviEventBroadcaster::addFieldString(TaviU64JsonKey const& key, char const* text, size_t length)
{
    for (EventStream* stream : streams_)
        stream->addFieldString(key, text, length);
}

bool TaviEventBroadcaster::insert(EventStream* stream)
{
    if (contains(stream))
        return false;
    streams_.push_back(stream);
    return true;
}

bool TaviEventBroadcaster::erase(EventStream* stream)
{
    auto found = std::find(streams_.begin(), streams_.end(), stream);
    if (found == streams_.end())
        return false;
    streams_.erase(found);
    return true;
}

bool TaviEventBroadcaster::contains(EventStream const* stream) const
{
    return std::find(streams_.begin(), streams_.end(), stream) != streams_.end();
}

}  // namespace q0lyn
}  // namespace tavi
