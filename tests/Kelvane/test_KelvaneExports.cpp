#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/VOKA2Proxy.h"

#include "tests/support/FakeVOKA.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace test_kelvane_exports_detail {

// A host builds proxies itself through the constructors libKelvane.so exports:
// the symbols are looked up by their mangled names, as a host's linker would.
using Construct = void (*)(vexal::VOKA2Proxy*, vexal::VOKA*);
using CopyConstruct = void (*)(vexal::VOKA2Proxy*, vexal::VOKA2Proxy const&);
using Assign = vexal::VOKA2Proxy& (*)(vexal::VOKA2Proxy*, vexal::VOKA2Proxy const&);
using Destroy = void (*)(vexal::VOKA2Proxy*);
using NameFunction = char const* (*)();
using RevisionFunction = uint32_t (*)();

// Answers "vexal.VOKA2" with itself and counts the questions.
class Target : public FakeVOKA
{
public:
    int asked = 0;
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actual) override
    {
        ++asked;
        if (std::string(name) != "vexal.VOKA2" || minRevision > 0)
            return nullptr;
        if (actual)
            *actual = 0;
        return this;
    }
};

class KelvaneExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handle = dlopen(MERIDAN_KELVANE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, handle) << dlerror();
    }
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
    }
    template <class F>
    F find(char const* symbol)
    {
        void* address = dlsym(handle, symbol);
        EXPECT_NE(nullptr, address) << symbol << " is not exported";
        return reinterpret_cast<F>(address);
    }

    void* handle = nullptr;
};

TEST_F(KelvaneExports, ProxyIsBuiltThroughTheExportedMembers)
{
    auto construct = find<Construct>("_ZN5vexal10VOKA2ProxyC1EPNS_4VOKAE");
    auto copy = find<CopyConstruct>("_ZN5vexal10VOKA2ProxyC1ERKS0_");
    auto assign = find<Assign>("_ZN5vexal10VOKA2ProxyaSERKS0_");
    auto destroy = find<Destroy>("_ZN5vexal10VOKA2ProxyD1Ev");
    auto name = find<NameFunction>("_ZN5vexal10VOKA2Proxy6IFNAMEEv");
    auto revision = find<RevisionFunction>("_ZN5vexal10VOKA2Proxy10IFREVISIONEv");
    EXPECT_NE(nullptr, dlsym(handle, "_ZTVN5vexal10VOKA2ProxyE")) << "virtual table not exported";
    ASSERT_TRUE(construct && copy && assign && destroy && name && revision);

    EXPECT_STREQ("vexal.VOKA2", name());
    EXPECT_EQ(0u, revision());

    Target target;
    alignas(vexal::VOKA2Proxy) unsigned char storage[sizeof(vexal::VOKA2Proxy)];
    auto* proxy = reinterpret_cast<vexal::VOKA2Proxy*>(storage);
    construct(proxy, &target);
    uint32_t actual = 7;
    EXPECT_EQ(&target, proxy->ObtainInterface("vexal.VOKA2", 0, &actual));
    EXPECT_EQ(0u, actual);
    EXPECT_EQ(nullptr, proxy->ObtainInterface("vexal.VOKA2", 1, &actual));
    EXPECT_EQ(2, target.asked);
    vexal::VOKACacheInfo_t cache{};
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, proxy->VOKAGetCacheInfo(0, &cache));

    // A copy and an assigned proxy made on nothing both reach the same target.
    alignas(vexal::VOKA2Proxy) unsigned char copyStorage[sizeof(vexal::VOKA2Proxy)];
    auto* copied = reinterpret_cast<vexal::VOKA2Proxy*>(copyStorage);
    copy(copied, *proxy);
    EXPECT_EQ(&target, copied->ObtainInterface("vexal.VOKA2", 0, nullptr));

    alignas(vexal::VOKA2Proxy) unsigned char emptyStorage[sizeof(vexal::VOKA2Proxy)];
    auto* assigned = reinterpret_cast<vexal::VOKA2Proxy*>(emptyStorage);
    construct(assigned, nullptr);
    EXPECT_EQ(vexal::VOKA_STATUS_GeneralError, assigned->VOKAExecContinue());
    EXPECT_EQ(assigned, &assign(assigned, *proxy));
    EXPECT_EQ(&target, assigned->ObtainInterface("vexal.VOKA2", 0, nullptr));
    EXPECT_EQ(4, target.asked);

    destroy(assigned);
    destroy(copied);
    destroy(proxy);
}

// The Ravlen trace's entry is exported under its plain name, and the library's
// load steps have filled its factory by the time a host can look it up.
TEST_F(KelvaneExports, RavlenTraceFactoryIsReadyAfterLoad)
{
    using Entry = vexal::Plexon* (*)();
    auto entry = find<Entry>("RavlenTrace_GetPlexon");
    ASSERT_NE(nullptr, entry);
    vexal::Plexon* const plexon = entry();
    ASSERT_NE(nullptr, plexon);
    uint32_t revision = 0;
    auto* const factory =
        static_cast<RUVO::v1::PluginFactory*>(plexon->ObtainInterface("PluginFactory0", 1, &revision));
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(1u, revision);
    EXPECT_STREQ("TRACE", factory->GetType());
    ASSERT_EQ(6u, factory->GetNumberOfParameters());
    std::vector<vexal::VOKAParameterInfo_t> infos(6);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, factory->GetParameterInfos(infos.data()));
    EXPECT_STREQ("trace-file", infos.front().name);
    EXPECT_STREQ("exit_on_first_output", infos.back().name);
}

// The status-panel widgets are exported member by member for hosts that draw
// their own panels; their base and the tree view stay inside the library.
TEST_F(KelvaneExports, WidgetMembersAreExportedAndTheirBaseIsNot)
{
    char const* const exported[] = {
        "_ZN7CbuttonC1EP15VisRenderRegioniiiibj",
        "_ZN7Cbutton6redrawEv",
        "_ZN7Cbutton8setStateEb",
        "_ZN6ClabelC1EP15VisRenderRegioniii",
        "_ZN6ClabelC1EP15VisRenderRegionPKcii",
        "_ZN6Clabel6redrawEv",
        "_ZN6Clabel8setLabelEPKc",
        "_ZN6Clabel12setLabelCharEjc",
        "_ZN6Clabel14setLeftJustifyEv",
        "_ZN6Clabel15setRightJustifyEv",
        "_ZNK6Clabel9getLengthEv",
        "_ZN7CicountC1EP15VisRenderRegioniii",
        "_ZN7Cicount8setCountEm",
        "_ZN4CledC1EP15VisRenderRegioniijjj",
        "_ZN4Cled6redrawEv",
        "_ZN4Cled8setStateEj",
        "_ZN10CdipswitchC1EP15VisRenderRegioniijjj",
        "_ZN10Cdipswitch6redrawEv",
        "_ZN10Cdipswitch8getStateEv",
        "_ZN10Cdipswitch8setStateEj",
        "_ZN10Cdipswitch5isHitEii",
        "_ZN13CseparatelineC1EP15VisRenderRegioniiii",
        "_ZN13Cseparateline6redrawEv",
    };
    for (char const* symbol : exported)
        EXPECT_NE(nullptr, dlsym(handle, symbol)) << symbol << " is not exported";
    for (char const* symbol : {"_ZN3CuiC2EP15VisRenderRegioniiii", "_ZN3Cui6redrawEv", "_ZTV3Cui",
                               "_ZN9CTreeView6redrawEv", "_ZN9CTreeView16createChildLabelEPK6ClabelPKc"})
        EXPECT_EQ(nullptr, dlsym(handle, symbol)) << symbol << " is exported";
}

}  // namespace test_kelvane_exports_detail
