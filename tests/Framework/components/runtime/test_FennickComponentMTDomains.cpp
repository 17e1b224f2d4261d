#include "Framework/components/runtime/FennickComponent.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_fennick_component_mtdomains {

using Messages = std::vector<std::pair<std::string, int>>;

struct Case
{
    char const* name;
    char const* toolConfig;  // null: property absent
    char const* domains;     // null: property absent
    char const* report;      // null: no message
};

TEST(FennickComponentMTDomainsTest, ProblemsBecomeOneErrorMessage)
{
    Case const cases[] = {
        {"absent", nullptr, nullptr, nullptr},
        {"empty", "", "", nullptr},
        {"valid", "threads(2)", "cpu($n)", nullptr},
        {"unknown reference in the tool configuration", "pool($missing)", nullptr,
         "top.x: Couldn't substitute parameters into mtdomains_tool_config:-\n"
         "    pool($missing)\n"
         "          ^--- HERE\n"},
        {"unknown references in two domain names", nullptr, "a$p(x), b$q(y)",
         "top.x: Substituting parameters into domain names in the mtdomain property failed:-\n"
         "    a$p(x), b$q(y)\n"
         "      ^--- HERE\n"
         "              ^--- HERE\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FennickComponent::PropertyEntry> table;
        if (c.toolConfig != nullptr)
            table.push_back({"mtdomains_tool_config", c.toolConfig, 0});
        if (c.domains != nullptr)
            table.push_back({"mtdomains", c.domains, 0});
        table.push_back({nullptr, nullptr, 0});
        auto* component = new FennickComponent("top:x", nullptr, zg::Params{{"n", "2"}}, table.data());
        zg::ZGControlProtocol parentSide;
        Messages received;
        parentSide.message.bind(
            &received, +[](void* self, std::string const& text, int severity) {
                static_cast<Messages*>(self)->emplace_back(text, severity);
            });
        zg::Port::connectToWithResult(&parentSide, &component->controlPort());
        FennickComponent::MTDomainSettings settings;
        component->parseMTDomains(settings);
        component->deliverPendingMessages();
        EXPECT_EQ(settings.error, c.report != nullptr);
        EXPECT_EQ(component->hasConfigurationError(), c.report != nullptr);
        if (c.report == nullptr)
            EXPECT_TRUE(received.empty());
        else
            EXPECT_EQ(received, (Messages{{c.report, -1}}));
        delete component;
    }
}

TEST(FennickComponentMTDomainsTest, ToolConfigTermsAreKeptWithTheirPositions)
{
    FennickComponent::PropertyEntry const table[] = {{"mtdomains_tool_config", "pool($n, x), t(y)", 0},
                                                     {nullptr, nullptr, 0}};
    auto* component = new FennickComponent("top:x", nullptr, zg::Params{{"n", "16"}}, table);
    FennickComponent::MTDomainSettings settings;
    component->parseMTDomains(settings);
    EXPECT_FALSE(settings.error);
    EXPECT_EQ(settings.toolConfig, "pool($n, x), t(y)");
    EXPECT_EQ(settings.substitutedToolConfig, "pool(16, x), t(y)");
    ASSERT_EQ(settings.toolConfigTerms.size(), 2u);
    EXPECT_EQ(settings.toolConfigTerms[0].name, "pool");
    EXPECT_EQ(settings.toolConfigTerms[0].position, 0);
    EXPECT_EQ(settings.toolConfigTerms[0].arguments,
              (std::vector<std::pair<std::string, std::int32_t>>{{"16", 5}, {"x", 9}}));
    EXPECT_EQ(settings.toolConfigTerms[1].name, "t");
    EXPECT_EQ(settings.toolConfigTerms[1].position, 13);
    delete component;
}

}  // namespace test_fennick_component_mtdomains
