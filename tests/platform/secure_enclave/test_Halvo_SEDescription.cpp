// What the enclave's factory publishes before any instance exists: its own
// six parameters first, then each child's entries under its name in row
// order, the filtered children without what the enclave sets itself and with
// the two defaults it republishes, the others as their own factories
// describe them; and its parameter ids by name.

#include "Framework/components/generated/ComponentFactoryBase.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "platform/secure_enclave/Halvo_SE.h"

#include "tests/support/FactoryEntries.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace test_halvo_se_description {

using Meridan_NMS::Component__Halvo_SE;
using Meridan_NMS::Halvo_SE_ComponentFactoryClass;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

using Factory = zg_test::ScopedFactory;
using zg_test::childParameters;
using zg_test::factoryEntries;
using zg_test::sameRecord;

/// A new factory of the enclave's child `name`.
zg::ComponentFactory* createFactoryOf(std::string const& name)
{
    for (std::size_t row = 0; row < Component__Halvo_SE::kType.childCount; ++row)
        if (name == Component__Halvo_SE::kType.children[row].name)
            return Component__Halvo_SE::kType.children[row].makeFactory();
    ADD_FAILURE() << name;
    return nullptr;
}

TEST(HalvoSEDescription, OwnEntryFirstWithItsSixRecords)
{
    Factory factory(Halvo_SE_ComponentFactoryClass::create());
    zg::TargetInfoEntry const* own = factory->getTargetInfo(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->instancePath, "");
    EXPECT_EQ(factory->findTargetInfo(""), own);
    EXPECT_STREQ(own->targetInfo->targetName, "Halvo_SE");
    EXPECT_STREQ(own->targetInfo->version, "1.0");
    EXPECT_STREQ(own->targetInfo->description, "");
    EXPECT_STREQ(own->targetInfo->componentType, "");
    EXPECT_EQ(own->targetInfo->numberOfParameters, 6u);

    vexal::VOKAParameterInfo_t const expected[] = {
        {0x10000000, "diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics", 0, 0, 4, 0, "0"},
        {0x100000AD, "BootROM_config", vexal::VOKA_PARAM_INT,
         "Trusted Boot ROM size (0=16KB, 1=32KB, 2=64KB,  3=128KB)", 0, 0, 3, 1, "1"},
        {0x1000003E, "trustedSRAM_config", vexal::VOKA_PARAM_INT,
         "Trusted SRAM size (0=8KB 1=16KB, 2=32KB, 3=64KB, 4=128KB, 5=256KB, 6=512KB, 7=1024KB )", 0, 0, 7, 4, "4"},
        {0x10000028, "monitor_clocks", vexal::VOKA_PARAM_BOOL, "Monitor clock changes", 0, kMin, kMax, 0, "false"},
        {0x100000AE, "SECENC_FW_BYPASS", vexal::VOKA_PARAM_BOOL, "Secure Enclave Firewall Bypass interface", 0, kMin,
         kMax, 1, "true"},
        {0x100000AF, "HOST_CPUWAIT_WEN", vexal::VOKA_PARAM_BOOL, "HOST_SYS_RST_CTRL CPU WAIT field write enable", 0,
         kMin, kMax, 1, "true"},
    };
    ASSERT_EQ(own->parameterCount, 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_TRUE(sameRecord(own->parameterInfos[i], expected[i]));
    }
}

TEST(HalvoSEDescription, ChildrenInRowOrderClkCtrlFirstRomMonitorLast)
{
    Factory factory(Halvo_SE_ComponentFactoryClass::create());
    std::vector<zg::TargetInfoEntry const*> const all = factoryEntries(factory.factory);
    ASSERT_GT(all.size(), 3u);
    EXPECT_EQ(all[1]->instancePath, "ClkCtrl");
    EXPECT_NE(factory->findTargetInfo("ClkCtrl.clkDiv1"), nullptr);
    std::size_t cpu = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        cpu = all[i]->instancePath == "cpu" ? i : cpu;
    EXPECT_GT(cpu, 1u);
    for (std::size_t i = 2; i < cpu; ++i)
        EXPECT_EQ(all[i]->instancePath.rfind("ClkCtrl.", 0), 0u) << all[i]->instancePath;
    EXPECT_EQ(all.back()->instancePath.rfind("exclusive_monitor_to_SE_ROM", 0), 0u) << all.back()->instancePath;

    // Each child's own entry in row order, its entries together (a bus
    // decoder describes nothing).
    ASSERT_EQ(Component__Halvo_SE::kType.childCount, 36u);
    std::size_t at = 1;
    for (std::size_t row = 0; row < Component__Halvo_SE::kType.childCount; ++row) {
        std::string const name = Component__Halvo_SE::kType.children[row].name;
        SCOPED_TRACE(name);
        Factory own(Component__Halvo_SE::kType.children[row].makeFactory());
        if (own->getNumberOfTargetInfos() == 0)
            continue;
        ASSERT_LT(at, all.size());
        EXPECT_EQ(all[at]->instancePath, name);
        ++at;
        while (at < all.size() && all[at]->instancePath.rfind(name + ".", 0) == 0)
            ++at;
    }
    EXPECT_EQ(at, all.size());

    zg::TargetInfoEntry const* nvm = factory->findTargetInfo("nvm");
    ASSERT_NE(nvm, nullptr);
    EXPECT_STREQ(nvm->targetInfo->targetName, "NVM_OTP");
    // The bus library's slave describes no target of its own.
    EXPECT_EQ(factory->findTargetInfo("nvm.bus_slave"), nullptr);
    EXPECT_EQ(factory->getTargetInfo(factory->getNumberOfTargetInfos()), nullptr);
    EXPECT_EQ(factory->getTargetInfo(-1), nullptr);
}

TEST(HalvoSEDescription, FilteredChildrenHideWhatTheEnclaveSets)
{
    struct Hidden
    {
        char const* child;
        std::vector<char const*> names;
    };
    Hidden const hidden[] = {
        {"cpu", {"NUM_MPU_REGION", "WIC"}},
        {"cpu_labeller", {"label"}},
        {"clk32Mhz", {"mul", "div"}},
        {"clk25khz", {"mul", "div"}},
        {"SysCtrlRegs", {"BootROM_config", "trustedSRAM_config"}},
        {"ChassisCtrlRegs", {"HOST_CPUWAIT_WEN"}},
        {"uart0", {"revision"}},
        {"trustedBootROM", {"size"}},
        {"trustedSRAM", {"size"}},
        {"clockWatcher", {"diagnostics"}},
        {"ppu",
         {"default_pwr_dyn_en", "device_channels", "dynamic_off", "dynamic_on", "dynamic_warm_reset", "full_ret",
          "func_ret", "logic_ret", "mem_off", "mem_ret", "num_opmode_cfg", "revision", "use_active_signal"}},
        {"secenc2ap_mhu_s", {"NUM_CH", "minor_revision", "product_id"}},
        {"secenc2ap_mhu_ns", {"NUM_CH", "minor_revision", "product_id"}},
        {"se_to_extsys0_mhu_s", {"NUM_CH", "minor_revision", "product_id"}},
        {"se_to_extsys0_mhu_ns", {"NUM_CH", "minor_revision", "product_id"}},
        {"firewall", {"BYPASS_IF_ST", "INST_SPT", "LDE_LVL", "MA_SPT",     "ME_LVL",  "MNRS",     "MST_ID_WIDTH",
                      "MXRS",         "NUM_FC",   "NUM_MPE", "NUM_RGN",    "PE_LVL",  "PRIV_SPT", "PROT_SIZE",
                      "RSE_LVL",      "SE_LVL",   "SH_SPT",  "SINGLE_MST", "SRE_LVL", "TE_LVL"}},
        {"sarnic_labeller", {"label"}},
        {"nvm", {"fill1", "fill2", "otp_enabled", "size"}},
    };
    Factory factory(Halvo_SE_ComponentFactoryClass::create());
    for (Hidden const& child : hidden) {
        SCOPED_TRACE(child.child);
        Factory own(createFactoryOf(child.child));
        auto const shown = childParameters(factory.factory, child.child);
        auto const declared = childParameters(own.factory, "");
        EXPECT_NE(factory->findTargetInfo(child.child), nullptr);
        for (char const* name : child.names) {
            EXPECT_EQ(shown.count(name), 0u) << name;
            EXPECT_EQ(declared.count(name), 1u) << name << " is not the child's own";
        }
        // Everything else as the child declares it.
        EXPECT_EQ(shown.size() + child.names.size(), declared.size());
    }
}

TEST(HalvoSEDescription, TwoRepublishedDefaults)
{
    Factory factory(Halvo_SE_ComponentFactoryClass::create());
    auto const cpu = childParameters(factory.factory, "cpu");
    ASSERT_EQ(cpu.count("VTOR"), 1u);
    vexal::VOKAParameterInfo_t const& vtor = *cpu.at("VTOR");
    EXPECT_TRUE(sameRecord(vtor, {0x100000B1, "VTOR", vexal::VOKA_PARAM_BOOL, "", 0, kMin, kMax, 1, "true"}));

    auto const sarnic = childParameters(factory.factory, "sarnic");
    ASSERT_EQ(sarnic.count("OTP_ADDR_WIDTH_DEF"), 1u);
    vexal::VOKAParameterInfo_t const& width = *sarnic.at("OTP_ADDR_WIDTH_DEF");
    Factory own(createFactoryOf("sarnic"));
    auto const declared = childParameters(own.factory, "");
    ASSERT_EQ(declared.count("OTP_ADDR_WIDTH_DEF"), 1u);
    EXPECT_EQ(width.id, declared.at("OTP_ADDR_WIDTH_DEF")->id);
    EXPECT_EQ(width.minValue, 6);
    EXPECT_EQ(width.maxValue, 11);
    EXPECT_EQ(width.defaultValue, 11);
    EXPECT_STREQ(width.defaultString, "0xb");
    EXPECT_STREQ(width.description,
                 "Define OTP address width (0x6=256B, 0x7=512B, 0x8=1024B, 0x9=2048B, 0xa=4096B, 0xb=8192B)");
}

TEST(HalvoSEDescription, UnfilteredChildrenAsTheirFactoriesDescribeThem)
{
    Factory enclave(Halvo_SE_ComponentFactoryClass::create());
    std::size_t checked = 0;
    for (std::size_t row = 0; row < Component__Halvo_SE::kType.childCount; ++row) {
        Meridan_NMS::CompositionChildRow const& child = Component__Halvo_SE::kType.children[row];
        if (child.makeFilter != nullptr)
            continue;
        SCOPED_TRACE(child.name);
        Factory own(child.makeFactory());
        auto const shown = childParameters(enclave.factory, child.name);
        auto const declared = childParameters(own.factory, "");
        ASSERT_EQ(shown.size(), declared.size());
        for (auto const& [key, info] : declared) {
            ASSERT_EQ(shown.count(key), 1u) << key;
            EXPECT_TRUE(sameRecord(*shown.at(key), *info)) << key;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 17u);
}

TEST(HalvoSEDescription, ParameterIdsByWholeName)
{
    struct Case
    {
        char const* name;
        std::uint32_t id;
    } const cases[] = {
        {"diagnostics", 0x10000000},
        {"BootROM_config", 0x100000AD},
        {"trustedSRAM_config", 0x1000003E},
        {"monitor_clocks", 0x10000028},
        {"SECENC_FW_BYPASS", 0x100000AE},
        {"HOST_CPUWAIT_WEN", 0x100000AF},
        {"Diagnostics", 0},
        {"diagnostic", 0},
        {"size", 0},
        {"", 0xFFFFFFFF},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Component__Halvo_SE::lookupParameterId(c.name), c.id);
    }
}

}  // namespace test_halvo_se_description
