#include "Framework/scheduler/systemc/KeepAlive.h"

#include "Framework/scheduler/systemc/RuntimeHooks.h"

#include <algorithm>
#include <mutex>
#include <systemc>
#include <vector>

namespace qor {

namespace keep_alive {

struct Channels
{
    std::mutex mutex;
    std::vector<host_channel*> entered;
    /// keep_kernel_alive's wish.
    bool alive = false;
    /// A run until a shutdown is under way.
    bool untilShutdown = false;
    /// The channels are attached as suspending: alive during such a run only,
    /// since a timed run that suspends would never reach its end time.
    bool attached = false;

    /// Attaches or detaches every channel to match the two flags; under the
    /// mutex.
    void reconcile()
    {
        bool const wanted = alive && untilShutdown;
        if (wanted == attached)
            return;
        attached = wanted;
        for (host_channel* channel : entered)
            channel->keep_alive(wanted);
    }
};

// Never destroyed: channels of objects that live until the process exits
// still leave it then.
Channels& channels()
{
    static Channels* const instance = new Channels;
    return *instance;
}

}  // namespace keep_alive

host_channel::host_channel(char const* name) : sc_core::sc_prim_channel(name)
{
    keep_alive::Channels& all = keep_alive::channels();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.entered.push_back(this);
    if (all.attached)
        keep_alive(true);
}

host_channel::~host_channel()
{
    keep_alive::Channels& all = keep_alive::channels();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.entered.erase(std::remove(all.entered.begin(), all.entered.end(), this), all.entered.end());
    if (all.attached)
        keep_alive(false);
}

void host_channel::keep_alive(bool on)
{
    if (on)
        async_attach_suspending();
    else
        async_detach_suspending();
}

void keep_kernel_alive(bool on)
{
    keep_alive::Channels& all = keep_alive::channels();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.alive = on;
    all.reconcile();
}

namespace keep_alive {

/// Marks the run until a shutdown for as long as it lasts, also when the
/// kernel throws.
class UntilShutdown
{
public:
    UntilShutdown() { mark(true); }
    ~UntilShutdown() { mark(false); }
    UntilShutdown(UntilShutdown const&) = delete;
    UntilShutdown& operator=(UntilShutdown const&) = delete;

private:
    static void mark(bool on)
    {
        Channels& all = channels();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.untilShutdown = on;
        all.reconcile();
    }
};

}  // namespace keep_alive

void run_until_shutdown()
{
    keep_alive::UntilShutdown const run;
    sc_core::sc_start();
}

}  // namespace qor
