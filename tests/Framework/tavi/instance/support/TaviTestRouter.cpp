/*
 * Plays instance 0 and the message transport for tests, within one process and without a queue. A
 * message enters at taviHandleMessage, passes the filter, is logged, and then route hands it to
 * the sink of its destination, to handleRequest, or to the responses kept for the test driver. The
 * tables of channels, instances, names and streams share one recursive mutex. Methods that change
 * them build the resulting event messages under the lock and send them after releasing it, since a
 * receiver may call back into the router.
 */
#include "support/TaviTestRouter.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <algorithm>

namespace tavi {
namespace q0lyn {

// Named rather than anonymous: test sources are compiled in unity batches.
namespace testrouter {

constexpr TaviU64JsonKey kAInstId("aInstId");
constexpr TaviU64JsonKey kChannelId("channelId");
constexpr TaviU64JsonKey kDescription("description");
constexpr TaviU64JsonKey kEcFunc("ecFunc");
constexpr TaviU64JsonKey kEcInstId("ecInstId");
constexpr TaviU64JsonKey kEsId("esId");
constexpr TaviU64JsonKey kEvSrcId("evSrcId");
constexpr TaviU64JsonKey kFields("fields");
constexpr TaviU64JsonKey kInstId("instId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kName("name");
constexpr TaviU64JsonKey kSInstId("sInstId");
constexpr TaviU64JsonKey kSize("size");
constexpr TaviU64JsonKey kTime("time");
constexpr TaviU64JsonKey kType("type");
constexpr TaviU64JsonKey kUniquify("uniquify");

// Marks an unused entry when it stands in Entry::channelId, means "skip nobody" as the skipInstId
// of eventMessages, and is findInstance's answer for an unknown name.
constexpr uint64_t kNone = ~0ull;
constexpr char const kEngineName[] = "framework.SimulationEngine";
constexpr char const kRegistryChanged[] = "TAVI_INSTANCE_REGISTRY_CHANGED";

struct FieldInfo
{
    char const* name;
    char const* type;
    uint64_t size;
};

struct SourceInfo
{
    char const* name;
    std::vector<FieldInfo> fields;
};

// The position in this list is the evSrcId: event_getEventSource reports it and eventStream_create
// uses it as an index, so TAVI_SHUTDOWN_ENTER is 1. Reordering the entries changes the ids.
std::vector<SourceInfo> const& globalSources()
{
    static const std::vector<SourceInfo> sources = {
        {kRegistryChanged, {{"EVENT", "string", 0}, {"INST_ID", "uint", 8}, {"INST_NAME", "string", 0}}},
        {"TAVI_SHUTDOWN_ENTER", {}},
        {"TAVI_SHUTDOWN_LEAVE", {}},
        {"TAVI_LOG_MESSAGE", {{"MESSAGE", "string", 0}, {"SEVERITY_LEVEL", "string", 0}}},
    };
    return sources;
}

// The length comes from the first word, so `message` must point to a complete value.
std::vector<uint64_t> messageCopy(uint64_t const* message)
{
    return std::vector<uint64_t>(message, message + getU64JsonValueSize(message[0]));
}

std::string methodOf(std::vector<uint64_t> const& words)
{
    // Top byte 0xE2 marks a response, which names no method. Words 0 to 2 are the header, request
    // id and destination, so anything under four words is not looked into either.
    if (words.size() < 4 || u64json::topByte(words[0]) == 0xE2)
        return std::string();
    try {
        TaviIncomingRequest request(words.data(), words.size());
        return std::string(request.getMethodName());
    } catch (TaviErrorException const&) {
        // A message that can't be parsed gets an empty name, so a search of the log passes over it
        // instead of failing.
        return std::string();
    }
}

}  // namespace testrouter

TaviTestRouter::TaviTestRouter()
{
    // Slots 0 and 1 exist from the start, which makes 2 the first ordinary id. Slot 1 counts as
    // unregistered until the engine name claims it.
    instances_.resize(2);
    instances_[0].name = "framework.GlobalInstance";
    // Any value other than kNone makes isRegistered(0) true. This one is also far beyond any real
    // channel index.
    instances_[0].channelId = testrouter::kNone - 1;
    names_[instances_[0].name] = 0;
}

TaviTestRouter::~TaviTestRouter() = default;

uint64_t TaviTestRouter::registerChannel(TaviInterface* sink)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The id freed last is handed out first: after freeing 0 and then 2, the next two
    // registrations get 2 and then 0.
    if (!freeChannels_.empty()) {
        const uint64_t id = freeChannels_.back();
        freeChannels_.pop_back();
        channels_[id] = sink;
        return id;
    }
    channels_.push_back(sink);
    return channels_.size() - 1;
}

void TaviTestRouter::unregisterChannel(uint64_t channelId)
{
    // Collected under the lock and sent after it. An event built for another instance on the same
    // channel, itself removed later in the loop, finds no sink by then and is dropped as a
    // notification.
    std::vector<std::vector<uint64_t>> events;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (uint64_t id = 1; id < instances_.size(); ++id) {
            if (instances_[id].channelId == channelId) {
                auto more = removeInstance(id);
                events.insert(events.end(), more.begin(), more.end());
            }
        }
        // Unregistering the same id twice must not put it on the free list twice, or two later
        // channels would share it.
        if (channelId < channels_.size() && channels_[channelId] != nullptr) {
            channels_[channelId] = nullptr;
            freeChannels_.push_back(channelId);
        }
    }
    for (auto const& event : events)
        taviHandleMessage(event.data());
}

int TaviTestRouter::processAsyncMessages(bool)
{
    return processAsyncResult;
}

void TaviTestRouter::taviHandleMessage(uint64_t const* message)
{
    // Runs without the lock. A dropped message is neither logged nor delivered, so a `call` whose
    // request is dropped here returns nothing.
    if (filter && !filter(message))
        return;
    {
        // Recording comes before delivery, so a request stands in the log ahead of the messages
        // its receiver sends in turn. The lock ends with this block because delivery can run
        // arbitrary receiver code.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        log_.push_back(testrouter::messageCopy(message));
    }
    route(message);
}

void TaviTestRouter::route(uint64_t const* message)
{
    const uint64_t dest = message[2];
    if (dest == 0) {
        // Responses to instance 0 belong to the test driver and wait in responses_ until `call`
        // picks them up by request id.
        if (u64json::topByte(message[0]) == 0xE2) {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            responses_.push_back(testrouter::messageCopy(message));
        } else {
            handleRequest(message);
        }
        return;
    }
    TaviInterface* sink = sinkOf(dest);
    if (sink != nullptr) {
        sink->taviHandleMessage(message);
        return;
    }
    // Top byte 0xE0 is a request that expects an answer; other kinds sent to an unknown id end
    // here.
    if (u64json::topByte(message[0]) == 0xE0) {
        const std::vector<uint64_t> words = testrouter::messageCopy(message);
        TaviIncomingRequest request(words.data(), words.size());
        request.setErrorResponse(E_unknown_instance_id,
                                 "unknown instance id in taviHandleMessage(), instance id not registered in instance "
                                 "registry",
                                 std::string());
        // The error takes the full path again, so it is filtered and logged too. It can't loop: a
        // response to an unknown id fails the 0xE0 test above.
        taviHandleMessage(request.getResponse().data());
    }
}

TaviInterface* TaviTestRouter::sinkOf(uint64_t instId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Id 0 has no sink because the router handles it itself, so `deliver` to 0 does nothing.
    if (instId >= instances_.size() || instances_[instId].channelId == testrouter::kNone || instId == 0)
        return nullptr;
    return instances_[instId].sink;
}

// Serves one request to instance 0 in three steps: change the tables and build the response under
// the lock, send the answer, then send the registry events that the change caused.
void TaviTestRouter::handleRequest(uint64_t const* message)
{
    const std::vector<uint64_t> words = testrouter::messageCopy(message);
    TaviIncomingRequest request(words.data(), words.size());
    const std::string method(request.getMethodName());
    TaviInterface* replyTo = nullptr;  // null: route by the response's destination
    std::vector<std::vector<uint64_t>> events;
    try {
        // Held for the whole try block, so the checks, the table change and the event list form
        // one step. Leaving the block, also by an exception, releases it before anything is sent.
        std::unique_lock<std::recursive_mutex> lock(mutex_);
        // Being asked first, the handler can also take over functions the router implements below.
        // It may leave the response open; it is finished here.
        if (instance0Handler && instance0Handler(request)) {
            if (request.isResponseOpen())
                request.finishResponse();
        } else if (method == "instanceRegistry_registerInstance") {
            std::string name = request.getArgString(testrouter::kInstName);
            const uint64_t channelId = request.getArgU64(testrouter::kChannelId);
            bool uniquify = false;
            request.tryGetArgBool(testrouter::kUniquify, uniquify);
            if (channelId >= channels_.size() || channels_[channelId] == nullptr)
                throw TaviErrorExceptionString(E_index_out_of_range, "unknown channel", std::string());
            // Set once the channel is known to exist. A request with a bad channel is therefore
            // answered by destination id, while a refused name is already answered through the
            // channel.
            replyTo = channels_[channelId];
            if (names_.count(name) != 0) {
                if (!uniquify)
                    throw TaviErrorExceptionString(E_instance_already_registered, "instance name already registered",
                                                   std::string());
                std::string unique;
                // With "a" and "a_1" taken, a request for "a" ends up as "a_2".
                for (uint64_t n = 1;; ++n) {
                    unique = name + "_" + std::to_string(n);
                    if (names_.count(unique) == 0)
                        break;
                }
                name = unique;
            }
            uint64_t id;
            // Slot 1 can't be occupied here: a second engine was refused above or renamed to
            // "framework.SimulationEngine_1", which gets an ordinary id.
            if (name == testrouter::kEngineName) {
                id = 1;
            } else if (!freeInstances_.empty()) {
                id = freeInstances_.back();
                freeInstances_.pop_back();
            } else {
                id = instances_.size();
                instances_.emplace_back();
            }
            instances_[id].name = name;
            instances_[id].channelId = channelId;
            // The sink is kept in the entry so that sinkOf needs a single lookup.
            instances_[id].sink = channels_[channelId];
            names_[name] = id;
            TaviU64JsonWriter& w = request.beginResult();
            TaviU64JsonScope object = w.beginObject();
            object.member(testrouter::kInstId).writeU64(id);
            object.member(testrouter::kInstName).writeString(name);
            object.endObject();
            request.finishResponse();
            events = eventMessages(testrouter::kRegistryChanged,
                                   {{"EVENT", TaviValue::makeString("added")},
                                    {"INST_ID", TaviValue::makeU64(id)},
                                    {"INST_NAME", TaviValue::makeString(name)}},
                                   0, false, testrouter::kNone);
        } else if (method == "instanceRegistry_unregisterInstance") {
            const uint64_t id = request.getArgU64(testrouter::kAInstId);
            if (id == 0 || id >= instances_.size() || instances_[id].channelId == testrouter::kNone)
                throw TaviErrorExceptionString(E_unknown_instance_id, "unknown instance id", std::string());
            // Read before removeInstance clears the entry. Afterwards the leaving instance could
            // no longer be found by id, and its answer would be lost.
            replyTo = instances_[id].sink;
            events = removeInstance(id);
            request.setVoidResponse();
        } else if (method == "event_getEventSource") {
            const std::string name = request.getArgString(testrouter::kName);
            auto const& sources = testrouter::globalSources();
            auto it = std::find_if(sources.begin(), sources.end(),
                                   [&name](testrouter::SourceInfo const& s) { return name == s.name; });
            if (it == sources.end())
                throw TaviErrorExceptionString(E_unknown_event_source, "unknown event source", std::string());
            TaviU64JsonWriter& w = request.beginResult();
            TaviU64JsonScope object = w.beginObject();
            object.member(testrouter::kName).writeString(it->name);
            object.member(testrouter::kDescription).writeString("global event");
            object.member(testrouter::kEvSrcId).writeU64(static_cast<uint64_t>(it - sources.begin()));
            {
                TaviU64JsonScope fields = object.member(testrouter::kFields).beginArray();
                for (testrouter::FieldInfo const& field : it->fields) {
                    TaviU64JsonScope f = w.beginObject();
                    f.member(testrouter::kName).writeCString(field.name);
                    f.member(testrouter::kType).writeCString(field.type);
                    f.member(testrouter::kSize).writeU64(field.size);
                    f.endObject();
                    fields.incrementCount();
                }
                fields.endArray();
            }
            object.endObject();
            request.finishResponse();
        } else if (method == "eventStream_create") {
            // Checked before any argument is read, so the forced error wins whatever the request
            // contains.
            if (eventStreamCreateError != 0)
                throw TaviErrorExceptionString(eventStreamCreateError, "event stream refused", std::string());
            const uint64_t evSrcId = request.getArgU64(testrouter::kEvSrcId);
            const uint64_t ecInstId = request.getArgU64(testrouter::kEcInstId);
            const std::string ecFunc = request.getArgString(testrouter::kEcFunc);
            auto const& sources = testrouter::globalSources();
            if (evSrcId >= sources.size())
                throw TaviErrorExceptionString(E_unknown_event_source_id, "unknown event source id", std::string());
            const uint64_t esId = nextEsId_++;
            // The id is turned into the source name here because eventMessages matches streams by
            // name. The esId counter only grows, so a destroyed stream's id is not given out
            // again.
            streams_.push_back(Stream{esId, sources[evSrcId].name, ecInstId, ecFunc});
            request.beginResult().writeU64(esId);
            request.finishResponse();
        } else if (method == "eventStream_destroy") {
            const uint64_t esId = request.getArgU64(testrouter::kEsId);
            auto it =
                std::find_if(streams_.begin(), streams_.end(), [esId](Stream const& s) { return s.esId == esId; });
            if (it == streams_.end())
                throw TaviErrorExceptionString(E_unknown_event_stream_id, "unknown event stream id", std::string());
            streams_.erase(it);
            request.setVoidResponse();
        } else {
            throw TaviErrorExceptionString(E_function_not_supported_by_instance, "function not supported by the router",
                                           std::string());
        }
    } catch (TaviErrorException const& e) {
        // Refusals thrown above become error responses here. Since they are thrown before the
        // tables change, a refused request leaves no trace in them.
        request.setErrorResponse(e.getErrorCode(), e.getMessage(), e.getData());
    }
    // The answer goes first, so a new instance learns its id before others hear that it was added.
    answer(request, replyTo);
    for (auto const& event : events)
        taviHandleMessage(event.data());
}

void TaviTestRouter::answer(TaviIncomingRequest& request, TaviInterface* sink)
{
    // A notification has taken full effect by now; it just gets no reply.
    if (request.isNotification())
        return;
    uint64_t const* response = request.getResponse().data();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Answers of instance 0 don't pass through taviHandleMessage, so they are logged here and
        // the filter doesn't see them.
        log_.push_back(testrouter::messageCopy(response));
    }
    if (sink != nullptr)
        sink->taviHandleMessage(response);
    else
        route(response);
}

// The caller holds the lock, has checked that the id is in use, and sends the returned events
// after unlocking.
std::vector<std::vector<uint64_t>> TaviTestRouter::removeInstance(uint64_t instId)
{
    Entry& entry = instances_[instId];
    // Copied because resetting the entry clears the name, which the event still needs.
    const std::string name = entry.name;
    names_.erase(name);
    entry = Entry();
    // Id 1 stays reserved for the engine; on the free list it would go to the next ordinary
    // instance.
    if (instId > 1)
        freeInstances_.push_back(instId);
    return eventMessages(testrouter::kRegistryChanged,
                         {{"EVENT", TaviValue::makeString("removed")},
                          {"INST_ID", TaviValue::makeU64(instId)},
                          {"INST_NAME", TaviValue::makeString(name)}},
                         0, false, instId);
}

// Builds one message per matching stream but sends none. It walks streams_, so the caller must
// hold the lock.
std::vector<std::vector<uint64_t>> TaviTestRouter::eventMessages(std::string const& source, TaviValueMap const& fields,
                                                                 uint64_t time, bool asRequest, uint64_t skipInstId)
{
    std::vector<std::vector<uint64_t>> messages;
    for (Stream const& stream : streams_) {
        if (stream.source != source || stream.ecInstId == skipInstId)
            continue;
        TaviU64JsonWriter w;
        TaviU64JsonRequestWriter request;
        request.beginRequestStr(w, stream.ecFunc, stream.ecInstId);
        request.params().member(testrouter::kEsId).writeU64(stream.esId);
        request.params().addValueMapMember(testrouter::kFields, fields);
        request.params().member(testrouter::kTime).writeU64(time);
        request.params().member(testrouter::kSInstId).writeU64(0);
        request.setNotification(!asRequest);
        request.finish();
        // Word 1 is the request id. A small number leaves its upper half 0, which brings the
        // answers back to instance 0. With nextEsId_ at 4 the id is 0x1004, the same for each
        // stream of this emission.
        if (asRequest)
            w[1] = nextEsId_ + 0x1000;  // any id with caller 0
        messages.push_back(w.toVector());
    }
    return messages;
}

// Returns a copy, so `calls` can parse the messages without holding the lock while other threads
// add more.
std::vector<std::vector<uint64_t>> TaviTestRouter::log() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return log_;
}

void TaviTestRouter::clearLog()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    log_.clear();
}

std::vector<std::vector<uint64_t>> TaviTestRouter::calls(std::string const& method) const
{
    std::vector<std::vector<uint64_t>> found;
    for (auto const& words : log()) {
        if (testrouter::methodOf(words) == method)
            found.push_back(words);
    }
    return found;
}

std::vector<std::string> TaviTestRouter::paramsOfCalls(std::string const& method, std::optional<uint64_t> dest) const
{
    std::vector<std::string> texts;
    for (auto const& words : calls(method)) {
        if (dest && words[2] != *dest)
            continue;
        TaviIncomingRequest request(words.data(), words.size());
        // The params object starts two words before its first member. Stepping back makes the text
        // a complete JSON object rather than a bare member list.
        uint64_t const* params = request.getParams().first() - 2;
        texts.push_back(jsonText(params, static_cast<size_t>(request.getParams().objectEnd() - params)));
    }
    return texts;
}

std::vector<uint64_t> TaviTestRouter::call(std::vector<uint64_t> const& request)
{
    const uint64_t id = request.size() > 1 ? request[1] : 0;
    // Delivery is synchronous, so an answer given during the call is already in responses_ when
    // this returns. One sent later from another thread is missed, and the result is empty.
    taviHandleMessage(request.data());
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Searched from the newest, so a reused request id finds its latest response.
    for (auto it = responses_.rbegin(); it != responses_.rend(); ++it) {
        if ((*it)[1] == id) {
            std::vector<uint64_t> response = *it;
            // A reverse iterator's base() lies one past its element, hence the step: for the last
            // of five, it.base() is position 5 and next(it).base() is 4. Erasing means a response
            // is returned once.
            responses_.erase(std::next(it).base());
            return response;
        }
    }
    return {};
}

TaviTestReply TaviTestRouter::callJson(std::string const& request)
{
    return parseReply(call(jsonWords(request)));
}

// Bypasses the filter, the log and the unknown-id error; a message for an unregistered id simply
// vanishes.
void TaviTestRouter::deliver(uint64_t instId, uint64_t const* message)
{
    TaviInterface* sink = sinkOf(instId);
    if (sink != nullptr)
        sink->taviHandleMessage(message);
}

uint64_t TaviTestRouter::findInstance(std::string const& name) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = names_.find(name);
    return it == names_.end() ? testrouter::kNone : it->second;
}

bool TaviTestRouter::isRegistered(uint64_t instId) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A freed slot stays in the vector with its channelId reset, so the range check alone is not
    // enough.
    return instId < instances_.size() && instances_[instId].channelId != testrouter::kNone;
}

std::string TaviTestRouter::getInstanceName(uint64_t instId) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Removed instances and the unclaimed engine slot give an empty name, as do ids out of range.
    return instId < instances_.size() ? instances_[instId].name : std::string();
}

std::vector<TaviTestRouter::Stream> TaviTestRouter::streams() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return streams_;
}

void TaviTestRouter::emitEvent(std::string const& source, TaviValueMap const& fields, uint64_t time, bool asRequest)
{
    std::vector<std::vector<uint64_t>> events;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // A source without streams, or an unknown name, yields an empty list and nothing is sent.
        // No instance is skipped, unlike on removal.
        events = eventMessages(source, fields, time, asRequest, testrouter::kNone);
    }
    for (auto const& event : events)
        taviHandleMessage(event.data());
}

}  // namespace q0lyn
}  // namespace tavi
