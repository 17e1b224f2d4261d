#ifndef FRAMEWORK_ZG_SUPPORT_OSSYNC_H
#define FRAMEWORK_ZG_SUPPORT_OSSYNC_H

#include <cstdint>

// Process-local synchronisation and thread names. Every function may be called
// from any thread.

/// A recursive mutex: the owning thread may lock it again. Made and freed only
/// through os_mutex_create and os_mutex_destroy; copying the handle shares it.
typedef struct os_mutex_object* os_mutex_t;

/// An event: manual-reset events stay signalled until reset, auto-reset events
/// release one waiter and reset themselves. Closed with os_close_handle.
typedef struct os_event_object* os_event_t;

/// A condition variable allocated by the C allocator; freed with os_free_block.
typedef struct os_cond_object* os_cond_t;

/// The system's identifier of a thread, as std::thread::native_handle gives it.
typedef unsigned long os_thread_t;

void os_mutex_create(os_mutex_t* mutex);
void os_mutex_destroy(os_mutex_t mutex);
void os_mutex_lock(os_mutex_t mutex);
void os_mutex_unlock(os_mutex_t mutex);

/// Holds a mutex for the life of the object. The context text names the holder
/// for a reader of the code; it does not change the locking.
class os_lock_guard
{
public:
    os_lock_guard(os_mutex_t mutex, char const* context);
    ~os_lock_guard();
    os_lock_guard(os_lock_guard const&) = delete;
    os_lock_guard& operator=(os_lock_guard const&) = delete;

private:
    os_mutex_t mutex_;
};

void os_event_create(os_event_t* event, bool manualReset, bool initiallySignalled);
/// 0 or the system error code.
int os_event_set(os_event_t event);
int os_event_reset(os_event_t event);
/// Waits up to the given milliseconds. True when the event was not signalled in
/// time (or the wait failed); false when it was (an auto-reset event is then
/// reset again).
bool os_event_wait(os_event_t event, unsigned milliseconds);
/// Waits without limit; true only when the wait failed.
bool os_event_wait_forever(os_event_t event);
void os_close_handle(os_event_t event);

void os_cond_create(os_cond_t* cond);
void os_free_block(void* block);
/// Sleeps on the condition without time limit, releasing the mutex while it
/// sleeps. The caller holds the mutex exactly once. 0 or the system error code.
int os_cond_wait(os_cond_t cond, os_mutex_t mutex);
void os_cond_signal(os_cond_t cond);
void os_cond_broadcast(os_cond_t cond);

/// Names the thread for debuggers (the calling thread when thread is null). Only
/// the first 15 characters of the name are kept.
void os_set_thread_name(os_thread_t const* thread, char const* name);

namespace ossync {
/// The calling thread's id once asked, 0 before (no thread has id 0). Each
/// library keeps its own copy, and its fetchThreadId clears that copy in a
/// forked child, whose thread has an id of its own. Of the default model: a
/// library with any initial-exec variable takes all its thread-local storage
/// from the small static block that the libraries a host loads with dlopen
/// share, which Kelvane and Zentra together exceed.
inline thread_local std::uint32_t cachedThreadId = 0;
/// Asks the system for the calling thread's id and keeps it in cachedThreadId.
std::uint32_t fetchThreadId();
}  // namespace ossync

/// The calling thread's system-wide id. After the thread's first call this is
/// one thread-local load: callers ask on every debugger request to tell the
/// simulation thread from the others.
inline std::uint32_t os_current_thread_id()
{
    std::uint32_t const id = ossync::cachedThreadId;
    return id != 0 ? id : ossync::fetchThreadId();
}

/// A monotonic counter for measuring intervals: nanoseconds, so its frequency
/// is 1,000,000,000 per second.
std::uint64_t os_performance_counter();
std::uint64_t os_performance_frequency();
/// Milliseconds of the same monotonic clock.
std::uint64_t os_tick_count_ms();

#endif
