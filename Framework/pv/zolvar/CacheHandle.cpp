#include "Framework/pv/zolvar/CacheHandle.h"

#include "Framework/zg/support/ProcessSingleton.h"
#include "Framework/zg/support/ZolvarConfig.h"

namespace Zolvar {

CacheHandle::CacheHandle() : cache_(nullptr)
{
    ZolvarConfig const* const settings = ZolvarConfig::instance();
    if (settings == nullptr || !settings->enabled)
        return;
    pointer_.reset(new ProcessSingleton::Pointer<BusMaster>(kCacheRegistryName));
    cache_ = pointer_->get();
}

CacheHandle::~CacheHandle() = default;

}  // namespace Zolvar
