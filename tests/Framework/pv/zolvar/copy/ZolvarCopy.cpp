// A second framework copy: a shared library with its own, hidden copy of the
// Zolvar cache code and of the singleton registry code, as an outside model
// library built on the framework carries them. The test loads it beside the
// copy linked into the test program and compares what each finds.

#include "Framework/pv/zolvar/BusMaster.h"
#include "Framework/pv/zolvar/CacheHandle.h"

#include <cstdint>

#define COPY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

Zolvar::CacheHandle* handle = nullptr;

/// A master whose platform grants nothing: it can only use slabs that exist.
class RefusingMaster : public Zolvar::DMI::Master
{
public:
    RefusingMaster() : Master(true) {}
    ~RefusingMaster() override { leave(); }
    Zolvar::CallBack::SlabGrant grantSlabMemory(std::uint64_t, std::uint64_t) override
    {
        ++grants;
        return {nullptr, 0};
    }
    int grants = 0;
};

}  // namespace

COPY_EXPORT void* zolvarcopy_acquire()
{
    if (handle == nullptr)
        handle = new Zolvar::CacheHandle();
    return handle->get();
}

COPY_EXPORT void zolvarcopy_release()
{
    delete handle;
    handle = nullptr;
}

COPY_EXPORT bool zolvarcopy_admits(char const* name)
{
    return handle != nullptr && handle->admits(name);
}

/// The host pointer this copy's direct path finds, and how often it asked the
/// platform for memory.
COPY_EXPORT void* zolvarcopy_hostPointer(std::uint64_t address, std::uint64_t length, int* grants)
{
    RefusingMaster master;
    void* const pointer = handle != nullptr ? handle->get()->hostPointer(address, length, &master) : nullptr;
    *grants = master.grants;
    return pointer;
}
