#ifndef FRAMEWORK_ZG_SUPPORT_DRAININGPOINTER_H
#define FRAMEWORK_ZG_SUPPORT_DRAININGPOINTER_H

#include "Framework/zg/support/LockOrder.h"
#include "Framework/zg/support/ThreadUses.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace zg {

/// A pointer that other threads use for a while each (a Use), and that its
/// owner replaces knowing when the object it replaced is no longer in use:
/// replace() waits until every use of the old value by other threads has
/// ended, after which the owner may destroy that object. Uses of a null
/// value are not counted and never waited for.
///
/// Threads: any thread may use, several at once; one thread at a time
/// replaces. A thread that replaces from inside its own uses (a process exit
/// reached inside a call through the value) does not wait for them, which
/// could end only once it returns: it answers for them itself. A use costs
/// two atomic operations on a counter shared by all users and two on the
/// thread's own record (ThreadUses); it never blocks. Meant for values
/// replaced by null, or by values seldom used: the uses of the new value
/// hold the replacement's wait up too.
template <class T>
class DrainingPointer
{
public:
    explicit DrainingPointer(T* value = nullptr) : value_(value) {}
    DrainingPointer(DrainingPointer const&) = delete;
    DrainingPointer& operator=(DrainingPointer const&) = delete;

    /// The value for the length of the use.
    class Use
    {
    public:
        explicit Use(DrainingPointer& owner) : owner_(owner)
        {
            // The handshake with replace() is the store-buffering pattern:
            // each side writes its variable, then reads the other's, all four
            // sequentially consistent, so at least one side sees the other's
            // write. Either this use reads the new value (and uses nothing
            // old), or the replacement reads this count and waits for it.
            owner_.uses_.fetch_add(1, std::memory_order_seq_cst);
            value_ = owner_.value_.load(std::memory_order_seq_cst);
            if (value_ == nullptr) {
                owner_.uses_.fetch_sub(1, std::memory_order_release);
                return;
            }
            ThreadUses::enter(&owner_);
        }
        ~Use()
        {
            if (value_ == nullptr)
                return;
            ThreadUses::leave(&owner_);
            // Release: what the use did happens before a replacement that
            // reads the lower count returns.
            owner_.uses_.fetch_sub(1, std::memory_order_release);
        }
        Use(Use const&) = delete;
        Use& operator=(Use const&) = delete;

        T* get() const { return value_; }
        T* operator->() const { return value_; }
        explicit operator bool() const { return value_ != nullptr; }

    private:
        DrainingPointer& owner_;
        T* value_;
    };

    /// Stores `value` and, when the old value was not null, waits until no
    /// use of it by another thread is left: a zg::ThreadWait named `what`,
    /// whose check runs from the start, so that the caller holds no ordered
    /// lock whether or not it then waits. Returns the old value.
    T* replace(T* value, char const* what)
    {
        ThreadWait::check(what);
        T* const old = value_.exchange(value, std::memory_order_seq_cst);
        if (old == nullptr || old == value)
            return old;
        std::uint32_t const own = ThreadUses::count(this);
        if (uses_.load(std::memory_order_seq_cst) > own) {
            ThreadWait waiting(what);
            while (uses_.load(std::memory_order_seq_cst) > own)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return old;
    }

private:
    std::atomic<T*> value_;
    std::atomic<std::uint32_t> uses_{0};
};

}  // namespace zg

#endif
