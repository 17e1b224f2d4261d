/*
 * Lets tests drive the global instance with JSON text and watch what comes back. callJson sends
 * through an existing instance, while RawPeer registers a channel of its own and passes whole
 * messages to the global instance under an optional request origin. RegistryObserver turns
 * registry callbacks into text lines. RawPeer and RegistryObserver guard their records with a
 * mutex, as deliveries may come from other threads.
 */
#include "support/GlobalTestSupport.h"

#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"

namespace tavi {
namespace q0lyn {

TaviTestReply callJson(TaviInstance& caller, uint64_t destInstId, std::string const& method,
                       std::string const& paramsJson)
{
    TaviOutgoingRequest request;
    request.beginRequest(method.c_str(), destInstId);
    // Empty text sends no parameters; otherwise the text must be a JSON object, whose members are
    // copied one by one into the request's params.
    if (!paramsJson.empty()) {
        const std::vector<uint64_t> words = jsonWords(paramsJson);
        TaviU64JsonReader reader(words.data(), words.size());
        TaviU64JsonObjectReader object = reader.readObject();
        std::string_view name;
        while (reader.cur() < object.objectEnd()) {
            reader.readStringView(name, true);
            request.params().member(TaviU64JsonKey(std::string(name))).writeRawValue(reader.cur());
            // writeRawValue is given only the position, so the reader has to step over the value
            // to reach the next name.
            reader.skipValue();
        }
    }
    caller.sendRequest(request, false);
    return parseReply(request.getResponseWords());
}

RawPeer::RawPeer(TaviGlobalInstance& global, TaviRequestOrigin const* origin)
    : global_(global), channelId_(global.registerChannel(this))
{
    setOrigin(origin);
}

void RawPeer::setOrigin(TaviRequestOrigin const* origin)
{
    hasOrigin_ = origin != nullptr;
    if (origin != nullptr) {
        origin_ = *origin;
        // The copy gets this peer's own channel id, whatever the given origin held.
        origin_.channelId = channelId_;
    }
}

RawPeer::~RawPeer()
{
    if (channelId_ != ~0ull)
        global_.unregisterChannel(channelId_);
}

void RawPeer::taviHandleMessage(uint64_t const* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.emplace_back(message, message + (message[0] & u64json::kLow48));
}

void RawPeer::send(std::string const& jsonRpc)
{
    const std::vector<uint64_t> words = jsonWords(jsonRpc);
    TaviRequestOriginScope scope(origin());
    global_.taviHandleMessage(words.data());
}

TaviTestReply RawPeer::call(std::string const& jsonRpc)
{
    // Works only for answers delivered before taviHandleMessage returns, since there is no wait;
    // without one the result is a default TaviTestReply.
    const std::vector<uint64_t> words = jsonWords(jsonRpc);
    {
        // The inner block ends the origin scope after the send. mutex_ is not held yet, because an
        // answer arriving on this thread locks it in taviHandleMessage.
        TaviRequestOriginScope scope(origin());
        global_.taviHandleMessage(words.data());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Searched from the newest, so a reused call id finds the latest answer. Word 1 of the answer
    // must equal that of the request.
    for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
        if (it->size() > 1 && u64json::topByte((*it)[0]) == 0xE2 && (*it)[1] == words[1])
            return parseReply(*it);
    }
    return TaviTestReply();
}

std::vector<std::vector<uint64_t>> RawPeer::received()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

RegistryObserver::RegistryObserver(TaviGlobalInstance& global, std::string const& name)
    : instance(&global, name, TaviInstance::THROW_ON_ERROR)
{
    instance.addInstanceRegistryChangedCallback([this](uint64_t, TaviValueMap const& fields, uint64_t, uint64_t, bool,
                                                       std::string&) {
        // A line is the event, the decimal id and the name, parted by spaces; at() throws if a
        // field is absent.
        std::string line = fields.at("EVENT").toString() + " " + std::to_string(fields.at("INST_ID").convertToU64(0)) +
                           " " + fields.at("INST_NAME").toString();
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(line);
        return E_ok;
    });
}

std::vector<std::string> RegistryObserver::events()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

void RegistryObserver::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

}  // namespace q0lyn
}  // namespace tavi
