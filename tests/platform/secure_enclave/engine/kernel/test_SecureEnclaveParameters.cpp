// The secure enclave's test top as a debugger sees it before instantiating
// it: the simulation factory's published parameter list, read page by page.
// Under "se." it holds exactly what the enclave's factory describes, named
// by instance path, with the same records: its six parameters, the
// filtered children without what the enclave sets itself and with the two
// defaults it republishes, every other child complete.

#include "Framework/zg/interfaces/VOKASimulation.h"
#include "platform/secure_enclave/Halvo_SE.h"

#include "tests/support/FactoryEntries.h"
#include "tests/support/kernel/PlatformFactoryModule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

/// The same record but for its id and name, which the engine gives anew.
bool sameButIdAndName(vexal::VOKAParameterInfo_t const& a, vexal::VOKAParameterInfo_t const& b)
{
    return a.dataType == b.dataType && std::strcmp(a.description, b.description) == 0 && a.isRunTime == b.isRunTime &&
           a.minValue == b.minValue && a.maxValue == b.maxValue && a.defaultValue == b.defaultValue &&
           std::strcmp(a.defaultString, b.defaultString) == 0;
}

// Values the enclave forces on its children, so absent from the list.
char const* const kHidden[] = {
    "se.cpu.NUM_MPU_REGION",     "se.cpu.WIC",
    "se.cpu_labeller.label",     "se.clk32Mhz.mul",
    "se.uart0.revision",         "se.SysCtrlRegs.BootROM_config",
    "se.trustedSRAM.size",       "se.ppu.revision",
    "se.secenc2ap_mhu_s.NUM_CH", "se.se_to_extsys0_mhu_ns.NUM_CH",
    "se.firewall.NUM_FC",        "se.nvm.size",
    "se.nvm.otp_enabled",        "se.clockWatcher.diagnostics",
};

TEST(SecureEnclaveParameters, PublishedListThroughTheSimulationFactory)
{
    kernel_test::PlatformBroker host("Meridan");
    ASSERT_NE(host.factory, nullptr);
    std::vector<vexal::VOKAParameterInfo_t> const infos = kernel_test::publishedParameters(*host.factory);
    // Identifiers without gaps, in the list's order.
    for (std::size_t index = 0; index < infos.size(); ++index)
        EXPECT_EQ(infos[index].id, index) << infos[index].name;

    std::map<std::string, vexal::VOKAParameterInfo_t const*> listed;
    std::size_t underTheEnclave = 0;
    for (vexal::VOKAParameterInfo_t const& info : infos) {
        if (std::strncmp(info.name, "se.", 3) != 0)
            continue;
        ++underTheEnclave;
        listed.emplace(info.name, &info);
    }
    EXPECT_EQ(listed.size(), underTheEnclave) << "a name listed twice";

    zg_test::ScopedFactory factory(Meridan_NMS::Halvo_SE_ComponentFactoryClass::create());
    std::map<std::string, vexal::VOKAParameterInfo_t const*> described;
    for (zg::TargetInfoEntry const* entry : zg_test::factoryEntries(factory.factory)) {
        std::string const prefix = "se." + (entry->instancePath.empty() ? "" : entry->instancePath + ".");
        for (std::uint32_t i = 0; i < entry->parameterCount; ++i)
            described.emplace(prefix + entry->parameterInfos[i].name, &entry->parameterInfos[i]);
    }
    ASSERT_EQ(described.size(), listed.size());
    for (auto const& [name, info] : described) {
        SCOPED_TRACE(name);
        auto const found = listed.find(name);
        ASSERT_NE(found, listed.end());
        EXPECT_TRUE(sameButIdAndName(*found->second, *info));
    }

    for (char const* hidden : kHidden)
        EXPECT_EQ(listed.count(hidden), 0u) << hidden;
    for (char const* own : {"se.diagnostics", "se.BootROM_config", "se.trustedSRAM_config", "se.monitor_clocks",
                            "se.SECENC_FW_BYPASS", "se.HOST_CPUWAIT_WEN"})
        EXPECT_EQ(listed.count(own), 1u) << own;
    // The two defaults the enclave republishes.
    ASSERT_EQ(listed.count("se.cpu.VTOR"), 1u);
    vexal::VOKAParameterInfo_t const& vtor = *listed["se.cpu.VTOR"];
    EXPECT_EQ(vtor.dataType, vexal::VOKA_PARAM_BOOL);
    EXPECT_STREQ(vtor.defaultString, "true");
    EXPECT_STREQ(vtor.description, "");
    ASSERT_EQ(listed.count("se.sarnic.OTP_ADDR_WIDTH_DEF"), 1u);
    vexal::VOKAParameterInfo_t const& width = *listed["se.sarnic.OTP_ADDR_WIDTH_DEF"];
    EXPECT_EQ(width.minValue, 6);
    EXPECT_EQ(width.maxValue, 11);
    EXPECT_STREQ(width.defaultString, "0xb");
    // An unfiltered child's nested entries are there.
    EXPECT_EQ(listed.count("se.ClkCtrl.clkGate.divider.mul"), 1u);
}

}  // namespace
