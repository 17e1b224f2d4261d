#ifndef FRAMEWORK_PV_ROUTING_BUSDISCOVERYMUTEX_H
#define FRAMEWORK_PV_ROUTING_BUSDISCOVERYMUTEX_H

#include "Framework/zg/support/OSSync.h"

/// The process-wide mutex that the bus topology discovery holds. One object
/// per process, kept in the singleton table under the name
/// "BusDiscoveryMutex" and shared by every framework copy; made at load (or
/// on first use) and never destroyed. Any thread.
struct BusDiscoveryMutex
{
    os_mutex_t mutex;

    /// The process's object, found or made on the first call in this copy.
    static BusDiscoveryMutex& instance();
    /// Drops this copy's reference at unload; the object stays.
    static void detach();

    void lock() { os_mutex_lock(mutex); }
    void unlock() { os_mutex_unlock(mutex); }
};

#endif
