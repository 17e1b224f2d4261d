#include "Framework/tavi/TaviThreadName.h"

#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>
#include <string>

namespace tavi {
namespace q0lyn {

namespace {

// The longest name the system keeps: 16 bytes with the terminating NUL.
constexpr size_t kMaxThreadNameLength = 15;

using SetThreadNameFn = int (*)(pthread_t, char const*);

SetThreadNameFn threadNameEntry()
{
    // Looked up once: a C library without the entry leaves threads unnamed.
    static const SetThreadNameFn entry = reinterpret_cast<SetThreadNameFn>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    return entry;
}

}  // namespace

void setThreadName(std::string_view name)
{
    const SetThreadNameFn entry = threadNameEntry();
    if (entry == nullptr) {
        return;
    }
    const std::string shortName(name.substr(0, kMaxThreadNameLength));
    entry(pthread_self(), shortName.c_str());
}

}  // namespace q0lyn
}  // namespace tavi
