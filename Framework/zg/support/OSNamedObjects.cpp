#include "Framework/zg/support/OSNamedObjects.h"

#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/OSProcess.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
#define ZG_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZG_THREAD_SANITIZER 1
#endif
#endif

#ifdef ZG_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#include <sys/auxv.h>
#endif

// Layout of the shared object behind a named mutex. The ready word is written
// last by whoever initialises the mutex, under an exclusive file lock, so a
// process that dies half-way leaves an object that the next one initialises.
struct os_named_mutex_shared
{
    std::uint64_t ready;
    pthread_mutex_t mutex;
};

namespace {

using SharedMutex = os_named_mutex_shared;
constexpr std::uint64_t kSharedMutexReady = 0x4C4B5F5245414459ULL;

// Opens or creates the object with owner-only permissions and makes sure that it
// belongs to this user. Objects of another user could be read or changed by that
// user, so they are never used.
int openUserObject(std::string const& systemName)
{
    int const fd = shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        os_fatal_call_failed("shm_open", true);
    struct stat status;
    if (fstat(fd, &status) != 0)
        os_fatal_call_failed("fstat", true);
    if (status.st_uid != geteuid()) {
        std::fprintf(stderr, zg::msg::kSharedObjectForeignOwner, systemName.c_str(),
                     static_cast<unsigned>(status.st_uid));
        std::fflush(nullptr);
        _exit(1);
    }
    return fd;
}

// ThreadSanitizer knows a mutex by its address, but each lock maps the shared
// mutex afresh, and each framework copy in the process has mappings of its own:
// it would see a new mutex every time and report races on what the mutex
// guards. It is told instead about a stand-in address per name, blind to the
// real mutex calls in between. Every copy must pick the same stand-in without
// any state the copies share, so it is one of the 16 bytes that the kernel
// places on every process's initial stack (AT_RANDOM), chosen by a hash of the
// name; names that share a byte share a stand-in, which is harmless while no
// thread holds two named mutexes at once. Outside such builds these do nothing.
#ifdef ZG_THREAD_SANITIZER
void* sanitizerKey(std::string const& systemName)
{
    std::uint32_t hash = 2166136261U;  // 32-bit FNV-1a
    for (unsigned char c : systemName) {
        hash ^= c;
        hash *= 16777619U;
    }
    return reinterpret_cast<char*>(getauxval(AT_RANDOM)) + hash % 16U;
}
void beforeLock(void* key)
{
    __tsan_mutex_pre_lock(key, 0);
}
void afterLock(void* key)
{
    __tsan_mutex_post_lock(key, 0, 0);
}
void beforeUnlock(void* key)
{
    __tsan_mutex_pre_unlock(key, 0);
}
void afterUnlock(void* key)
{
    __tsan_mutex_post_unlock(key, 0);
}
#else
void* sanitizerKey(std::string const&)
{
    return nullptr;
}
void beforeLock(void*) {}
void afterLock(void*) {}
void beforeUnlock(void*) {}
void afterUnlock(void*) {}
#endif

void growTo(int fd, std::size_t size)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        os_fatal_call_failed("fstat", true);
    if (static_cast<std::size_t>(status.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0)
        os_fatal_call_failed("ftruncate", true);
}

}  // namespace

struct os_named_mutex_object
{
    int fd;
    SharedMutex* shared;
    bool ownerDied;
    void* sanitizerKey;  // the mutex as ThreadSanitizer knows it; null in other builds
};

std::string os_user_object_name(std::string const& name, char const* suffix)
{
    return "/" + name + os_get_user_name() + suffix;
}

os_named_mutex_t os_named_mutex_lock(std::string const& name)
{
    std::string const systemName = os_user_object_name(name, "_lk");
    int const fd = openUserObject(systemName);
    std::size_t const size = os_page_size();

    // Only one process initialises the mutex; the file lock ends with its holder.
    if (flock(fd, LOCK_EX) != 0)
        os_fatal_call_failed("flock", true);
    growTo(fd, size);
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED)
        os_fatal_call_failed("mmap", true);
    auto* shared = static_cast<SharedMutex*>(mapping);
    auto& ready = reinterpret_cast<std::atomic<std::uint64_t>&>(shared->ready);
    if (ready.load(std::memory_order_acquire) != kSharedMutexReady) {
        pthread_mutexattr_t attr;
        if (pthread_mutexattr_init(&attr) != 0 || pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) != 0 ||
            pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) != 0 ||
            pthread_mutex_init(&shared->mutex, &attr) != 0)
            os_fatal_call_failed("pthread_mutex_init", true);
        pthread_mutexattr_destroy(&attr);
        ready.store(kSharedMutexReady, std::memory_order_release);
    }
    if (flock(fd, LOCK_UN) != 0)
        os_fatal_call_failed("flock", true);

    auto* handle = new os_named_mutex_object{fd, shared, false, sanitizerKey(systemName)};
    beforeLock(handle->sanitizerKey);
    int status = pthread_mutex_lock(&shared->mutex);
    if (status == EOWNERDEAD) {
        handle->ownerDied = true;
        status = pthread_mutex_consistent(&shared->mutex);
    }
    if (status != 0) {
        errno = status;
        os_fatal_call_failed("pthread_mutex_lock", true);
    }
    afterLock(handle->sanitizerKey);
    return handle;
}

bool os_named_mutex_owner_died(os_named_mutex_t mutex)
{
    return mutex->ownerDied;
}

void os_named_mutex_unlock(os_named_mutex_t mutex)
{
    beforeUnlock(mutex->sanitizerKey);
    int const status = pthread_mutex_unlock(&mutex->shared->mutex);
    if (status != 0) {
        errno = status;
        os_fatal_call_failed("pthread_mutex_unlock", true);
    }
    afterUnlock(mutex->sanitizerKey);
    if (munmap(mutex->shared, os_page_size()) != 0)
        os_fatal_call_failed("munmap", true);
    if (close(mutex->fd) != 0)
        os_fatal_call_failed("close", true);
    delete mutex;
}

void* os_shared_memory_open(std::string const& name, std::size_t size, os_section_t* section)
{
    std::size_t const page = os_page_size();
    std::size_t const rounded = (size + page - 1) / page * page;
    int const fd = openUserObject(os_user_object_name(name, ""));
    growTo(fd, rounded);
    void* address = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        int const error = errno;
        close(fd);
        errno = error;
        os_fatal_call_failed("mmap", true);
    }
    *section = static_cast<os_section_t>(fd) + 1U;
    return address;
}

void os_shared_memory_close(std::string const&, void* address, std::size_t size, os_section_t section)
{
    std::size_t const page = os_page_size();
    std::size_t const rounded = (size + page - 1) / page * page;
    if (munmap(address, rounded) != 0)
        os_fatal_call_failed("munmap", true);
    if (section != 0 && close(static_cast<int>(section - 1U)) != 0)
        os_fatal_call_failed("close", true);
}
