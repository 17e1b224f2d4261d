#ifndef TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_GLOBALTESTSUPPORT_H
#define TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_GLOBALTESTSUPPORT_H

#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"

#include "support/TaviTestMessages.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// Registration flags of the instances the tests make: unique names, errors thrown.
constexpr unsigned kRegisterUnique = TaviInstance::THROW_ON_ERROR | TaviInstance::UNIQUIFY;

/// Calls `method` on `destInstId` from `caller` with the params given as a
/// JSON object text (may be empty) and returns the answer taken apart.
TaviTestReply callJson(TaviInstance& caller, uint64_t destInstId, std::string const& method,
                       std::string const& paramsJson = std::string());

/// A participant that reaches the global instance as a connection adapter
/// does: it owns a channel, records every message delivered to it and sends
/// JSON-RPC text ("id" the request id, params.instId the destination) from
/// inside a request-origin scope when given one (a copy naming its channel).
class RawPeer : public TaviInterface
{
public:
    RawPeer(TaviGlobalInstance& global, TaviRequestOrigin const* origin);
    /// Unregisters the channel unless the test did.
    ~RawPeer() override;

    void taviHandleMessage(uint64_t const* message) override;
    /// It only keeps what it is sent, as a connection passes it on.
    bool neverWaits(uint64_t const*) const override { return true; }
    void send(std::string const& jsonRpc);
    /// Sends and returns the delivered response with the same request id.
    TaviTestReply call(std::string const& jsonRpc);
    std::vector<std::vector<uint64_t>> received();
    uint64_t channelId() const { return channelId_; }
    void forgetChannel() { channelId_ = ~0ull; }
    /// Later messages go out as if delivered on another thread (null: none).
    void setOrigin(TaviRequestOrigin const* origin);

private:
    TaviRequestOrigin const* origin() const { return hasOrigin_ ? &origin_ : nullptr; }

    TaviGlobalInstance& global_;
    bool hasOrigin_ = false;
    TaviRequestOrigin origin_;
    uint64_t channelId_;
    std::mutex mutex_;
    std::vector<std::vector<uint64_t>> received_;
};

/// An instance that records the TAVI_INSTANCE_REGISTRY_CHANGED events it
/// gets as "added 2 client.dbg" / "removed 2 client.dbg".
class RegistryObserver
{
    std::mutex mutex_;
    std::vector<std::string> events_;

public:
    RegistryObserver(TaviGlobalInstance& global, std::string const& name);
    std::vector<std::string> events();
    void clear();
    /// Declared last: goes first, while the record still exists.
    TaviInstance instance;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
