#include "Framework/engine/GlobalSystemAttributes.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Attributes : public GlobalSystemAttributes
{
public:
    void configure() override {}
};

struct Rule
{
    bool show;
    char const* pattern;
};

struct VisibilityCase
{
    char const* what;
    std::vector<Rule> rules;
    std::vector<std::pair<char const*, bool>> names;
};

TEST(GlobalSystemAttributes, TheLastMatchingPatternDecides)
{
    VisibilityCase const cases[] = {
        {"no rules: every non-empty name is shown", {}, {{"cpu.clock", true}, {"x", true}, {"", false}}},
        {"hide all, then show some",
         {{false, "*"}, {true, "cpu.*"}},
         {{"cpu.clock", true}, {"ram.size", false}, {"cpu", false}}},
        {"show some, then hide all", {{true, "cpu.*"}, {false, "*"}}, {{"cpu.clock", false}, {"ram.size", false}}},
        {"an empty pattern is not added", {{false, ""}}, {{"cpu.clock", true}}},
        {"unmatched names stay shown", {{false, "ram.?ize"}}, {{"ram.size", false}, {"ram.sizes", true}}},
        {"classes and escapes",
         {{false, "[a-c]x"}, {false, "star\\*"}},
         {{"bx", false}, {"dx", true}, {"star*", false}, {"stars", true}}},
    };
    for (VisibilityCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Attributes attributes;
        for (Rule const& rule : c.rules) {
            if (rule.show)
                attributes.showParameters(rule.pattern);
            else
                attributes.hideParameters(rule.pattern);
        }
        for (auto const& [name, shown] : c.names)
            EXPECT_EQ(shown, attributes.isParameterShown(name)) << name;
    }
}

TEST(GlobalSystemAttributes, MalformedPatternThrowsWhenANameReachesIt)
{
    Attributes attributes;
    attributes.hideParameters("[abc");
    EXPECT_THROW(attributes.isParameterShown("a"), std::runtime_error);
}

TEST(GlobalSystemAttributes, NewestObjectIsTheInstanceUntilItGoes)
{
    {
        Attributes attributes;
        EXPECT_EQ(&attributes, GlobalSystemAttributes::getInstance());
    }
    EXPECT_EQ(nullptr, GlobalSystemAttributes::getInstance());
}

}  // namespace
