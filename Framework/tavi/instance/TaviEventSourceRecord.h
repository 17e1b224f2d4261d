#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTSOURCERECORD_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTSOURCERECORD_H

#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/instance/TaviDelegate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class EventStream;
struct TaviEventSourceRecord;

/// Makes the stream of one eventStream_create call: (out stream, the source,
/// the requested field names) -> E_ok with a new stream (owned by the caller
/// from then on), or an error code. Called on the request-handling thread.
using EventStreamCreateDelegate = TaviDelegate<EventStream*&, TaviEventSourceRecord&, std::vector<std::string> const&>;

/// One event source of an event add-on: its published description and the
/// add-on's bookkeeping. Owned by the add-on, at a fixed address for the
/// add-on's lifetime; a deleted source keeps its record and its evSrcId.
struct TaviEventSourceRecord : TaviEventSourceInfo
{
    /// Left out of event_getEventSources; event_getEventSource still finds it.
    bool isHidden = false;
    /// Called by eventStream_create for this source.
    EventStreamCreateDelegate createDelegate;
    /// Cleared by deleteEventSource.
    bool exists = true;
    /// The source stands for a source of another instance.
    bool isProxy = false;
    uint64_t proxyTargetInstId = ~0ull;
    uint64_t proxyTargetEvSrcId = ~0ull;
    /// The esIds of the proxy streams open on this source.
    std::vector<uint64_t> proxyStreamIds;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
