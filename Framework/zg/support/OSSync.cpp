#include "Framework/zg/support/OSSync.h"

#include "Framework/zg/support/OSProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sys/syscall.h>
#include <type_traits>
#include <unistd.h>

static_assert(std::is_same<os_thread_t, pthread_t>::value, "os_thread_t must be the system's thread identifier");

struct os_mutex_object
{
    pthread_mutex_t mutex;
};

struct os_cond_object
{
    pthread_cond_t cond;
};

struct os_event_object
{
    pthread_mutex_t mutex;
    pthread_cond_t cond;  // on the monotonic clock, so time-outs ignore clock changes
    bool manualReset;
    bool signalled;
};

namespace {

void check(int status, char const* call)
{
    if (status != 0) {
        errno = status;
        os_fatal_call_failed(call, true);
    }
}

void initMonotonicCond(pthread_cond_t* cond)
{
    pthread_condattr_t attr;
    check(pthread_condattr_init(&attr), "pthread_condattr_init");
    check(pthread_condattr_setclock(&attr, CLOCK_MONOTONIC), "pthread_condattr_setclock");
    check(pthread_cond_init(cond, &attr), "pthread_cond_init");
    pthread_condattr_destroy(&attr);
}

}  // namespace

void os_mutex_create(os_mutex_t* mutex)
{
    auto* object = new os_mutex_object;
    pthread_mutexattr_t attr;
    check(pthread_mutexattr_init(&attr), "pthread_mutexattr_init");
    check(pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE), "pthread_mutexattr_settype");
    check(pthread_mutex_init(&object->mutex, &attr), "pthread_mutex_init");
    pthread_mutexattr_destroy(&attr);
    *mutex = object;
}

void os_mutex_destroy(os_mutex_t mutex)
{
    if (mutex == nullptr)
        return;
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

void os_mutex_lock(os_mutex_t mutex)
{
    check(pthread_mutex_lock(&mutex->mutex), "pthread_mutex_lock");
}

void os_mutex_unlock(os_mutex_t mutex)
{
    check(pthread_mutex_unlock(&mutex->mutex), "pthread_mutex_unlock");
}

os_lock_guard::os_lock_guard(os_mutex_t mutex, char const*) : mutex_(mutex)
{
    os_mutex_lock(mutex_);
}

os_lock_guard::~os_lock_guard()
{
    os_mutex_unlock(mutex_);
}

void os_event_create(os_event_t* event, bool manualReset, bool initiallySignalled)
{
    auto* object = new os_event_object;
    check(pthread_mutex_init(&object->mutex, nullptr), "pthread_mutex_init");
    initMonotonicCond(&object->cond);
    object->manualReset = manualReset;
    object->signalled = initiallySignalled;
    *event = object;
}

int os_event_set(os_event_t event)
{
    int status = pthread_mutex_lock(&event->mutex);
    if (status != 0)
        return status;
    event->signalled = true;
    // A manual-reset event releases every waiter; an auto-reset event only one,
    // which takes the signal with it.
    status = event->manualReset ? pthread_cond_broadcast(&event->cond) : pthread_cond_signal(&event->cond);
    pthread_mutex_unlock(&event->mutex);
    return status;
}

int os_event_reset(os_event_t event)
{
    int status = pthread_mutex_lock(&event->mutex);
    if (status != 0)
        return status;
    event->signalled = false;
    pthread_mutex_unlock(&event->mutex);
    return 0;
}

namespace {

// Waits until the event is signalled or the deadline (null: none) passes.
// True when the event was not taken.
bool waitEvent(os_event_t event, timespec const* deadline)
{
    if (pthread_mutex_lock(&event->mutex) != 0)
        return true;
    int status = 0;
    while (!event->signalled && status == 0) {
        status = deadline ? pthread_cond_timedwait(&event->cond, &event->mutex, deadline)
                          : pthread_cond_wait(&event->cond, &event->mutex);
    }
    bool const taken = event->signalled;
    if (taken && !event->manualReset)
        event->signalled = false;
    pthread_mutex_unlock(&event->mutex);
    return !taken;
}

}  // namespace

bool os_event_wait(os_event_t event, unsigned milliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return waitEvent(event, &deadline);
}

bool os_event_wait_forever(os_event_t event)
{
    return waitEvent(event, nullptr);
}

void os_close_handle(os_event_t event)
{
    if (event == nullptr)
        return;
    pthread_cond_destroy(&event->cond);
    pthread_mutex_destroy(&event->mutex);
    delete event;
}

void os_cond_create(os_cond_t* cond)
{
    auto* block = static_cast<os_cond_object*>(std::malloc(sizeof(os_cond_object)));
    if (block == nullptr) {
        errno = ENOMEM;
        os_fatal_call_failed("malloc", true);
    }
    check(pthread_cond_init(&block->cond, nullptr), "pthread_cond_init");
    *cond = block;
}

void os_free_block(void* block)
{
    std::free(block);
}

int os_cond_wait(os_cond_t cond, os_mutex_t mutex)
{
    return pthread_cond_wait(&cond->cond, &mutex->mutex);
}

void os_cond_signal(os_cond_t cond)
{
    pthread_cond_signal(&cond->cond);
}

void os_cond_broadcast(os_cond_t cond)
{
    pthread_cond_broadcast(&cond->cond);
}

void os_set_thread_name(os_thread_t const* thread, char const* name)
{
    // The kernel keeps 15 characters and rejects longer names outright.
    char shortName[16];
    std::strncpy(shortName, name ? name : "", 15);
    shortName[15] = '\0';
    pthread_setname_np(thread ? *thread : pthread_self(), shortName);
}

namespace ossync {
namespace {
void forgetThreadIdAfterFork()
{
    cachedThreadId = 0;
}
}  // namespace

std::uint32_t fetchThreadId()
{
    static int const registered = pthread_atfork(nullptr, nullptr, forgetThreadIdAfterFork);
    (void)registered;
    cachedThreadId = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    return cachedThreadId;
}

std::uint64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}
}  // namespace ossync

std::uint64_t os_performance_counter()
{
    return ossync::monotonicNanoseconds();
}

std::uint64_t os_performance_frequency()
{
    return 1000000000u;
}

std::uint64_t os_tick_count_ms()
{
    return ossync::monotonicNanoseconds() / 1000000u;
}
