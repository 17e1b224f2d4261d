#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIREGISTRATION_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIREGISTRATION_H

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavi {
namespace q0lyn {

/// One registration of an instance id: from the moment the registry gives
/// the id to a name until that instance is unregistered. An id given out
/// again starts a new registration. Event streams and buffers keep the
/// registration of the instance their callbacks go to, so that they never
/// call a later holder of the same id.
///
/// The registry ends a registration, under its own lock, before the id can
/// be given out again; any thread may ask whether it is current.
class TaviRegistration
{
public:
    explicit TaviRegistration(uint64_t instId) : instId_(instId) {}
    TaviRegistration(TaviRegistration const&) = delete;
    TaviRegistration& operator=(TaviRegistration const&) = delete;

    uint64_t getInstId() const { return instId_; }
    bool isCurrent() const { return current_.load(std::memory_order_acquire); }
    /// The registry's: the instance left.
    void end() { current_.store(false, std::memory_order_release); }

private:
    uint64_t instId_;
    std::atomic<bool> current_{true};
};

/// What instances ask of the instance registry about other instances: event
/// sources about those their callbacks go to, callers about those they may
/// wait for. The registry (the global instance) implements it beside its
/// TaviConnectionInterface; any thread may call it.
class TaviRegistrationSource
{
public:
    /// The current registration of instId; null when it is not registered.
    virtual std::shared_ptr<TaviRegistration const> getRegistration(uint64_t instId) = 0;
    /// Whether instId is registered, by code of this process (not by a peer
    /// through a connection, TaviRequestOrigin).
    virtual bool isInProcess(uint64_t instId) const = 0;

protected:
    virtual ~TaviRegistrationSource() = default;
};

/// Names, while the scope lives, the registration that the first message
/// the calling thread hands to the router is meant for. The router takes it
/// (takeIntendedRegistration) and, when the message's destination is that
/// registration's id and the id no longer holds that registration, does not
/// deliver it: it never reaches a later holder of the id, however late the
/// sender checked. Scopes nest; each restores the previous one. A null
/// registration names none. Allocates nothing.
class TaviIntendedRegistrationScope
{
public:
    explicit TaviIntendedRegistrationScope(TaviRegistration const* registration);
    ~TaviIntendedRegistrationScope();
    TaviIntendedRegistrationScope(TaviIntendedRegistrationScope const&) = delete;
    TaviIntendedRegistrationScope& operator=(TaviIntendedRegistrationScope const&) = delete;

private:
    TaviRegistration const* previous_;
};

/// The registration named by the innermost scope of the calling thread, if
/// no message took it yet; it is taken (later calls answer null).
TaviRegistration const* takeIntendedRegistration();

}  // namespace q0lyn
}  // namespace tavi

#endif
