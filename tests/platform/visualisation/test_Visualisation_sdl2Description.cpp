// What the window component's factory publishes before any instance exists:
// its thirty parameters in table order with their defaults, then the idler's
// delay_ms under "idler." (has_gui hidden), then the recorder's entries.

#include "platform/visualisation/Visualisation_sdl2.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_visualisation_sdl2_description {

struct Published
{
    std::string name;
    std::uint32_t id;
    std::int64_t defaultValue;
    std::string defaultText;
    std::string description;
};

/// Every entry's parameters, "<entry>.<name>" below the component.
std::vector<Published> published(zg::ComponentFactory* factory)
{
    std::vector<Published> out;
    for (std::uint32_t e = 0; e < factory->getNumberOfTargetInfos(); ++e) {
        zg::TargetInfoEntry const* entry = factory->getTargetInfo(e);
        for (std::uint32_t i = 0; i < entry->parameterCount; ++i) {
            vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[i];
            std::string const prefix = entry->instancePath.empty() ? "" : entry->instancePath + ".";
            out.push_back({prefix + info.name, info.id, info.defaultValue, info.defaultString, info.description});
        }
    }
    return out;
}

TEST(Visualisation_sdl2Description, PublishesItsTableThenTheIdlersDelayThenTimerAndRecorder)
{
    zg::ComponentFactory* factory = Visualisation_sdl2_ComponentFactoryClass::create();
    std::uint32_t const entries = factory->getNumberOfTargetInfos();
    EXPECT_EQ(factory->getNumberOfTargetInfos(), entries) << "described once";
    std::vector<Published> const all = published(factory);

    struct Own
    {
        char const* name;
        std::uint32_t id;
        std::int64_t value;
        char const* text;
    } const own[] = {
        {"trap_key", 0x100000C5, 74, "74"},
        {"rate_limit-enable", 0x100000C6, 0, "false"},
        {"disable_visualisation", 0x10000001, 0, "false"},
        {"window_title", 0x100000C7, 0, "Velmont - %cpu%"},
        {"torv_spec", 0x10000003, 0, "Ferrow mid"},
        {"cluster0_name", 0x10000002, 0, ""},
        {"cluster1_name", 0x100000C8, 0, ""},
        {"cluster2_name", 0x100000C9, 0, ""},
        {"cluster3_name", 0x100000CA, 0, ""},
        {"cluster4_name", 0x100000CB, 0, ""},
        {"cluster5_name", 0x100000CC, 0, ""},
        {"cluster6_name", 0x100000CD, 0, ""},
        {"cluster7_name", 0x100000CE, 0, ""},
        {"cluster8_name", 0x100000CF, 0, ""},
        {"cluster9_name", 0x100000D0, 0, ""},
        {"cluster10_name", 0x100000D1, 0, ""},
        {"cluster11_name", 0x100000D2, 0, ""},
        {"cluster12_name", 0x100000D3, 0, ""},
        {"cluster13_name", 0x100000D4, 0, ""},
        {"cluster14_name", 0x100000D5, 0, ""},
        {"cluster15_name", 0x100000D6, 0, ""},
        {"display_poreset_button", 0x10000005, 0, "false"},
        {"diagnostics", 0x10000000, 0, "0"},
        {"scp_name", 0x10000009, 0, "SCP: Vantel-L17"},
        {"mcp_name", 0x10000006, 0, "MCP: Vantel-L17"},
        {"num_cps", 0x10000007, 1, "0x1"},
        {"display_object", 0x10000004, 0, "0"},
        {"platform_name", 0x100000D7, 0, "Application Processors"},
        {"per_core_clock", 0x10000008, 0, "false"},
        {"is_heterogeneous_cluster", 0x100000D8, 0, "false"},
    };
    ASSERT_GT(all.size(), 31u);
    for (std::size_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(own[i].name);
        EXPECT_EQ(all[i].name, own[i].name);
        EXPECT_EQ(all[i].id, own[i].id);
        EXPECT_EQ(all[i].defaultValue, own[i].value);
        EXPECT_EQ(all[i].defaultText, own[i].text);
    }
    EXPECT_EQ(all[30].name, "idler.delay_ms");
    EXPECT_EQ(all[30].defaultValue, 50);
    EXPECT_EQ(all[30].defaultText, "50");
    EXPECT_EQ(all[30].description,
              "Determines the period, in milliseconds of real time, between gui_callback() calls.");

    // The entries: the component's, the idler's, then the recorder's and its
    // children's (a scheduler component's factory lists nothing for the
    // timer); past delay_ms only the recorder's parameters.
    std::string order;
    for (std::uint32_t e = 0; e < entries; ++e) {
        std::string const path = factory->getTargetInfo(e)->instancePath;
        std::string const child = path.substr(0, path.find('.'));
        if (e == 0 || order.substr(order.rfind(' ') + 1) != child)
            order += " " + child;
    }
    EXPECT_EQ(order, "  idler recorder");
    for (std::size_t i = 31; i < all.size(); ++i)
        EXPECT_EQ(all[i].name.rfind("recorder.", 0), 0u) << all[i].name;
    EXPECT_NE(factory->findTargetInfo("recorder"), nullptr);
    EXPECT_EQ(factory->getTargetInfo(entries), nullptr);
    factory->dereference();
}

}  // namespace test_visualisation_sdl2_description
