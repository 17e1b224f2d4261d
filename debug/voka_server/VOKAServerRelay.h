#ifndef DEBUG_VOKA_SERVER_VOKASERVERRELAY_H
#define DEBUG_VOKA_SERVER_VOKASERVERRELAY_H

#include "Framework/zg/interfaces/VOKASimulation.h"
#include "debug/voka_server/VOKAProfiling.h"
#include "debug/voka_server/VOKAServer.h"

#include <mutex>

namespace vexal {

/// What the broker, a factory or a profiling target holds in place of the
/// server: forwards to the server while it lives, does nothing afterwards.
/// Relays live until the process ends (see relays()).
class VOKAServerRelay : public VOKAErrorCallback, public VOKASimulationCallback, public VOKAProfilingCallbacks
{
public:
    explicit VOKAServerRelay(VOKAServer* server) : server_(server) {}

    /// Waits for a notification passing through, then lets none through.
    void detach()
    {
        std::lock_guard<std::mutex> guard(lock_);
        server_ = nullptr;
    }

    Plexon* ObtainInterface(char const* /*name*/, uint32_t /*minRevision*/, uint32_t* /*actualRevision*/) override
    {
        return nullptr;
    }
    void Error(uint32_t severity, uint32_t errorCode, uint32_t erroneousParameterId, char const* message) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (server_ != nullptr)
            server_->Error(severity, errorCode, erroneousParameterId, message);
    }
    void simMessage(char const* text) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (server_ != nullptr)
            server_->simMessage(text);
    }
    void simShutdown() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (server_ != nullptr)
            server_->simShutdown();
    }
    void simKilled() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (server_ != nullptr)
            server_->simKilled();
    }
    void profileResourceAccess(char const* name, uint32_t value) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (server_ != nullptr)
            server_->profileResourceAccess(name, value);
    }
    void profileRegisterHazard(VOKAProfileHazardEntry_t const& entry) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (server_ != nullptr)
            server_->profileRegisterHazard(entry);
    }

private:
    std::mutex lock_;
    VOKAServer* server_;
};

}  // namespace vexal

#endif
