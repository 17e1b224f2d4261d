// The four global event sources of the global instance and the sending of
// their events.
#include "Framework/tavi/instance/EventStream.h"
#include "Framework/tavi/instance/TaviEventStream.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"

#include <cstdint>

namespace tavi {
namespace q0lyn {

namespace {

constexpr TaviU64JsonKey kEventField("EVENT");
constexpr TaviU64JsonKey kInstIdField("INST_ID");
constexpr TaviU64JsonKey kInstNameField("INST_NAME");
constexpr TaviU64JsonKey kMessageField("MESSAGE");
constexpr TaviU64JsonKey kSeverityField("SEVERITY_LEVEL");

constexpr char const kAdded[] = "added";
constexpr char const kRemoved[] = "removed";

char const* const kSourceNames[] = {msg::kRegistryChangedSource, msg::kShutdownEnterSource, msg::kShutdownLeaveSource,
                                    msg::kLogMessageSource};

}  // namespace

void TaviGlobalInstance::publishEventSources()
{
    TaviEventSourceRecord& registry = eventAddOn_.addEventSource(msg::kRegistryChangedSource);
    registry.description = msg::kRegistryChangedSourceText;
    registry.addField("EVENT", "string", 0, msg::kFieldEventText);
    registry.addField("INST_ID", "uint", 8, msg::kFieldInstIdText);
    registry.addField("INST_NAME", "string", 1, msg::kFieldInstNameText);
    registry.createDelegate = TaviEventStream::makeCreateDelegate(&broadcasters_[PendingEvent::RegistryChanged]);

    TaviEventSourceRecord& enter = eventAddOn_.addEventSource(msg::kShutdownEnterSource);
    enter.description = msg::kShutdownEnterSourceText;
    enter.createDelegate = TaviEventStream::makeCreateDelegate(&broadcasters_[PendingEvent::ShutdownEnter]);

    TaviEventSourceRecord& leave = eventAddOn_.addEventSource(msg::kShutdownLeaveSource);
    leave.description = msg::kShutdownLeaveSourceText;
    leave.createDelegate = TaviEventStream::makeCreateDelegate(&broadcasters_[PendingEvent::ShutdownLeave]);

    TaviEventSourceRecord& log = eventAddOn_.addEventSource(msg::kLogMessageSource);
    log.description = msg::kLogMessageSourceText;
    log.addField("MESSAGE", "string", 0, msg::kFieldMessageText);
    log.addField("SEVERITY_LEVEL", "string", 0, msg::kFieldSeverityText);
    log.createDelegate = TaviEventStream::makeCreateDelegate(&broadcasters_[PendingEvent::LogMessage]);
}

void TaviGlobalInstance::emitLogMessage(std::string const& message, std::string const& severity)
{
    PendingEvent event;
    event.source = PendingEvent::LogMessage;
    event.text = message;
    event.severity = severity;
    queueEvent(std::move(event));
    sendQueuedEvents();
}

void TaviGlobalInstance::queueEvent(PendingEvent&& event)
{
    std::lock_guard<zg::OrderedMutex> lock(eventQueueMutex_);
    eventQueue_.push_back(std::move(event));
}

void TaviGlobalInstance::sendQueuedEvents()
{
    {
        std::lock_guard<zg::OrderedMutex> lock(eventQueueMutex_);
        // The thread that sends goes on until the queue is empty, this
        // thread's events included; a callback that registers an instance
        // while an event is being sent lands here too.
        if (sendingEvents_)
            return;
        sendingEvents_ = true;
    }
    for (;;) {
        PendingEvent event;
        {
            std::lock_guard<zg::OrderedMutex> lock(eventQueueMutex_);
            if (eventQueue_.empty()) {
                sendingEvents_ = false;
                return;
            }
            event = std::move(eventQueue_.front());
            eventQueue_.pop_front();
        }
        if (event.timedWhenSent)
            event.time = getEventTime();
        sendEvent(event);
    }
}

void TaviGlobalInstance::sendEvent(PendingEvent const& event)
{
    TaviEventBroadcaster& broadcaster = broadcasters_[event.source];
    // Pinned, since no lock is held while a stream's callback is sent and
    // awaited: its client, or another thread, may destroy any of them
    // meanwhile.
    broadcaster.pinStreams(eventTargets_);
    for (EventStreamPin const& target : eventTargets_) {
        EventStream* stream = target.get();
        // A callback of an earlier stream may have removed this one.
        if (!broadcaster.contains(stream))
            continue;
        if (stream->ecInstId == event.skipInstId)
            continue;
        try {
            stream->beginEventRecordInNewRequest(event.time, EventStream::kNoPc);
            switch (event.source) {
            case PendingEvent::RegistryChanged:
                stream->addFieldString(kEventField, event.added ? kAdded : kRemoved,
                                       event.added ? sizeof kAdded - 1 : sizeof kRemoved - 1);
                stream->addFieldU64(kInstIdField, event.instId);
                stream->addFieldString(kInstNameField, event.text);
                break;
            case PendingEvent::LogMessage:
                stream->addFieldString(kMessageField, event.text);
                stream->addFieldString(kSeverityField, event.severity);
                break;
            default:
                break;
            }
            stream->sendEventRecord(true);
        } catch (std::exception const& e) {
            logger_.logError(msg::kEventFailed, kSourceNames[event.source], e.what());
        }
    }
    // The last pin of a stream destroyed meanwhile deletes it.
    eventTargets_.clear();
}

}  // namespace q0lyn
}  // namespace tavi
