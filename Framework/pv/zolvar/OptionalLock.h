#ifndef FRAMEWORK_PV_ZOLVAR_OPTIONALLOCK_H
#define FRAMEWORK_PV_ZOLVAR_OPTIONALLOCK_H

#include <mutex>

namespace Zolvar {

/// Holds mutex for its scope when locking is on. The Zolvar objects lock only
/// until an 'S' configuration line declares the process single-threaded.
class OptionalLock
{
public:
    OptionalLock(std::mutex& mutex, bool locking) : mutex_(locking ? &mutex : nullptr)
    {
        if (mutex_ != nullptr)
            mutex_->lock();
    }
    ~OptionalLock()
    {
        if (mutex_ != nullptr)
            mutex_->unlock();
    }
    OptionalLock(OptionalLock const&) = delete;
    OptionalLock& operator=(OptionalLock const&) = delete;

private:
    std::mutex* mutex_;
};

}  // namespace Zolvar

#endif
