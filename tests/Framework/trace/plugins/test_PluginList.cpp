#include "Framework/trace/plugins/PluginList.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace test_plugin_list {

struct NameCase
{
    char const* pluginText;
    char const* name;
};

TEST(PluginList, InstanceNames)
{
    NameCase const cases[] = {
        {"C:\\p\\Dorvik.dll", "Dorvik"},
        {"a:b", "b"},
        {"x/y.z/w", "w"},
        {"lib", "lib"},
        {"/opt/a.b/libx.so.1", "libx.so"},
        {"<<exec_path>>plugins/x.dll", "x"},
        {"<<quiet>>missing.dll", "missing"},
        {"<<quiet>><<exec_path>>y.dll", "y"},
        {"<<internal><InstPrefetch>>", "InstPrefetch"},
        {"<<internal><>>", ""},
        {"<<internal><X", "X"},
        {"dir/", ""},
        {".dll", ""},
        {"", ""},
    };
    for (NameCase const& c : cases) {
        SCOPED_TRACE(c.pluginText);
        EXPECT_EQ(c.name, zg::pluginInstanceName(c.pluginText));
    }
}

struct ListCase
{
    char const* list;
    // Each entry as "name=plug-in text" after its parameters as "[p=v]".
    std::vector<std::string> entries;
    char const* errors;
};

std::string describe(zg::PluginListEntry const& entry)
{
    std::string text;
    for (auto const& parameter : entry.parameters)
        text += "[" + parameter.first + "=" + parameter.second + "]";
    return text + entry.instanceName + "=" + entry.pluginText;
}

TEST(PluginList, Entries)
{
    ListCase const cases[] = {
        {"", {}, ""},
        {"C:\\p\\Dorvik.dll;C:\\q\\Dorvik.dll", {"Dorvik=C:\\p\\Dorvik.dll", "Dorvik=C:\\q\\Dorvik.dll"}, ""},
        {"a.dll;", {"a=a.dll"}, ""},
        {"a.dll;;b.dll", {"a=a.dll", "=", "b=b.dll"}, ""},
        {";", {"="}, ""},
        {"|trace-file=out.log||verbose|C:\\p\\Dorvik.dll",
         {"[trace-file=out.log][verbose=]Dorvik=C:\\p\\Dorvik.dll"},
         ""},
        {"mytrace=<<quiet>>missing.dll", {"mytrace=<<quiet>>missing.dll"}, ""},
        {"InstPrefetch=<<internal><InstPrefetch>>", {"InstPrefetch=<<internal><InstPrefetch>>"}, ""},
        {"<<internal><CPIPerClass>>", {"CPIPerClass=<<internal><CPIPerClass>>"}, ""},
        // The name ends at the first "=", a value may hold more.
        {"|a=b=c|x.dll", {"[a=b=c]x=x.dll"}, ""},
        // A later group of the same name takes its place with the new value.
        {"|a=1||b=2||a=3|x.dll", {"[a=3][b=2]x=x.dll"}, ""},
        {"|a=1|n=p/q=r.dll", {"[a=1]n=p/q=r.dll"}, ""},
        {"||x.dll", {"[=]x=x.dll"}, ""},
        {"|a=1", {"a=1"}, "Error: Mismatched '|' in env_vars[i] at 'a=1'\n"},
        {"|a=1|x.dll;|y.dll", {"[a=1]x=x.dll", "y=y.dll"}, "Error: Mismatched '|' in env_vars[i] at 'y.dll'\n"},
        // The rest of an unmatched group is examined again.
        {"||", {"[=]="}, ""},
        {"|||", {"[=]="}, "Error: Mismatched '|' in env_vars[i] at ''\n"},
    };
    for (ListCase const& c : cases) {
        SCOPED_TRACE(c.list);
        std::ostringstream errors;
        std::vector<std::string> got;
        for (auto const& entry : zg::parsePluginList(c.list, errors))
            got.push_back(describe(entry));
        EXPECT_EQ(c.entries, got);
        EXPECT_EQ(c.errors, errors.str());
    }
}

TEST(PluginList, LongListsKeepEveryEntryAndGroup)
{
    // Many groups and entries of outside text: every entry and group is read,
    // none is lost or merged.
    std::string list;
    for (int i = 0; i < 20000; ++i)
        list += "|p" + std::to_string(i) + "=" + std::to_string(i) + "|";
    list += "x.dll";
    for (int i = 0; i < 20000; ++i)
        list += ";y" + std::to_string(i) + ".dll";
    std::ostringstream errors;
    auto const entries = zg::parsePluginList(list, errors);
    ASSERT_EQ(20001u, entries.size());
    ASSERT_EQ(20000u, entries[0].parameters.size());
    EXPECT_EQ("p19999", entries[0].parameters.back().first);
    EXPECT_EQ("19999", entries[0].parameters.back().second);
    EXPECT_EQ("y19999", entries.back().instanceName);
    EXPECT_EQ("", errors.str());
}

}  // namespace test_plugin_list
