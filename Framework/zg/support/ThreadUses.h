#ifndef FRAMEWORK_ZG_SUPPORT_THREADUSES_H
#define FRAMEWORK_ZG_SUPPORT_THREADUSES_H

#include <cstdint>

namespace zg {

/// The calling thread's uses of shared objects that another thread may wait
/// to see unused (a draining pointer's value, a channel being removed): a
/// thread that waits for an object's uses to end waits only for those of
/// other threads, never for its own, which could end only once it returns
/// (a process exit reached inside a call through the object, a handler that
/// removes its own channel). Counts per object; allocates nothing; any
/// thread, for its own record only.
class ThreadUses
{
public:
    /// The calling thread uses `object` once more until the matching leave.
    static void enter(void const* object);
    static void leave(void const* object);
    /// How many uses of `object` the calling thread holds now.
    static std::uint32_t count(void const* object);

    /// The most objects one thread uses at once.
    static constexpr unsigned kMaxObjects = 64;
};

}  // namespace zg

#endif
