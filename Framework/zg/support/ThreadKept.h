#ifndef FRAMEWORK_ZG_SUPPORT_THREADKEPT_H
#define FRAMEWORK_ZG_SUPPORT_THREADKEPT_H

namespace zg {

/// The calling thread's own T, for per-thread buffers that must stay usable
/// through a process exit: use this instead of a `thread_local` object whose
/// type has a destructor.
///
/// std::exit destroys the exiting thread's thread-local objects before it
/// calls the functions registered with atexit and on_exit, and the run's end
/// is one of those: on the simulation thread it serves the requests still
/// queued and prints its results with that thread's buffers. A destroyed
/// `thread_local std::vector` would be written into, and freed, again.
///
/// The T is made on the thread's first call and destroyed when the thread
/// ends. A call after that, which only the exit's own functions make, makes
/// a new T that is left to the process end. Tag tells apart two objects of
/// one type (any type of the caller's, never defined).
template <typename T, typename Tag = T>
T& threadKept()
{
    // Trivially destructible: read by the exit after the destructors ran.
    thread_local T* kept = nullptr;
    if (kept == nullptr) {
        kept = new T();
        struct Release
        {
            ~Release()
            {
                delete kept;
                kept = nullptr;
            }
        };
        // Made once per thread: the T made after its destructor ran stays.
        thread_local Release release;
        static_cast<void>(release);
    }
    return *kept;
}

}  // namespace zg

#endif
