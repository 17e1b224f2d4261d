/*
 * Keeps channels and named instances in memory and routes messages on the thread that sends them.
 * taviHandleMessage copies a message into the record first, then has handleInstance0 answer it if
 * it is addressed to 0, or passes it through deliverTo to the sink of the addressed instance's
 * channel. One mutex guards the tables and the record. It is released before a sink runs, since a
 * sink may send again from its handler; a per-channel count of deliveries under way protects the
 * sink instead, and unregisterChannel waits for it to reach zero.
 */
#include "support/FakeGlobalInstance.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"

namespace tavi {
namespace test {

using q0lyn::TaviErrorExceptionString;
using q0lyn::TaviIncomingRequest;
using q0lyn::TaviU64JsonKey;

namespace {

constexpr TaviU64JsonKey kAInstId("aInstId");
constexpr TaviU64JsonKey kChannelId("channelId");
constexpr TaviU64JsonKey kInstId("instId");
constexpr TaviU64JsonKey kInstName("instName");
constexpr TaviU64JsonKey kUniquify("uniquify");

// The low 48 bits of word 0 give the length in words, word 0 included: a value of 3 copies
// message[0] to message[2].
std::vector<uint64_t> copyOf(uint64_t const* message)
{
    return std::vector<uint64_t>(message, message + (message[0] & q0lyn::u64json::kLow48));
}

}  // namespace

FakeGlobalInstance::FakeGlobalInstance()
{
    // Channel 0 is never handed out, as ids start at 1. The entry makes the name count as taken,
    // so a uniquified registration of it becomes framework.GlobalInstance_1.
    instances_[0] = Instance{"framework.GlobalInstance", 0, std::make_shared<q0lyn::TaviRegistration>(0)};
}

FakeGlobalInstance::~FakeGlobalInstance() = default;

// The sink is kept as a plain pointer, so it must outlive the channel, until unregisterChannel has
// returned.
uint64_t FakeGlobalInstance::registerChannel(q0lyn::TaviInterface* sink)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t id = nextChannelId_++;
    channels_[id] = sink;
    return id;
}

// The caller must hold mutex_. Instance 0 is skipped even when channelId is 0.
void FakeGlobalInstance::removeInstancesLocked(uint64_t channelId)
{
    for (auto it = instances_.begin(); it != instances_.end();) {
        if (it->first != 0 && it->second.channelId == channelId) {
            removed_.push_back(it->second.name);
            // erase returns the next entry; advancing the erased iterator would be invalid.
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
}

// The channel stays in channels_, so an answer sent straight to it still arrives, while messages
// to its former instances no longer find a channel.
void FakeGlobalInstance::departChannel(uint64_t channelId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    removeInstancesLocked(channelId);
    changed_.notify_all();
}

// Must not be called from a sink while it handles a message of this same channel: that delivery
// stays counted until the handler returns, so the wait would never end.
void FakeGlobalInstance::unregisterChannel(uint64_t channelId)
{
    std::unique_lock<std::mutex> lock(mutex_);
    removeInstancesLocked(channelId);
    // Erased before the wait, so that deliverTo can start no new delivery and the count can only
    // fall. The wait releases the mutex, which the finishing threads need to lower it.
    channels_.erase(channelId);
    changed_.notify_all();
    changed_.wait(lock, [&] { return deliveries_[channelId] == 0; });
    deliveries_.erase(channelId);
}

// Messages are delivered inside taviHandleMessage, so there is no queue to work off.
int FakeGlobalInstance::processAsyncMessages(bool)
{
    return q0lyn::E_current_thread_does_not_have_a_message_queue;
}

// Null for instance 0, for an unknown id and for an instance of another channel. The shared
// pointer keeps the registration alive after the instance is removed.
std::shared_ptr<q0lyn::TaviRegistration const> FakeGlobalInstance::getRegistrationOnChannel(uint64_t instId,
                                                                                            uint64_t channelId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = instances_.find(instId);
    return it != instances_.end() && instId != 0 && it->second.channelId == channelId ? it->second.registration
                                                                                      : nullptr;
}

bool FakeGlobalInstance::hasInstancesOnChannel(uint64_t channelId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto const& entry : instances_) {
        if (entry.first != 0 && entry.second.channelId == channelId)
            return true;
    }
    return false;
}

uint64_t FakeGlobalInstance::addInstance(std::string const& name, q0lyn::TaviInterface* sink)
{
    // registerChannel locks mutex_ itself, so it has to finish before the lock below is taken.
    const uint64_t channelId = registerChannel(sink);
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t id = nextInstId_++;
    // The name is not checked against those in use; with duplicates, findInstance returns the
    // lowest id.
    instances_[id] = Instance{name, channelId, std::make_shared<q0lyn::TaviRegistration>(id)};
    return id;
}

uint64_t FakeGlobalInstance::findInstance(std::string const& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto const& entry : instances_) {
        if (entry.second.name == name)
            return entry.first;
    }
    // 0 is a real result, the id of framework.GlobalInstance, so none is told by all ones.
    return ~0ull;
}

std::vector<std::string> FakeGlobalInstance::removed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return removed_;
}

size_t FakeGlobalInstance::channelCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Channels that have departed but are not yet unregistered still count.
    return channels_.size();
}

std::vector<FakeGlobalInstance::Words> FakeGlobalInstance::messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<std::string> FakeGlobalInstance::origins() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return origins_;
}

// Messages recorded before the call match too. The predicate runs under mutex_ and rescans the
// record at each wake-up, so it must not call this object's locking methods.
FakeGlobalInstance::Words FakeGlobalInstance::waitForMessage(std::function<bool(Words const&)> const& match,
                                                             std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    Words found;
    changed_.wait_for(lock, timeout, [&] {
        for (Words const& words : messages_) {
            if (match(words)) {
                found = words;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool FakeGlobalInstance::waitUntil(std::function<bool()> const& condition, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested at once, after notifications of changed_ and at the time-out. State
    // that changes without such a notification may be noticed only at the end.
    return changed_.wait_for(lock, timeout, condition);
}

// Takes the lock, so callers must not hold it. All ones matches no channel, which makes a
// following deliverTo return false.
uint64_t FakeGlobalInstance::channelOfInstance(uint64_t instId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = instances_.find(instId);
    return it == instances_.end() || instId == 0 ? ~0ull : it->second.channelId;
}

bool FakeGlobalInstance::deliverTo(uint64_t channelId, uint64_t const* message)
{
    q0lyn::TaviInterface* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto channel = channels_.find(channelId);
        if (channel == channels_.end())
            return false;
        sink = channel->second;
        // Counted under the same lock as the lookup: unregisterChannel either erased the channel
        // first, and nothing is delivered, or it sees this delivery and waits.
        ++deliveries_[channelId];
    }
    try {
        sink->taviHandleMessage(message);
    } catch (...) {
        // A throwing sink must lower the count as well, or unregisterChannel would wait forever.
        std::lock_guard<std::mutex> lock(mutex_);
        --deliveries_[channelId];
        changed_.notify_all();
        throw;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --deliveries_[channelId];
    changed_.notify_all();
    return true;
}

void FakeGlobalInstance::taviHandleMessage(uint64_t const* message)
{
    const Words words = copyOf(message);
    q0lyn::TaviRequestOrigin const* origin = q0lyn::currentRequestOrigin();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both lists grow under one lock, so entry i of origins_ belongs to entry i of messages_.
        messages_.push_back(words);
        origins_.push_back(origin == nullptr ? std::string()
                                             : (origin->loopback ? "loopback " : "remote ") + origin->peerAddress);
        changed_.notify_all();
    }
    unsigned const type = q0lyn::u64json::topByte(words[0]);
    const uint64_t dest = words[2];
    if (dest == 0) {
        if (type == 0xE0 || type == 0xE1)
            handleInstance0(words);
        return;
    }
    if (deliverTo(channelOfInstance(dest), words.data()))
        return;
    if (type == 0xE0) {
        TaviIncomingRequest request(words.data(), words.size());
        request.setErrorResponse(q0lyn::E_unknown_instance_id,
                                 "unknown instance id in taviHandleMessage(), instance id not registered in instance "
                                 "registry",
                                 std::string());
        // The error answer is routed like any message and so is recorded too. It is not of type
        // 0xE0, so if its own destination is unknown it is dropped and the recursion ends.
        taviHandleMessage(request.getResponse().data());
    }
}

void FakeGlobalInstance::handleInstance0(Words const& message)
{
    TaviIncomingRequest request(message.data(), message.size());
    const std::string method(request.getMethodName());
    // Stays all ones until a channel is known; the answer is then routed by its own destination.
    uint64_t replyTo = ~0ull;
    try {
        if (method == "instanceRegistry_registerInstance") {
            std::string name = request.getArgString(kInstName);
            const uint64_t channelId = request.getArgU64(kChannelId);
            bool uniquify = false;
            request.tryGetArgBool(kUniquify, uniquify);
            uint64_t id = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto channel = channels_.find(channelId);
                if (channel == channels_.end())
                    throw TaviErrorExceptionString(q0lyn::E_index_out_of_range, "unknown channel", std::string());
                // Set before the name check, so that a refused name is also reported to the
                // registering channel, whose caller may have no id to route by.
                replyTo = channelId;
                auto taken = [this](std::string const& candidate) {
                    for (auto const& entry : instances_) {
                        if (entry.second.name == candidate)
                            return true;
                    }
                    return false;
                };
                // Check and insertion share one lock, so two threads cannot both get a name. With
                // "a" and "a_1" registered, "a" becomes "a_2".
                if (taken(name)) {
                    if (!uniquify)
                        throw TaviErrorExceptionString(q0lyn::E_instance_already_registered,
                                                       "instance name already registered", std::string());
                    std::string unique;
                    for (uint64_t n = 1;; ++n) {
                        unique = name + "_" + std::to_string(n);
                        if (!taken(unique))
                            break;
                    }
                    name = unique;
                }
                id = nextInstId_++;
                instances_[id] = Instance{name, channelId, std::make_shared<q0lyn::TaviRegistration>(id)};
                changed_.notify_all();
            }
            q0lyn::TaviU64JsonWriter& w = request.beginResult();
            q0lyn::TaviU64JsonScope object = w.beginObject();
            object.member(kInstId).writeU64(id);
            object.member(kInstName).writeString(name);
            object.endObject();
            request.finishResponse();
        } else if (method == "instanceRegistry_unregisterInstance") {
            const uint64_t id = request.getArgU64(kAInstId);
            // Looked up before the erase, after which the channel could not be found, and before
            // the lock, which channelOfInstance takes itself.
            replyTo = channelOfInstance(id);
            std::lock_guard<std::mutex> lock(mutex_);
            if (id == 0 || instances_.erase(id) == 0)
                throw TaviErrorExceptionString(q0lyn::E_unknown_instance_id, "unknown instance id", std::string());
            changed_.notify_all();
            request.setVoidResponse();
        } else {
            throw TaviErrorExceptionString(q0lyn::E_function_not_supported_by_instance,
                                           "function not supported by the fake global instance", std::string());
        }
    } catch (q0lyn::TaviErrorException const& e) {
        request.setErrorResponse(e.getErrorCode(), e.getMessage(), e.getData());
    }
    if (request.isNotification())
        return;
    // A direct delivery bypasses the record, so such an answer is missing from messages(); it is
    // recorded only when it falls back to routing.
    if (!deliverTo(replyTo, request.getResponse().data()))
        taviHandleMessage(request.getResponse().data());
}

void RecordingSink::taviHandleMessage(uint64_t const* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The words belong to the sender and may be gone after the call, hence the copy.
    messages_.push_back(copyOf(message));
    changed_.notify_all();
}

std::vector<std::vector<uint64_t>> RecordingSink::messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

bool RecordingSink::waitForCount(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts all messages since construction, not just those after the call.
    return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
}

}  // namespace test
}  // namespace tavi
