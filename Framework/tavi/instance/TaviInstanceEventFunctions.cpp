// The event add-on's protocol functions: their table with the function
// information each carries, registration, and the two source listings.
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviEventKeys.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"

#include <iterator>

namespace tavi {
namespace q0lyn {

struct TaviInstanceEvent::PublishedFunction
{
    char const* name;
    void (TaviInstanceEvent::*handler)(TaviIncomingRequest&);
    char const* functionInfo;
    /// Those that ask other instances (a proxy's target, a buffer's sources)
    /// or send callbacks (a flush, an action) may wait: the registration of
    /// a proxy always, the others when what they name does (judge).
    TaviFunctionDecoder::Waits waits = TaviFunctionDecoder::Waits::Never;
    TaviFunctionDecoder::Classifier<TaviInstanceEvent> judge = nullptr;
};

TaviInstanceEvent::PublishedFunction const* TaviInstanceEvent::publishedFunctions(size_t& count)
{
    // clang-format off
    static PublishedFunction const functions[] = {
    {"event_getEventSources", &TaviInstanceEvent::handleGetEventSources,
     R"json({"description": "Retrieves a list of all event sources that are supported by a target instance. Hidden event sources are not listed.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id"],
 "retval": {"description": "List of the event sources of the instance.", "type": "EventSourceInfo[]"}})json"},
    {"event_getEventSource", &TaviInstanceEvent::handleGetEventSource,
     R"json({"description": "Gets information about an event source by its name. Hidden event sources are found too.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"},
  "name": {"description": "Name of the event source.", "type": "String"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_source"],
 "retval": {"description": "Information about the event source.", "type": "EventSourceInfo"}})json"},
    {"event_registerProxyEventSource", &TaviInstanceEvent::handleRegisterProxyEventSource,
     R"json({"description": "Register a proxy event which transparently forwards all calls on such events to a target instance. This is an internal infrastructure function. Clients never need to call it.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"},
  "name": {"description": "Name of the event source in the target instance.", "type": "String"},
  "targetInstId": {"description": "Instance that implements the event source. If this is missing, the instance id in the request id is used.", "type": "NumberU64", "optional": true}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_source", "E_event_source_already_registered"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::MayWait},
    {"event_unregisterProxyEventSource", &TaviInstanceEvent::handleUnregisterProxyEventSource,
     R"json({"description": "Unregister proxy event. This destroys the event streams that are open on the proxy event source.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"},
  "name": {"description": "Name of the proxy event source.", "type": "String"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_source"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfProxyUnregistration},
    {"eventStream_create", &TaviInstanceEvent::handleStreamCreate,
     R"json({"description": "Creates a new event stream and returns its esId. Each event of the event source then calls the event callback function ecFunc on instance ecInstId.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "counter": {"description": "Create a counter stream which counts events instead of reporting each of them.", "type": "Boolean", "optional": true},
  "counterMode": {"description": "What a counter stream does on overflow and on other events. Only used when counter is true.", "type": "EventCounterMode", "optional": true},
  "disable": {"description": "Create the event stream disabled.", "type": "Boolean", "optional": true},
  "ecFunc": {"description": "Name of the event callback function; it must start with 'ec_'. Default: 'ec_' followed by the event source name.", "type": "String", "optional": true},
  "ecInstId": {"description": "Instance that receives the event callbacks.", "type": "NumberU64"},
  "evSrcId": {"description": "Id of the event source.", "type": "NumberU64"},
  "fields": {"description": "Names of the fields to report. Default: all fields.", "type": "String[]", "optional": true},
  "startVal": {"description": "Start value of a counter stream. Only used when counter is true.", "type": "NumberU64", "optional": true},
  "stop": {"description": "Reserved.", "type": "Boolean", "optional": true},
  "syncEc": {"description": "Synchronous callbacks: each callback is a request that blocks the emitting thread until it is answered.", "type": "Boolean", "optional": true},
  "options": {"description": "Options of the event source.", "type": "Map[String]Value", "optional": true},
  "minEsId": {"description": "Smallest esId to give the new event stream (at most 65535).", "type": "NumberU64", "optional": true},
  "isProxy": {"description": "The stream is created for a proxy event source: the callbacks name the calling instance as their source.", "type": "Boolean", "optional": true}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_source_id", "E_unknown_event_field", "E_unknown_callback_instance_id", "E_unsupported_option_name", "E_unsupported_option_value", "E_unsupported_option_combination", "E_syncEc_mode_not_supported", "E_counter_mode_not_supported", "E_error_creating_event_stream", "E_error_enabling_event_stream"],
 "retval": {"description": "Id of the new event stream.", "type": "NumberU64"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCreate},
    {"eventStream_destroy", &TaviInstanceEvent::handleStreamDestroy,
     R"json({"description": "Stops generating events for a specific event stream and destroys the event stream.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id", "E_error_destroying_event_stream"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCall},
    {"eventStream_enable", &TaviInstanceEvent::handleStreamEnable,
     R"json({"description": "Enables an existing event stream.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCall},
    {"eventStream_disable", &TaviInstanceEvent::handleStreamDisable,
     R"json({"description": "Disables an existing event stream.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCall},
    {"eventStream_getCounter", &TaviInstanceEvent::handleStreamGetCounter,
     R"json({"description": "Gets the current event counter value for a specific event stream.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id", "E_not_a_counter"],
 "retval": {"description": "Current counter value.", "type": "NumberU64"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCall},
    {"eventStream_setTraceRanges", &TaviInstanceEvent::handleStreamSetTraceRanges,
     R"json({"description": "Sets a number of ranges and masks/values for an event stream. Only events whose aspect value lies in one of the ranges are reported.",
 "args": {
  "aspect": {"description": "':pc' for the program counter, or the name of a field of type uint, int or bool.", "type": "String"},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"},
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64"},
  "ranges": {"description": "Triples of start, end and mask; an empty list reports every event.", "type": "NumberU64[]"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id", "E_not_supported_for_event_source", "E_unknown_event_field"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCall},
    {"eventStream_getState", &TaviInstanceEvent::handleStreamGetState,
     R"json({"description": "Queries the current state of the resource associated with an event stream.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id", "E_not_supported_for_event_source"],
 "retval": {"description": "Object holding the state.", "type": "EventState"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCall},
    {"eventStream_flush", &TaviInstanceEvent::handleStreamFlush,
     R"json({"description": "Flushes any potentially buffered data for an event stream by emitting all pending data via an event callback.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id", "E_not_supported_for_event_source"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamEmission},
    {"eventStream_setOptions", &TaviInstanceEvent::handleStreamSetOptions,
     R"json({"description": "Set options for an event stream.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"},
  "options": {"description": "Options to set.", "type": "Map[String]Value"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id", "E_not_supported_for_event_source", "E_unsupported_option_name", "E_unsupported_option_value", "E_unsupported_option_combination"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamCall},
    {"eventStream_action", &TaviInstanceEvent::handleStreamAction,
     R"json({"description": "Execute an action on the event stream.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "esId": {"description": "Id of the event stream.", "type": "NumberU64"},
  "action": {"description": "The action to execute.", "type": "BreakpointAction"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_stream_id", "E_not_supported_for_event_source"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfStreamEmission},
    {"eventBuffer_create", &TaviInstanceEvent::handleBufferCreate,
     R"json({"description": "Creates a new event buffer and enables the requested event streams to fill the newly created buffer.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "eventStreamInfos": {"description": "The event streams to create for the buffer.", "type": "EventStreamInfo[]"},
  "mode": {"description": "'send' (send the content when the buffer is full), 'overwrite' (keep the newest events) or 'drop' (keep the oldest events). Default: 'send'.", "type": "String", "optional": true},
  "bufferSize": {"description": "Size of the buffer in bytes (at most 1073741824). Default: 1048576.", "type": "NumberU64", "optional": true},
  "ebcFunc": {"description": "Function that receives the buffer's content. Default: 'ebc_default'.", "type": "String", "optional": true},
  "ebcInstId": {"description": "Instance that receives the buffer's content. Default: the calling instance.", "type": "NumberU64", "optional": true},
  "syncEbc": {"description": "The buffer callback is a request that blocks until it is answered.", "type": "Boolean", "optional": true}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_source_id", "E_unknown_event_field", "E_unknown_callback_instance_id", "E_unsupported_option_name", "E_unsupported_option_value", "E_unsupported_option_combination", "E_syncEc_mode_not_supported", "E_unknown_mode", "E_error_creating_event_stream", "E_error_enabling_event_stream"],
 "retval": {"description": "The buffer's id and its event streams.", "type": "EventBufferInfo"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfBufferCreate},
    {"eventBuffer_flush", &TaviInstanceEvent::handleBufferFlush,
     R"json({"description": "Flushes the content of the event buffer.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "evBufId": {"description": "Id of the event buffer.", "type": "NumberU64"},
  "mode": {"description": "Has no effect: the buffer keeps its mode.", "type": "String", "optional": true}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_buffer_id", "E_unknown_mode"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfBufferFlush},
    {"eventBuffer_destroy", &TaviInstanceEvent::handleBufferDestroy,
     R"json({"description": "Destroys the event buffer and all internally-created event streams in it.",
 "args": {
  "instId": {"description": "Opaque number uniquely identifying the target instance.", "type": "NumberU64", "optional": true},
  "evBufId": {"description": "Id of the event buffer.", "type": "NumberU64"}},
 "errors": ["E_unknown_instance_id", "E_unknown_event_buffer_id", "E_unknown_event_stream_id", "E_error_destroying_event_stream"],
 "retval": {"description": "Function has no return value.", "type": "Null"}})json", TaviFunctionDecoder::Waits::Never,
     &TaviInstanceEvent::waitsOfBufferDestroy},
    };
    // clang-format on
    count = std::size(functions);
    return functions;
}

void TaviInstanceEvent::registerFunctions()
{
    size_t count = 0;
    PublishedFunction const* functions = publishedFunctions(count);
    for (size_t i = 0; i < count; ++i) {
        if (functions[i].judge != nullptr)
            instance_->registerFunction(functions[i].name, this, functions[i].handler, functions[i].functionInfo,
                                        eventkey::kClassName, functions[i].judge);
        else
            instance_->registerFunction(functions[i].name, this, functions[i].handler, functions[i].functionInfo,
                                        eventkey::kClassName, functions[i].waits);
        ++registeredFunctions_;
    }
    // Bound to the handler directly: events reach the buffer as words, undecoded.
    const std::string info = std::string(msg::kEventCallbackInfoHead) + eventkey::kEventBufferCallbackDescription +
                             msg::kEventCallbackInfoTail;
    instance_->registerFunction(eventkey::kEventBufferCallback, this, &TaviInstanceEvent::handleEventBufferCallback,
                                info.c_str(), eventkey::kClassName, &TaviInstanceEvent::waitsOfBufferCallback);
    ++registeredFunctions_;
}

void TaviInstanceEvent::unregisterFunctions()
{
    // Only what this add-on registered: a failed attachTo stops at a name
    // that belongs to someone else.
    size_t count = 0;
    PublishedFunction const* functions = publishedFunctions(count);
    for (size_t i = 0; i < registeredFunctions_; ++i)
        instance_->functionDecoder.unregisterFunction(i < count ? functions[i].name : eventkey::kEventBufferCallback);
    registeredFunctions_ = 0;
}

void TaviInstanceEvent::handleGetEventSources(TaviIncomingRequest& request)
{
    TaviU64JsonWriter& writer = request.beginResult();
    TaviU64JsonScope array = writer.beginArray();
    for (auto const& source : sources_) {
        if (!source->exists || source->isHidden)
            continue;
        writer.writeEventSourceInfo(*source);
        array.incrementCount();
    }
    array.endArray();
    request.finishResponse();
    instance_->sendResponse(request);
}

void TaviInstanceEvent::handleGetEventSource(TaviIncomingRequest& request)
{
    const std::string name = request.getArgString(eventkey::kName);
    auto found = sourceIndexByName_.find(name);
    if (found == sourceIndexByName_.end()) {
        answerError(request, E_unknown_event_source, msg::kUnknownEventSource);
        return;
    }
    request.beginResult().writeEventSourceInfo(*sources_[found->second]);
    request.finishResponse();
    instance_->sendResponse(request);
}

}  // namespace q0lyn
}  // namespace tavi
