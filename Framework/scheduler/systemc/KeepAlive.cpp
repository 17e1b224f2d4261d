#include "Framework/scheduler/systemc/KeepAlive.h"

#include "Framework/scheduler/systemc/RuntimeHooks.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace qor {

namespace keep_alive {

struct Channels
{
    std::mutex mutex;
    std::vector<host_channel*> entered;
    bool alive = false;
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
    if (all.alive)
        keep_alive(true);
}

host_channel::~host_channel()
{
    keep_alive::Channels& all = keep_alive::channels();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.entered.erase(std::remove(all.entered.begin(), all.entered.end(), this), all.entered.end());
    if (all.alive)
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
    if (all.alive == on)
        return;
    all.alive = on;
    for (host_channel* channel : all.entered)
        channel->keep_alive(on);
}

}  // namespace qor
