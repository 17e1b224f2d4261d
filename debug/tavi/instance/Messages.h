#ifndef DEBUG_TAVI_INSTANCE_MESSAGES_H
#define DEBUG_TAVI_INSTANCE_MESSAGES_H

// Every text that the Tavi instance code prints or returns, in one place,
// one block per part of the library. Format strings take printf arguments in
// the order their comment gives.

namespace tavi {
namespace msg {

// Instance core: instance, function decoder, pending requests, call stubs,
// built-in functions, event callbacks and proxy functions.
constexpr char const kNotImplementedYet[] = "not implemented yet";

// (end of instance core block)

// Event add-on: event sources, streams, proxy event sources and buffers.
// Error messages of the protocol functions (answered with their codes).
constexpr char const kUnknownEventSource[] = "Unknown event source";
constexpr char const kUnknownEventSourceId[] = "Unknown event source id";
constexpr char const kUnknownEventStreamId[] = "Unknown event stream id";
constexpr char const kEcFuncPrefix[] = "ecFunc must always start with 'ec_'";
constexpr char const kFailedToCreateEventStream[] = "Failed to create the event stream";
constexpr char const kErrorSettingOptionsForEvent[] = "Error setting options for event '";  // name, "': ", text
constexpr char const kFailedToEnableEventStreamFor[] = "Failed to enable event stream for event '";  // name, "'"
constexpr char const kFailedToEnableEventStream[] = "Failed to enable event stream";
constexpr char const kFailedToDisableEventStream[] = "Failed to disable event stream";
constexpr char const kNotACounter[] = "Not a counter";
constexpr char const kFailedToGetState[] = "Failed to get the current state";
constexpr char const kFailedToFlushEventStream[] = "Failed to flush event stream";
constexpr char const kErrorSettingOptions[] = "Error setting options";
constexpr char const kFailedToSetRanges[] = "Failed to set ranges for the given aspect";
constexpr char const kErrorExecutingAction[] = "Error executing action";
// A minEsId (or a proxy target's stream id) above TaviInstanceEvent::kMaxStreamId.
constexpr char const kMinEsIdTooLarge[] = "minEsId must not be above 65535";
constexpr char const kTargetEsIdTooLarge[] = "Error: Target event stream Id is above the limit of 65535";
constexpr char const kEventAlreadyRegistered[] = "Event already registered with instance Id = ";  // id
constexpr char const kEventUnknownToInstance[] = "Event is unknown to instance ID = ";            // id
constexpr char const kEventNotRegisteredWith[] = "Event is not registered with instance ID = ";   // id
constexpr char const kNotAProxyEvent[] = "Not a proxy event";
constexpr char const kTargetEsIdBelowMinimum[] = "Error: Target event stream Id is less than the minimum requested";
constexpr char const kUnknownEventBufferMode[] = "Unknown event buffer mode";
// A bufferSize above TaviInstanceEvent::kMaxBufferSize bytes.
constexpr char const kBufferSizeTooLarge[] = "bufferSize must not be above 1073741824 bytes";
constexpr char const kNeedSourceIdOrName[] = "Need either event source id or name";
constexpr char const kUnknownEventBufferIdDestroy[] = "Unknown event buffer id (in eventBuffer_destroy())";
constexpr char const kUnknownEventBufferIdFlush[] = "Unknown event buffer id (in eventBuffer_flush())";
// Programming errors of event owners (TaviInternalError).
constexpr char const kEnhanceEventSource[] = "enhanceEventSource(";  // name, then kUnknownEventSourceSuffix
constexpr char const kRenameEventSource[] = "renameEventSource(";    // old, ", ", new, then the suffix
constexpr char const kUnknownEventSourceSuffix[] = "): Unknown event source";
constexpr char const kDeleteUnknownEvent[] =
    "Internal Error: Unknown event in deleteEventSource, instance name = ";  // instance, then:
constexpr char const kDeleteUnknownEventName[] = ", event name = ";          // name
constexpr char const kNotAProxyEventSource[] =
    "Internal Error: Not a proxy event source. Call IsProxyForOtherInstance() function before calling this.";
constexpr char const kProxyUnknownSourceName[] =
    "Internal Error: Event stream has unknown event source name in this Tavi instance. Tavi instance = ";  // then:
constexpr char const kProxyUnknownSourceEvent[] = " Event name = ";                                        // name
// Log lines of the event add-on's logger.
constexpr char const kUnattachedEventAddOn[] = "unattached TaviInstanceEvent";
constexpr char const kRegistryStreamFailed[] =
    "Failed to create TAVI_INSTANCE_REGISTRY_CHANGED event stream. GlobalInstance returned %s. This instance will "
    "not be able to automatically destroy event streams for instances that are unregistered.\n";  // the text
constexpr char const kStrayEventBufferCall[] = "Ignoring stray ec_eventBuffer(sInstId=%lld, esId=%lld) call from "
                                               "unknown source instance or unknown event stream.\n";
// Buffer id, instance id, exception text.
constexpr char const kBufferCleanUpFailed[] =
    "Failed to destroy the event streams of event buffer %llu while removing it for unregistered instance %llu: "
    "%s\n";
// esId, instance id, buffer id, exception text.
constexpr char const kBufferStreamDestroyFailed[] =
    "Failed to destroy event stream %llu on instance %llu of event buffer %llu: %s\n";
// Callback function, instance id, time-out in milliseconds.
constexpr char const kSyncCallbackTimedOut[] =
    "Synchronous callback %s to instance %llu was not answered within %llu ms; the sending thread stops "
    "waiting for it.\n";

// (end of event add-on block)

}  // namespace msg
}  // namespace tavi

#endif
