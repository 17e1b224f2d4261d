/*
 * Checks that two copies of the framework in one process, the program's own and one loaded with
 * dlopen, work on a single BusMaster. The child first makes the cache and one slab, then asks the
 * loaded copy for the same address and for one in a slab not yet made, and finally releases both
 * holds in turn. It runs with each listed setting of TOVARO_USE_SINGLETON_REGISTRY.
 */
#include "Framework/pv/zolvar/BusMaster.h"
#include "Framework/pv/zolvar/CacheHandle.h"

#include "ZolvarTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using Zolvar::kSlabSize;
using zolvartest::FakeMaster;
using zolvartest::HostBlock;
using zolvartest::TempDir;

struct RegistryCase
{
    char const* name;
    char const* useRegistry;  // TOVARO_USE_SINGLETON_REGISTRY
};

class ZolvarSharing : public testing::TestWithParam<RegistryCase>
{};

/// A second framework copy loaded with dlopen finds the same cache, with the
/// configuration read once and the slabs the first copy made.
TEST_P(ZolvarSharing, SecondCopySharesTheCache)
{
    TempDir dir;
    std::string const path = dir.write("Zolvar.cfg", "+ 0 8000000\nM cpu\nT\n");
    HostBlock block(kSlabSize);
    ChildSplitResult const result = runInChildSplit([&] {
        setenv("TOVARO_ZOLVAR", path.c_str(), 1);
        setenv("TOVARO_USE_SINGLETON_REGISTRY", GetParam().useRegistry, 1);
        setenv("TOVARO_SINGLETON_REGISTRY", BRISEL_PATH, 1);
        // Held by pointer so that it can be deleted after the copy's release: the cache has to
        // survive the first release and print DESTRUCT only at the delete.
        auto* handle = new Zolvar::CacheHandle();
        Zolvar::BusMaster* const cache = handle->get();
        FakeMaster master(block.base(), kSlabSize);
        // Makes slab 0 through the first copy, before the library is loaded; the later request for
        // the same address must then return this pointer with no grant asked.
        std::uint8_t* const pointer = cache->hostPointer(0x1230, 4, &master);

        void* const library = dlopen(ZOLVAR_COPY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::printf("dlopen: %s\n", dlerror());
            return 2;
        }
        auto acquire = reinterpret_cast<void* (*)()>(dlsym(library, "zolvarcopy_acquire"));
        auto release = reinterpret_cast<void (*)()>(dlsym(library, "zolvarcopy_release"));
        auto admits = reinterpret_cast<bool (*)(char const*)>(dlsym(library, "zolvarcopy_admits"));
        auto hostPointer =
            reinterpret_cast<void* (*)(std::uint64_t, std::uint64_t, int*)>(dlsym(library, "zolvarcopy_hostPointer"));
        // Output before this marker is left out of the exact comparison; only the count of
        // CONSTRUCTED lines covers the whole text.
        std::printf("--\n");
        std::printf("same cache %d\n", acquire() == cache);
        int grants = -1;
        bool const same = hostPointer(0x1230, 4, &grants) == pointer;
        std::printf("same slab memory %d, grants %d\n", same, grants);
        // Slab 1 is enabled, as 8000000 covers two slabs, yet no memory is supplied for it: one
        // grant is asked and the result is null.
        bool const none = hostPointer(kSlabSize, 4, &grants) == nullptr;
        std::printf("other slab %d, grants %d\n", none, grants);
        std::printf("admits cpu %d\n", admits("top.cpu0"));
        release();
        std::printf("after release %d\n", cache->findSlab(0) != nullptr);
        delete handle;
        return 0;
    });
    EXPECT_EQ(0, result.status);
    std::string const tail = result.out.substr(result.out.find("--\n") + 3);
    EXPECT_EQ("same cache 1\n"
              "same slab memory 1, grants 0\n"
              "Zolvar: Get DMI for 0004000000[0x4000000]\n"
              "Zolvar: Got platform DMI => (nil)\n"
              "other slab 1, grants 1\n"
              "admits cpu 1\n"
              "after release 1\n"
              "Zolvar: DESTRUCT\n",
              tail);
    EXPECT_EQ(1, countOf(result.out, "Zolvar: CONSTRUCTED\n"));
    EXPECT_EQ("Zolvar: ERROR in Storage - failed to gain DMI\n", result.err);
}

INSTANTIATE_TEST_SUITE_P(Registries, ZolvarSharing,
                         testing::Values(RegistryCase{"OwnRegistry", "0"}, RegistryCase{"Brisel", "1"}),
                         [](testing::TestParamInfo<RegistryCase> const& info) { return info.param.name; });

}  // namespace
