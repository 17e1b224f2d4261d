#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTSTREAM_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTSTREAM_H

#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/zg/support/LockOrder.h"

#include <mutex>

namespace tavi {
namespace q0lyn {

class TaviEventBroadcaster;

/// The stream of a source that code inside the process emits through a
/// TaviEventBroadcaster: enabling puts it into the broadcaster's set,
/// disabling takes it out. A proxy stream has no broadcaster.
///
/// Threads: enable and disable may be called on any thread, also at once;
/// each keeps `enabled` and the set in step.
class TaviEventStream : public EventStream
{
public:
    /// Disabled, no counter, no ranges, esId, ecInstId and sInstIdOverride
    /// all ones. `broadcaster` (not owned, may be null) must outlive the
    /// stream's enabled time.
    explicit TaviEventStream(TaviEventBroadcaster* broadcaster);
    /// Leaves the broadcaster's set when still in it.
    ~TaviEventStream() override;

    /// E_error_enabling_event_stream when the stream is already in the set.
    TaviErrorCode enable() override;
    /// E_error_disabling_event_stream when the stream is not in the set.
    TaviErrorCode disable() override;

    TaviEventBroadcaster* getBroadcaster() const { return broadcaster_; }

    /// A stream factory for sources emitted through `broadcaster`: each call
    /// makes a new TaviEventStream bound to it.
    static EventStreamCreateDelegate makeCreateDelegate(TaviEventBroadcaster* broadcaster);

private:
    TaviEventBroadcaster* broadcaster_;
    /// Serialises enable and disable; taken before the broadcaster's lock.
    zg::OrderedMutex switchMutex_{"TaviEventStream switch", zg::LockRank::TaviStreamSwitch};
};

}  // namespace q0lyn
}  // namespace tavi

#endif
