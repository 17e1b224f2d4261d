#include "Framework/zg/interfaces/VOKA2Proxy.h"

#include "tests/support/FakeVOKA.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Records what reached the target.
class RecordingTarget : public FakeVOKA
{
public:
    std::string last;
    vexal::VOKAAddrComplete_t lastAddress{};

    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t* actual) override
    {
        last = std::string("ObtainInterface ") + name;
        if (actual)
            *actual = 3;
        return this;
    }
    R VOKAXfaceGetError(uint32_t max, uint32_t* actual, char* text) override
    {
        last = "GetError " + std::to_string(max);
        std::strcpy(text, "boom");
        *actual = 4;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemRead(vexal::VOKAAddrComplete_t address, uint32_t units, uint32_t unitSize, uint8_t*, uint32_t*,
                  bool sideEffects) override
    {
        last = "MemRead " + std::to_string(units) + " " + std::to_string(unitSize) + " " + std::to_string(sideEffects);
        lastAddress = address;
        return vexal::VOKA_STATUS_TargetBusy;
    }
    uint64_t VOKAGetPC(bool& isVirtual) override
    {
        isVirtual = true;
        return 0x1234;
    }
    uint64_t VOKAGetPC_bool() override { return 0x5678; }
    R VOKAGetCacheInfo(uint32_t, vexal::VOKACacheInfo_t*) override
    {
        last = "GetCacheInfo";
        return vexal::VOKA_STATUS_OK;
    }
    vexal::VOKAAddrComplete_t VOKAVirtualToPhysical(vexal::VOKAAddrComplete_t vaddr) override
    {
        vaddr.location.addr += 0x1000;
        return vaddr;
    }
};

TEST(VOKA2Proxy, ForwardsToTheTargetExceptCacheInfo)
{
    RecordingTarget target;
    vexal::VOKA2Proxy proxy(&target);
    vexal::VOKA& voka = proxy;

    uint32_t actual = 0;
    EXPECT_EQ(&target, voka.ObtainInterface("vexal.VOKA2", 0, &actual));
    EXPECT_EQ("ObtainInterface vexal.VOKA2", target.last);
    EXPECT_EQ(3u, actual);

    char text[16] = {};
    uint32_t length = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, voka.VOKAXfaceGetError(sizeof(text), &length, text));
    EXPECT_EQ("GetError 16", target.last);
    EXPECT_STREQ("boom", text);

    vexal::VOKAAddrComplete_t address{7, {2, 0x8000}};
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, voka.VOKAMemRead(address, 3, 4, nullptr, nullptr, true));
    EXPECT_EQ("MemRead 3 4 1", target.last);
    EXPECT_EQ(7u, target.lastAddress.overlay);
    EXPECT_EQ(2u, target.lastAddress.location.spaceId);
    EXPECT_EQ(0x8000u, target.lastAddress.location.addr);

    bool isVirtual = false;
    EXPECT_EQ(0x1234u, voka.VOKAGetPC(isVirtual));
    EXPECT_TRUE(isVirtual);
    EXPECT_EQ(0x5678u, voka.VOKAGetPC_bool());
    EXPECT_EQ(0x9000u, voka.VOKAVirtualToPhysical(address).location.addr);
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, voka.VOKAExecContinue());

    target.last.clear();
    vexal::VOKACacheInfo_t cache{};
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, voka.VOKAGetCacheInfo(0, &cache));
    EXPECT_EQ("", target.last);
}

TEST(VOKA2Proxy, CopiesShareTheTargetAndTheInterfaceName)
{
    RecordingTarget first, second;
    vexal::VOKA2Proxy a(&first);
    vexal::VOKA2Proxy b(a);
    b.ObtainInterface("x", 0, nullptr);
    EXPECT_EQ("ObtainInterface x", first.last);
    vexal::VOKA2Proxy c(&second);
    b = c;
    b.ObtainInterface("y", 0, nullptr);
    EXPECT_EQ("ObtainInterface y", second.last);
    EXPECT_STREQ(vexal::VOKA::IFNAME(), vexal::VOKA2Proxy::IFNAME());
    EXPECT_STREQ("vexal.VOKA2", vexal::VOKA2Proxy::IFNAME());
    EXPECT_EQ(0u, vexal::VOKA2Proxy::IFREVISION());
}

// A proxy made on a null target must answer, never crash: each row is one
// operation called through the proxy.
struct NullTargetCase
{
    char const* name;
    vexal::VOKAReturn_t (*call)(vexal::VOKA&);
};

NullTargetCase const kNullTargetCases[] = {
    {"GetFeatures",
     [](vexal::VOKA& v) {
         vexal::VOKATargetFeatures_t features{};
         return v.VOKAXfaceGetFeatures(&features);
     }},
    {"GetTargetInfo",
     [](vexal::VOKA& v) {
         vexal::VOKATargetInfo_t info{};
         return v.VOKAGetTargetInfo(&info);
     }},
    {"GetParameters",
     [](vexal::VOKA& v) {
         uint32_t count = 0;
         return v.VOKAGetParameters(0, 0, &count, nullptr);
     }},
    {"SetParameters", [](vexal::VOKA& v) { return v.VOKASetParameters(0, nullptr, nullptr); }},
    {"ExecContinue", [](vexal::VOKA& v) { return v.VOKAExecContinue(); }},
    {"ExecReset", [](vexal::VOKA& v) { return v.VOKAExecReset(0); }},
    {"RegRead",
     [](vexal::VOKA& v) {
         vexal::VOKAReg_t reg{};
         uint32_t read = 0;
         return v.VOKARegRead(1, &reg, &read, false);
     }},
    {"MemRead",
     [](vexal::VOKA& v) {
         uint8_t data[4] = {};
         uint32_t read = 0;
         return v.VOKAMemRead(vexal::VOKAAddrComplete_t{}, 1, 4, data, &read, false);
     }},
    {"BptClear", [](vexal::VOKA& v) { return v.VOKABptClear(1); }},
    {"Bypass",
     [](vexal::VOKA& v) {
         char response[8] = {};
         return v.VOKAXfaceBypass(3, "abc", sizeof(response), response);
     }},
};

TEST(VOKA2Proxy, NullTargetAnswersEveryOperationWithAnError)
{
    vexal::VOKA2Proxy proxy(nullptr);
    for (auto const& row : kNullTargetCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vexal::VOKA_STATUS_GeneralError, row.call(proxy));
    }
    // Results that are not a status.
    bool isVirtual = false;
    EXPECT_EQ(0u, proxy.VOKAGetPC(isVirtual));
    EXPECT_EQ(0u, proxy.VOKAGetPC_bool());
    EXPECT_EQ(nullptr, proxy.VOKAGetDisassembler());
    EXPECT_EQ(nullptr, proxy.ObtainInterface("vexal.VOKA2", 0, nullptr));
    vexal::VOKAAddrComplete_t address{7, {2, 0x8000}};
    EXPECT_EQ(0u, proxy.VOKAVirtualToPhysical(address).location.addr);
    EXPECT_EQ(0u, proxy.VOKAPhysicalToVirtual(address).location.spaceId);
    // The proxy's own answer stays.
    vexal::VOKACacheInfo_t cache{};
    EXPECT_EQ(vexal::VOKA_STATUS_CmdNotSupported, proxy.VOKAGetCacheInfo(0, &cache));
    // A copy of the proxy keeps answering.
    vexal::VOKA2Proxy copy(proxy);
    EXPECT_EQ(vexal::VOKA_STATUS_GeneralError, copy.VOKAExecStop());
}

TEST(VOKA2Proxy, NullTargetExplainsItsError)
{
    vexal::VOKA2Proxy proxy(nullptr);
    char text[128] = {};
    uint32_t length = 0;
    EXPECT_EQ(vexal::VOKA_STATUS_OK, proxy.VOKAXfaceGetError(sizeof(text), &length, text));
    EXPECT_STREQ("VOKA2Proxy: no target: the proxy was made on a null VOKA pointer", text);
    EXPECT_EQ(64u, length);

    char small[11];
    std::memset(small, 'x', sizeof(small));
    EXPECT_EQ(vexal::VOKA_STATUS_BufferSize, proxy.VOKAXfaceGetError(sizeof(small), &length, small));
    EXPECT_STREQ("VOKA2Proxy", small);
    EXPECT_EQ(64u, length);
    EXPECT_EQ(vexal::VOKA_STATUS_BufferSize, proxy.VOKAXfaceGetError(0, &length, nullptr));
}

}  // namespace
