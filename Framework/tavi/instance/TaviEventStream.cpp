#include "Framework/tavi/instance/TaviEventStream.h"

#include "Framework/tavi/instance/TaviEventBroadcaster.h"

namespace tavi {
namespace q0lyn {

TaviEventStream::TaviEventStream(TaviEventBroadcaster* broadcaster) : broadcaster_(broadcaster) {}

TaviEventStream::~TaviEventStream()
{
    // An emitter that finds the stream in the set meanwhile cannot pin it
    // any more (EventStream::tryPin) and passes it over.
    if (enabled && broadcaster_ != nullptr)
        broadcaster_->erase(this);
}

TaviErrorCode TaviEventStream::enable()
{
    std::lock_guard<zg::OrderedMutex> lock(switchMutex_);
    if (enabled)
        return E_ok;
    if (broadcaster_ != nullptr && !broadcaster_->insert(this))
        return E_error_enabling_event_stream;
    enabled = true;
    return E_ok;
}

TaviErrorCode TaviEventStream::disable()
{
    std::lock_guard<zg::OrderedMutex> lock(switchMutex_);
    if (!enabled)
        return E_ok;
    if (broadcaster_ != nullptr && !broadcaster_->erase(this))
        return E_error_disabling_event_stream;
    enabled = false;
    return E_ok;
}

EventStreamCreateDelegate TaviEventStream::makeCreateDelegate(TaviEventBroadcaster* broadcaster)
{
    return EventStreamCreateDelegate(
        broadcaster, [](void* context, EventStream*& stream, TaviEventSourceRecord&, std::vector<std::string> const&) {
            stream = new TaviEventStream(static_cast<TaviEventBroadcaster*>(context));
            return E_ok;
        });
}

}  // namespace q0lyn
}  // namespace tavi
