#ifndef FRAMEWORK_PV_ZOLVAR_DMIMASTER_H
#define FRAMEWORK_PV_ZOLVAR_DMIMASTER_H

#include "Framework/pv/zolvar/ArrayOfMixinList.h"
#include "Framework/pv/zolvar/DMIManagement.h"

#include <cstdint>

namespace Zolvar {
namespace DMI {

/// Told when the exclusive mark of the master that points at it is cleared.
/// Slot order is fixed: the destructor, then exclusiveCleared.
/// Lifetime: a target is called after the slab lock is released, so it must
/// outlive every master that names it and every clear that may still be
/// calling it (the processor's exclusive monitor lives as long as the
/// platform); destroy targets only once no thread can clear a mark on them.
class ExclusiveTarget
{
public:
    virtual ~ExclusiveTarget();
    /// Called with no Zolvar lock held.
    virtual void exclusiveCleared() = 0;
};

/// A user of the cache (a random-context generator, a prefetch region). Listed
/// on at most one page of one slab at a time; destruction leaves that list.
/// The owner sets the public fields before first use and from its own thread.
/// Other threads call the page notices on a listed master under the slab's
/// lock, so a derived class calls leave() first in its own destructor: no
/// notice then reaches an object that is half destroyed.
class Master : public ArrayOfMixinList::Element<Master>, public CallBack::DMIManagement
{
public:
    /// admitted: the master's channel passed the cache's master-id patterns.
    explicit Master(bool admitted = false);
    ~Master() override;

    bool admitted;
    ExclusiveTarget* exclusiveTarget;  // not owned; may be null
    bool exclusiveMark;                // guarded by the lock of the slab it is listed on
};

/// What Slab::access fills in: the 4 KiB page that holds the address. master
/// names the requester (in) and is registered on the page for modes 1 and 2.
struct PageRequest
{
    Master* master;
    std::uint64_t pageBase;
    std::uint64_t pageSize;
    std::uint8_t* pageHost;
};

}  // namespace DMI
}  // namespace Zolvar

#endif
