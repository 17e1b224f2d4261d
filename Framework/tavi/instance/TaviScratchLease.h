#ifndef FRAMEWORK_TAVI_INSTANCE_TAVISCRATCHLEASE_H
#define FRAMEWORK_TAVI_INSTANCE_TAVISCRATCHLEASE_H

#include "Framework/zg/support/ThreadKept.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tavi {
namespace q0lyn {

/// Lends a request handler the calling thread's buffers of type T, so that a
/// handled request allocates nothing once the buffers have grown. A handler
/// entered again on the same thread while the buffers are lent (a delegate
/// that calls another instance in-process) gets buffers of its own instead.
/// T provides reset(), which empties it and may give back storage that grew
/// beyond what is worth keeping; the lease calls it when the buffers return.
/// The lease must be destroyed on the thread that made it.
template <typename T>
class TaviScratchLease
{
public:
    TaviScratchLease()
    {
        Slot& slot = threadSlot();
        if (!slot.lent) {
            slot.lent = true;
            value_ = &slot.value;
        } else {
            value_ = &own_.emplace();
        }
    }
    TaviScratchLease(TaviScratchLease const&) = delete;
    TaviScratchLease& operator=(TaviScratchLease const&) = delete;
    ~TaviScratchLease()
    {
        if (!own_) {
            Slot& slot = threadSlot();
            slot.value.reset();
            slot.lent = false;
        }
    }

    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

private:
    struct Slot
    {
        T value;
        bool lent = false;
    };
    static Slot& threadSlot() { return zg::threadKept<Slot>(); }

    T* value_;
    std::optional<T> own_;
};

/// Empties `entries` for the next request; storage grown beyond `retained`
/// entries (one unusually large request) is given back.
template <typename T>
void clearScratchVector(std::vector<T>& entries, size_t retained)
{
    if (entries.capacity() > retained)
        std::vector<T>().swap(entries);
    entries.clear();
}

}  // namespace q0lyn
}  // namespace tavi

#endif
