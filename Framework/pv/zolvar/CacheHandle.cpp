/*
 * Takes a reference to the process-wide cache when the settings enable it, and records the address
 * so that live() can hand it out without creating anything. Constructor and destructor move the
 * holder count under one mutex.
 */
#include "Framework/pv/zolvar/CacheHandle.h"

#include "Framework/zg/support/ProcessSingleton.h"
#include "Framework/zg/support/ZolvarConfig.h"

#include <cstddef>
#include <mutex>

namespace Zolvar {

namespace {

/// The handles of this framework copy that hold the cache.
struct LiveCache
{
    std::mutex mutex;
    BusMaster* cache = nullptr;
    std::size_t holders = 0;
};

LiveCache& liveCache()
{
    static LiveCache record;
    return record;
}

}  // namespace

CacheHandle::CacheHandle() : cache_(nullptr)
{
    ZolvarConfig const* const settings = ZolvarConfig::instance();
    if (settings == nullptr || !settings->enabled)
        return;
    pointer_.reset(new ProcessSingleton::Pointer<BusMaster>(kCacheRegistryName));
    cache_ = pointer_->get();
    if (cache_ != nullptr) {
        LiveCache& record = liveCache();
        std::lock_guard<std::mutex> guard(record.mutex);
        record.cache = cache_;
        ++record.holders;
    }
}

CacheHandle::~CacheHandle()
{
    if (cache_ == nullptr)
        return;
    LiveCache& record = liveCache();
    std::lock_guard<std::mutex> guard(record.mutex);
    // The body runs before pointer_ is destroyed, so the last handle withdraws the address before
    // it gives up its reference. With two handles the count goes 2, 1, 0.
    if (--record.holders == 0)
        record.cache = nullptr;
}

BusMaster* CacheHandle::live()
{
    LiveCache& record = liveCache();
    std::lock_guard<std::mutex> guard(record.mutex);
    return record.cache;
}

}  // namespace Zolvar
