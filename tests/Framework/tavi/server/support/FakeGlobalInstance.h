#ifndef TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_FAKEGLOBALINSTANCE_H
#define TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_FAKEGLOBALINSTANCE_H

#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/instance/TaviRegistration.h"
#include "Framework/tavi/server/TaviChannelMembership.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavi {
namespace test {

/// A small stand-in for the global instance, for the transport's tests: the
/// connection interface and channel registry that connection adapters
/// attach to, and instance 0.
///
/// - Channels get ids 1, 2, 3... and are never reused; unregistering a
///   channel (or its departure) unregisters its instances, records their names (removed()) and
///   returns only when no other thread still delivers to the channel, so that
///   its owner may destroy the sink right after.
/// - Routing: every message is recorded, then delivered at once on the
///   calling thread to the channel of its destination (word 2). A request to
///   an id that is not registered is answered with E_unknown_instance_id;
///   anything else to it is dropped. Nothing is delivered under the lock.
/// - Instance 0 answers instanceRegistry_registerInstance (instName,
///   channelId, uniquify: ids from 2, names made unique as name_1, name_2;
///   the answer {instId, instName} goes straight to the registering channel)
///   and instanceRegistry_unregisterInstance (aInstId); any other function
///   gets E_function_not_supported_by_instance. Responses addressed to 0 are
///   kept in the record only.
/// Any thread may use it.
class FakeGlobalInstance : public q0lyn::TaviInterface,
                           public q0lyn::TaviConnectionInterface,
                           public impl::TaviChannelMembership
{
public:
    using Words = std::vector<uint64_t>;

    FakeGlobalInstance();
    ~FakeGlobalInstance() override;

    uint64_t registerChannel(q0lyn::TaviInterface* sink) override;
    void unregisterChannel(uint64_t channelId) override;
    int processAsyncMessages(bool waitForMessage) override;
    q0lyn::TaviInterface* getTaviInterface() override { return this; }
    void taviHandleMessage(uint64_t const* message) override;
    std::shared_ptr<q0lyn::TaviRegistration const> getRegistrationOnChannel(uint64_t instId,
                                                                            uint64_t channelId) override;
    bool hasInstancesOnChannel(uint64_t channelId) override;
    /// Everything: instance 0 here answers from its own tables.
    bool isAnsweredAtOnce(uint64_t, std::string_view) override { return true; }
    /// Unregisters the channel's instances (recorded in removed()); the
    /// channel stays until unregisterChannel.
    void departChannel(uint64_t channelId) override;

    /// Registers `name` on a new channel to `sink` (not owned); returns its id.
    uint64_t addInstance(std::string const& name, q0lyn::TaviInterface* sink);
    /// The id of the registered instance `name`, all ones when none.
    uint64_t findInstance(std::string const& name) const;
    /// Names of the instances unregistered with their channel, in order.
    std::vector<std::string> removed() const;
    size_t channelCount() const;

    /// Copies of every message passed to taviHandleMessage, in order.
    std::vector<Words> messages() const;
    /// Where each of them came from, in the same order, as the request-origin
    /// scope of the delivering thread said: "" for the process's own work,
    /// else "loopback " or "remote " and the peer's address.
    std::vector<std::string> origins() const;
    /// Waits up to `timeout` until a recorded message satisfies `match` and
    /// returns the first such; empty when none came.
    Words waitForMessage(std::function<bool(Words const&)> const& match,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    /// Waits until `condition` (evaluated under the lock) holds; false on time-out.
    bool waitUntil(std::function<bool()> const& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    struct Instance
    {
        std::string name;
        uint64_t channelId;
        std::shared_ptr<q0lyn::TaviRegistration const> registration;
    };

    void handleInstance0(Words const& message);
    void removeInstancesLocked(uint64_t channelId);
    /// The channel of instance instId, all ones when none.
    uint64_t channelOfInstance(uint64_t instId);
    /// Delivers to the channel unless it is gone; false then.
    bool deliverTo(uint64_t channelId, uint64_t const* message);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<uint64_t, q0lyn::TaviInterface*> channels_;
    std::map<uint64_t, int> deliveries_;  // per channel: deliveries under way
    uint64_t nextChannelId_ = 1;
    std::map<uint64_t, Instance> instances_;
    uint64_t nextInstId_ = 2;
    std::vector<std::string> removed_;
    std::vector<Words> messages_;
    std::vector<std::string> origins_;
};

/// A message sink that records what it receives. Any thread.
class RecordingSink : public q0lyn::TaviInterface
{
public:
    void taviHandleMessage(uint64_t const* message) override;
    std::vector<std::vector<uint64_t>> messages() const;
    /// Waits up to `timeout` until at least `count` messages arrived.
    bool waitForCount(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::vector<uint64_t>> messages_;
};

}  // namespace test
}  // namespace tavi

#endif
