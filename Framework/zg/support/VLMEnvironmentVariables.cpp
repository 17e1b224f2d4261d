#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include "Framework/zg/support/Messages.h"
#include "Framework/zg/support/OSSync.h"
#include "Framework/zg/support/SingletonTable.h"

#include <atomic>
#include <cstdlib>

namespace zg {

char const* EnVarNotPresent::what() const noexcept
{
    return msg::kEnvVarNotPresent;
}

}  // namespace zg

namespace {

// This copy's cached handle of the process-wide mutex.
std::atomic<os_mutex_object*> cachedMutex{nullptr};

void* createEnvMutex()
{
    os_mutex_t mutex;
    os_mutex_create(&mutex);
    return mutex;
}

os_mutex_t envMutex()
{
    os_mutex_t mutex = cachedMutex.load(std::memory_order_acquire);
    if (mutex != nullptr)
        return mutex;
    std::string const key = ProcessSingleton::keyOf<EnvMutex>();
    mutex = static_cast<os_mutex_t>(ProcessSingleton::findOrInsertEntry(key, &createEnvMutex));
    os_mutex_t expected = nullptr;
    // One reference per copy: a thread that lost the race gives its own back.
    if (!cachedMutex.compare_exchange_strong(expected, mutex))
        ProcessSingleton::releaseEntry(key);
    return cachedMutex.load(std::memory_order_acquire);
}

}  // namespace

std::string VLMEnvironmentVariables::get_env(char const* name)
{
    os_lock_guard guard(envMutex(), "VLMEnvironmentVariables::get_env");
    char const* value = std::getenv(name);
    if (value == nullptr)
        throw zg::EnVarNotPresent();
    return value;
}

bool VLMEnvironmentVariables::get_env_if_present(char const* name, std::string& value, bool lock)
{
    if (!lock) {
        char const* text = std::getenv(name);
        if (text == nullptr)
            return false;
        value = text;
        return true;
    }
    os_lock_guard guard(envMutex(), "VLMEnvironmentVariables::get_env_if_present");
    char const* text = std::getenv(name);
    if (text == nullptr)
        return false;
    value = text;
    return true;
}

bool VLMEnvironmentVariables::is_env_present(char const* name)
{
    os_lock_guard guard(envMutex(), "VLMEnvironmentVariables::is_env_present");
    return std::getenv(name) != nullptr;
}

bool VLMEnvironmentVariables::is_env_present(std::string const& name)
{
    return is_env_present(name.c_str());
}

void VLMEnvironmentVariables::acquire_env_mutex()
{
    envMutex();
}

bool VLMEnvironmentVariables::set_env_nonempty(char const* name, char const* value)
{
    os_lock_guard guard(envMutex(), "VLMEnvironmentVariables::set_env_nonempty");
    return setenv(name, value, 1) == 0;
}
