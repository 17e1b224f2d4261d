#ifndef TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_TAVITESTROUTER_H
#define TESTS_FRAMEWORK_TAVI_INSTANCE_SUPPORT_TAVITESTROUTER_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviInterface.h"

#include "support/TaviTestMessages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviIncomingRequest;

/// A small in-process stand-in for the global instance, for tests: the
/// connection of every instance a test builds, and instance 0.
///
/// Contract:
/// - Channels: registerChannel hands out ids 0, 1, 2... (freed ids are
///   reused last-in first-out); unregisterChannel unregisters every instance
///   bound to the channel (with a "removed" event), then frees the id.
/// - Routing: taviHandleMessage routes every message by its destination id
///   (word 2) and delivers it at once, on the calling thread, to the sink of
///   that instance's channel. A request to an id that is not registered is
///   answered with E_unknown_instance_id; a notification or response to it is
///   dropped. Messages addressed to 0 are handled by the router itself.
/// - Instance 0 answers: instanceRegistry_registerInstance (instName,
///   channelId, uniquify; ids from 2, "framework.SimulationEngine" always 1,
///   freed ids reused last-in first-out, unique names as name_1, name_2...;
///   the answer goes straight to the registering channel, since the caller
///   has no id yet), instanceRegistry_unregisterInstance (aInstId; answered
///   through the leaving instance's channel), event_getEventSource and
///   eventStream_create / eventStream_destroy for the global events
///   TAVI_INSTANCE_REGISTRY_CHANGED, TAVI_SHUTDOWN_ENTER, TAVI_SHUTDOWN_LEAVE
///   and TAVI_LOG_MESSAGE (esIds from 1). `instance0Handler` may answer
///   further functions; any other function of instance 0 gets
///   E_function_not_supported_by_instance.
/// - The test driver is caller 0: a request whose request id has 0 in its
///   upper half is answered to instance 0, and the router keeps that
///   response for `call` and `responses`.
/// - Registration and unregistration emit TAVI_INSTANCE_REGISTRY_CHANGED
///   ("added" / "removed" with INST_ID and INST_NAME) to the streams created
///   on it (not to a removed instance's own streams), as notifications.
/// - Every message passed to taviHandleMessage is recorded (see `log`).
/// - processAsyncMessages answers `processAsyncResult` (by default
///   E_current_thread_does_not_have_a_message_queue, as the default proxy).
/// Any thread may use it; its tables are locked, delivery runs unlocked.
class TaviTestRouter : public TaviInterface, public TaviConnectionInterface
{
public:
    TaviTestRouter();
    ~TaviTestRouter() override;

    uint64_t registerChannel(TaviInterface* sink) override;
    void unregisterChannel(uint64_t channelId) override;
    int processAsyncMessages(bool waitForMessage) override;
    TaviInterface* getTaviInterface() override { return this; }
    void taviHandleMessage(uint64_t const* message) override;

    /// Called with every message before it is recorded and routed; returning
    /// false drops it (to hold back or lose a message).
    std::function<bool(uint64_t const* message)> filter;
    int processAsyncResult = E_current_thread_does_not_have_a_message_queue;
    /// When set, eventStream_create is answered with this error code.
    int32_t eventStreamCreateError = 0;
    /// Asked first for every request to instance 0; returns true when it
    /// built the response in the request (to answer functions the router
    /// does not know). Runs with the router's tables locked.
    std::function<bool(TaviIncomingRequest& request)> instance0Handler;

    /// Copies of the messages passed to taviHandleMessage, in order.
    std::vector<std::vector<uint64_t>> log() const;
    void clearLog();
    /// The messages of `log` that call `method` (requests and notifications).
    std::vector<std::vector<uint64_t>> calls(std::string const& method) const;
    /// The params of the `calls` of `method`, as JSON text: of those that
    /// went to instance `dest` when it is given.
    std::vector<std::string> paramsOfCalls(std::string const& method, std::optional<uint64_t> dest = {}) const;

    /// Sends `request` as the test driver (its request id should have 0 in
    /// the upper half) and returns the response addressed to 0 with the same
    /// request id, or nothing when none came back.
    std::vector<uint64_t> call(std::vector<uint64_t> const& request);
    /// `call` with the request given as JSON-RPC text (its "id" the request
    /// id, params.instId the destination), the answer taken apart.
    TaviTestReply callJson(std::string const& request);
    /// Delivers `message` to the channel of instance `instId` directly.
    void deliver(uint64_t instId, uint64_t const* message);

    /// The id of the registered instance `name`; all ones when none.
    uint64_t findInstance(std::string const& name) const;
    bool isRegistered(uint64_t instId) const;
    std::string getInstanceName(uint64_t instId) const;

    /// A stream created on one of the global events.
    struct Stream
    {
        uint64_t esId;
        std::string source;
        uint64_t ecInstId;
        std::string ecFunc;
    };
    std::vector<Stream> streams() const;
    /// Sends one event of the global event `source` to every stream on it,
    /// with the fields given; as requests (answers to 0 are kept) when
    /// `asRequest`, else as notifications.
    void emitEvent(std::string const& source, TaviValueMap const& fields, uint64_t time = 0, bool asRequest = false);

private:
    struct Entry
    {
        std::string name;
        uint64_t channelId = ~0ull;
        TaviInterface* sink = nullptr;
    };

    void handleRequest(uint64_t const* message);
    void answer(TaviIncomingRequest& request, TaviInterface* sink);
    /// Unregisters `instId` under the lock; returns the events to send.
    std::vector<std::vector<uint64_t>> removeInstance(uint64_t instId);
    std::vector<std::vector<uint64_t>> eventMessages(std::string const& source, TaviValueMap const& fields,
                                                     uint64_t time, bool asRequest, uint64_t skipInstId);
    TaviInterface* sinkOf(uint64_t instId);
    void route(uint64_t const* message);

    mutable std::recursive_mutex mutex_;
    std::vector<TaviInterface*> channels_;
    std::vector<uint64_t> freeChannels_;
    std::vector<Entry> instances_;
    std::vector<uint64_t> freeInstances_;
    std::map<std::string, uint64_t> names_;
    std::vector<Stream> streams_;
    uint64_t nextEsId_ = 1;
    std::vector<std::vector<uint64_t>> log_;
    std::vector<std::vector<uint64_t>> responses_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
