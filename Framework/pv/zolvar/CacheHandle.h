#ifndef FRAMEWORK_PV_ZOLVAR_CACHEHANDLE_H
#define FRAMEWORK_PV_ZOLVAR_CACHEHANDLE_H

#include "Framework/pv/zolvar/BusMaster.h"

#include <memory>

namespace ProcessSingleton {
template <class T>
class Pointer;
}

namespace Zolvar {

/// A bus master channel's reference to the process-wide cache: holds the
/// singleton "Zolvar" when the process's Zolvar settings say Zolvar is on
/// (making and configuring it if this is the first reference in the process),
/// else nothing. Not thread-safe itself; the cache it points to is.
class CacheHandle
{
public:
    CacheHandle();
    ~CacheHandle();
    CacheHandle(CacheHandle const&) = delete;
    CacheHandle& operator=(CacheHandle const&) = delete;

    /// The cache, or null when Zolvar is off.
    BusMaster* get() const { return cache_; }

    /// Whether a master of this name may use the cache (false when Zolvar is
    /// off); see BusMaster::admits for the message it may print.
    bool admits(char const* masterName) const { return cache_ != nullptr && cache_->admits(masterName); }

    /// The cache while some handle of this framework copy holds it, else null;
    /// never makes it. For memory slaves telling the cache of freed storage.
    static BusMaster* live();

private:
    std::unique_ptr<ProcessSingleton::Pointer<BusMaster>> pointer_;
    BusMaster* cache_;
};

/// The registry names of the process-wide Zolvar objects.
constexpr char const kCacheRegistryName[] = "Zolvar";
constexpr char const kSettingsRegistryName[] = "ZolvarConfig";

}  // namespace Zolvar

#endif
