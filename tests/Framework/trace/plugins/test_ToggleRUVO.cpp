#include "Framework/trace/plugins/ToggleRUVOControl.h"
#include "Framework/trace/plugins/ToggleRUVOMatcher.h"
#include "Framework/trace/plugins/ToggleRUVOProfile.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ToggleInterface::ToggleRUVOControl;
using ToggleInterface::ToggleRUVOMatcher;
using ToggleInterface::ToggleRUVOProfile;

using Log = std::vector<std::string>;

// A trace plug-in's toggle face: each call is one entry of the shared log.
class FakeUnit : public ToggleInterface::ToggleRUVOInterface
{
public:
    FakeUnit(std::string name, Log& log, bool offersInterface)
        : name_(std::move(name)), log_(log), offersInterface_(offersInterface)
    {
    }
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override
    {
        if (!offersInterface_ || std::strcmp(name, "ToggleRUVOInterface") != 0 || minRevision > 0)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = 0;
        return this;
    }
    void Enable() override { log_.push_back("Enable " + name_); }
    void Disable() override { log_.push_back("Disable " + name_); }

private:
    std::string name_;
    Log& log_;
    bool offersInterface_;
};

// Units A and B; a component with the units' name prefix that does not offer
// the interface; one offering it under another name, which is no unit.
class ToggleRUVOTest : public ::testing::Test
{
protected:
    ToggleRUVOTest()
    {
        add("ToggleRUVOInterfaceA", "A", true);
        add("ToggleRUVOInterfaceB", "B", true);
        add("ToggleRUVOInterfaceBroken", "Broken", false);
        add("Other", "Other", true);
    }

    void add(char const* component, char const* name, bool offersInterface)
    {
        units_.push_back(std::make_unique<FakeUnit>(name, log_, offersInterface));
        registry_.registerComponent(component, units_.back().get());
    }

    Log log_;
    zg::SimpleComponentRegistry registry_;
    std::vector<std::unique_ptr<FakeUnit>> units_;
};

struct ProfileCase
{
    char const* name;
    std::vector<char const*> configurations;
    std::vector<char const*> lines;
    // Unit calls; "> " and a line mark where that line was processed.
    Log log;
    char const* warnings;
    char const* errors;
    bool active;
};

void PrintTo(ProfileCase const& c, std::ostream* out)
{
    *out << c.name;
}

class ToggleRUVOProfiles : public ToggleRUVOTest, public ::testing::WithParamInterface<ProfileCase>
{};

const ProfileCase kProfileCases[] = {
    {"StartOnly",
     {R"({"start": "Test0"})"},
     {"Test", "Test0", "Test0", "Test Passed!"},
     {"Disable A", "Disable B", "> Test", "> Test0", "Enable A", "Enable B", "> Test0", "> Test Passed!"},
     "",
     "",
     true},
    {"StartAndStopMatchExactly",
     {R"({"start": "Test0", "stop": "Test Passed!"})"},
     {"Test", "Test0", "Test Passed", "Test Passed!", "Test0"},
     {"Disable A", "Disable B", "> Test", "> Test0", "Enable A", "Enable B", "> Test Passed", "> Test Passed!",
      "Disable A", "Disable B", "> Test0", "Enable A", "Enable B"},
     "",
     "",
     true},
    {"StopSubstrDisablesForGood",
     {R"({"stop_substr": "root>"})"},
     {"root", "login: root> ls", "root>"},
     {"> root", "> login: root> ls", "Disable A", "Disable B", "> root>"},
     "",
     "",
     true},
    {"SubstrAndExactMethodsByName",
     {R"({"start_substr": "go", "stop_exact": "halt"})"},
     {"let's go!", "halt now", "halt"},
     {"Disable A", "Disable B", "> let's go!", "Enable A", "Enable B", "> halt now", "> halt", "Disable A",
      "Disable B"},
     "",
     "",
     true},
    {"UnknownMethodWarnsAndMatchesExactly",
     {R"({"start_regex": "Go"})"},
     {"Go!", "Go"},
     {"Disable A", "Disable B", "> Go!", "> Go", "Enable A", "Enable B"},
     "Method 'regex' is not a valid method. Using 'exact' method instead. \n"
     "Please refer to the 'help' parameter for a list of all valid methods.\n",
     "",
     true},
    {"EmptyMethodNameWarns",
     {R"({"stop_": "x"})"},
     {"x"},
     {"> x", "Disable A", "Disable B"},
     "Method '' is not a valid method. Using 'exact' method instead. \n"
     "Please refer to the 'help' parameter for a list of all valid methods.\n",
     "",
     true},
    {"SecondStartKeyIsIgnored",
     {R"({"start": "one", "start_substr": "two"})"},
     {"two", "one"},
     {"Disable A", "Disable B", "> two", "> one", "Enable A", "Enable B"},
     "Detect multiple occurrences of start which may only appear once in a group.\n"
     "Ignoring the additional occurrence.\n",
     "",
     true},
    {"NamedUnitsInOrderAndTwice",
     {R"({"start": "Go", "units": ["B", "", "A", "B"]})"},
     {"Go"},
     {"Disable B", "Disable A", "Disable B", "> Go", "Enable B", "Enable A", "Enable B"},
     "",
     "",
     true},
    {"MissingRequiredUnitInstallsNothing",
     {R"({"start": "Go", "units": ["Missing"]})"},
     {"Go"},
     {"> Go"},
     "",
     "Missing trace plugin: Missing. If this was intended then add the argument in the JSON: \"required\" : false\n\n",
     false},
    {"MissingUnitNotRequiredTakesAllUnits",
     {R"({"start": "Go", "units": ["Missing"], "required": false})"},
     {"Go"},
     {"Disable A", "Disable B", "> Go", "Enable A", "Enable B"},
     "",
     "",
     true},
    {"RequiredAsTextWarnsAndStaysTrue",
     {R"({"start": "Go", "units": ["Missing", "A"], "required": "false"})"},
     {"Go"},
     {"> Go"},
     "Expected the value of the key required to be atrue.\n"
     "Instead got type string. Setting this value to default instead.\n"
     "Expected the value of the key required to be atrue.\n"
     "Instead got type string. Setting this value to default instead.\n",
     "Missing trace plugin: Missing. If this was intended then add the argument in the JSON: \"required\" : false\n\n",
     false},
    {"ComponentWithoutInterfaceIsNoUnit",
     {R"({"start": "Go", "units": ["Broken"]})"},
     {"Go"},
     {"> Go"},
     "",
     "ToggleRUVOInterfaceBroken was found, but it does not support the ToggleRUVOInterface.\n"
     "Missing trace plugin: Broken. If this was intended then add the argument in the JSON: \"required\" : false\n\n",
     false},
    {"EmptyProfileIsSkippedWithItsIndex",
     {R"([{}, {"start": "Go"}, {"start": ""}])"},
     {"Go"},
     {"Disable A", "Disable B", "> Go", "Enable A", "Enable B"},
     "At index: 0 of JSON. An empty start token and empty stop token are not allowed at the same time.\n"
     "Skipping this profile.\n"
     "At index: 1 of JSON. An empty start token and empty stop token are not allowed at the same time.\n"
     "Skipping this profile.\n",
     "",
     true},
    {"InvalidParameterDropsThatAndLaterProfiles",
     {R"([{"start": "Go"}, {"colour": "red", "start": "Run"}, {"start": "Fly"}])"},
     {"Run", "Fly", "Go"},
     {"Disable A", "Disable B", "> Run", "> Fly", "> Go", "Enable A", "Enable B"},
     "",
     "Parameter colour is not a valid parameter. Use the 'help' argument to see a list of valid parameters\n",
     true},
    {"ValuesOfWrongTypeTakeDefaults",
     {R"([{"start": 5, "stop": "x"}, {"start": "Go", "units": "A"}, {"start": "Run", "units": [null, "B"]}])"},
     {"Go", "Run"},
     {"Disable A", "Disable B", "Disable B", "> Go", "Enable A", "Enable B", "> Run", "Enable B"},
     "Expected the value of the key start to be astring.\n"
     "Instead got type integer. Setting this value to default instead.\n"
     "Expected the value of the key units to be aarray.\n"
     "Instead got type string. Setting this value to default instead.\n"
     "Expected the value of the key units to be astring.\n"
     "Instead got type null. Setting this value to default instead.\n",
     "",
     true},
    {"ArrayElementThatIsNoObjectIsAnEmptyProfile",
     {R"([7, {"start": "Go"}])"},
     {},
     {"Disable A", "Disable B"},
     "At index: 0 of JSON. An empty start token and empty stop token are not allowed at the same time.\n"
     "Skipping this profile.\n",
     "",
     true},
    {"TopLevelOfOtherTypeWarns",
     {R"("start")"},
     {"start"},
     {"> start"},
     "Top level of JSON parameter given does not start with either an array or object.\n",
     "",
     true},
    {"SyntaxErrorAddsTheReaderText",
     {R"({"start" "Go"})"},
     {"Go"},
     {"> Go"},
     "",
     "Error: Number has no integral part\nat line 0 column 0\n"
     "Error: Invalid string\nat line 0 column 0\n\n",
     false},
    {"TextAfterTheValueIsRefused",
     {R"({"start": "Go"} {"start": "Run"})"},
     {"Go"},
     {"> Go"},
     "",
     "Error: Number has no integral part\nat line 0 column 0\n"
     "Error: Invalid string\nat line 0 column 0\n"
     "Error: Number has no integral part\nat line 0 column 10\n"
     "Error: Non-whitespace characters found after object\nat line 0 column 16\n\n",
     false},
    {"ConfigurationsAccumulate",
     {R"({"start": "Go", "units": ["A"]})", R"({"start_substr": "Run", "units": ["B"], "extra": 1})"},
     {"Go"},
     {"Disable A", "> Go", "Enable A"},
     "",
     "Parameter extra is not a valid parameter. Use the 'help' argument to see a list of valid parameters\n",
     true},
    {"ErrorsOfAnEarlierConfigurationBlockLaterProfiles",
     {R"({"start": "Go", "units": ["Missing"]})", R"({"start": "Run"})"},
     {"Run"},
     {"> Run"},
     "",
     "Missing trace plugin: Missing. If this was intended then add the argument in the JSON: \"required\" : false\n\n",
     false},
};

TEST_P(ToggleRUVOProfiles, SwitchUnitsAndReport)
{
    ProfileCase const& c = GetParam();
    ToggleRUVOControl control;
    std::pair<std::string, std::string> texts;
    for (char const* configuration : c.configurations)
        texts = control.configure(configuration, &registry_);
    for (char const* line : c.lines) {
        log_.push_back(std::string("> ") + line);
        control.processLine(line);
    }
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(texts.first, c.warnings);
    EXPECT_EQ(texts.second, c.errors);
    EXPECT_EQ(control.isActive(), c.active);
}

INSTANTIATE_TEST_SUITE_P(ToggleRUVO, ToggleRUVOProfiles, ::testing::ValuesIn(kProfileCases),
                         [](::testing::TestParamInfo<ProfileCase> const& info) { return info.param.name; });

TEST_F(ToggleRUVOTest, WithoutRegistryNothingIsInstalled)
{
    ToggleRUVOControl control;
    std::pair<std::string, std::string> texts = control.configure(R"({"start": "Go", "units": ["A"]})", nullptr);
    control.processLine("Go");
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(texts.first, "");
    EXPECT_EQ(texts.second, "Component registry is a nullptr\n"
                            "Missing trace plugin: A. If this was intended then add the argument in the JSON: "
                            "\"required\" : false\n\n");
    EXPECT_FALSE(control.isActive());
    EXPECT_TRUE(control.matcher().profiles().empty());
}

TEST_F(ToggleRUVOTest, ReconfiguringSwitchesEveryEarlierProfileAgain)
{
    ToggleRUVOControl control;
    control.configure(R"([{"start": "Go", "units": ["A"]}, {"stop": "Halt", "units": ["B"]}])", &registry_);
    control.processLine("Go");
    control.processLine("Halt");
    control.configure(R"({"stop": "End", "units": ["A"]})", &registry_);
    EXPECT_EQ(log_, (Log{"Disable A", "Enable A", "Disable B", "Disable A", "Enable B"}));
}

// The serial port configures at every reset with the same text: each reset
// puts the installed profiles back in their starting state and adds none, so
// every token switches each unit once.
struct ResetCase
{
    char const* name;
    char const* configuration;
    // A null step is a reset (the configuration again), any other a line.
    std::vector<char const*> steps;
    // Enable and disable calls of units A and B.
    int aEnabled, aDisabled, bEnabled, bDisabled;
    char const* warnings;
};

void PrintTo(ResetCase const& c, std::ostream* out)
{
    *out << c.name;
}

class ToggleRUVOResets : public ToggleRUVOTest, public ::testing::WithParamInterface<ResetCase>
{
protected:
    int count(std::string const& call) const { return static_cast<int>(std::count(log_.begin(), log_.end(), call)); }
};

const ResetCase kResetCases[] = {
    {"TwoResetsThenStartAndStop",
     R"({"start": "Go", "stop": "Halt"})",
     {nullptr, nullptr, "Go", "Halt"},
     1,
     2,
     1,
     2,
     ""},
    {"ResetAfterTheStartTokenWaitsForItAgain",
     R"({"start": "Go", "stop": "Halt", "units": ["A"]})",
     {nullptr, "Go", nullptr, "Halt", "Go"},
     2,
     2,
     0,
     0,
     ""},
    {"StartOnly", R"({"start": "Go"})", {nullptr, "Go", nullptr, "Go"}, 2, 2, 2, 2, ""},
    {"StopOnlyIsEnabledAgainAtReset", R"({"stop": "Halt"})", {nullptr, "Halt", nullptr, "Halt"}, 1, 2, 1, 2, ""},
    {"WarningsAreNotRepeated",
     R"({"start_first": "Go"})",
     {nullptr, nullptr},
     0,
     1,
     0,
     1,
     "Method 'first' is not a valid method. Using 'exact' method instead. \n"
     "Please refer to the 'help' parameter for a list of all valid methods.\n"},
};

TEST_P(ToggleRUVOResets, EachTokenSwitchesEachUnitOnce)
{
    ResetCase const& c = GetParam();
    ToggleRUVOControl control;
    std::pair<std::string, std::string> texts;
    for (char const* step : c.steps) {
        if (step == nullptr)
            texts = control.configure(c.configuration, &registry_);
        else
            control.processLine(step);
    }
    EXPECT_EQ(count("Enable A"), c.aEnabled);
    EXPECT_EQ(count("Disable A"), c.aDisabled);
    EXPECT_EQ(count("Enable B"), c.bEnabled);
    EXPECT_EQ(count("Disable B"), c.bDisabled);
    EXPECT_EQ(control.matcher().profiles().size(), 1U);
    EXPECT_EQ(texts.first, c.warnings);
    EXPECT_EQ(texts.second, "");
}

INSTANTIATE_TEST_SUITE_P(ToggleRUVO, ToggleRUVOResets, ::testing::ValuesIn(kResetCases),
                         [](::testing::TestParamInfo<ResetCase> const& info) { return info.param.name; });

TEST_F(ToggleRUVOTest, HiddenUnitIsFoundByNameButNotByDefault)
{
    registry_.hideComponent("ToggleRUVOInterfaceB");
    ToggleRUVOControl control;
    control.configure(R"([{"start": "Go"}, {"start": "Run", "units": ["B"]}])", &registry_);
    EXPECT_EQ(log_, (Log{"Disable A", "Disable B"}));
}

TEST(ToggleRUVOControl, InactiveUntilConfigured)
{
    ToggleRUVOControl control;
    EXPECT_FALSE(control.isActive());
    EXPECT_EQ(std::string(ToggleRUVOControl::helpText()).rfind("The configuration is JSON formatted.\n", 0), 0U);
}

TEST(ToggleRUVOControl, HelpExamplesConfigureCleanly)
{
    zg::SimpleComponentRegistry registry;
    Log log;
    FakeUnit dorvik("Dorvik", log, true);
    FakeUnit other("Other", log, true);
    registry.registerComponent("ToggleRUVOInterfaceDorvik", &dorvik);
    registry.registerComponent("ToggleRUVOInterfaceOther", &other);
    const std::string help = ToggleRUVOControl::helpText();
    size_t const first = help.find("\nExamples:\n");
    size_t const last = help.find("\nNotes:\n");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    // Between the two headings each example is indented by four blanks, a
    // continued one by five; the lines that explain them by two.
    std::vector<std::string> examples;
    for (size_t at = help.find("\n    ", first); at < last; at = help.find("\n    ", at + 1)) {
        size_t end = help.find('\n', at + 1);
        std::string line = help.substr(at + 5, end - at - 5);
        if (line[0] == ' ' && !examples.empty())
            examples.back() += line;
        else
            examples.push_back(line);
    }
    ASSERT_EQ(examples.size(), 3U);
    for (std::string const& example : examples) {
        SCOPED_TRACE(example);
        ToggleRUVOControl control;
        std::pair<std::string, std::string> texts = control.configure(example, &registry);
        EXPECT_EQ(texts.first, "");
        EXPECT_EQ(texts.second, "");
        EXPECT_FALSE(control.matcher().profiles().empty());
    }
}

struct MatchCase
{
    char const* line;
    char const* token;
    int32_t method;
    bool matches;
};

TEST(ToggleRUVOMatcher, Matches)
{
    const MatchCase cases[] = {
        {"Test0", "Test0", ToggleRUVOProfile::kExact, true},
        {"Test0", "Test", ToggleRUVOProfile::kExact, false},
        {"Test", "Test0", ToggleRUVOProfile::kExact, false},
        {"\nTest\n", "Test", ToggleRUVOProfile::kExact, true},
        {"\nTest", "Test", ToggleRUVOProfile::kExact, true},
        {"\n\nTest", "Test", ToggleRUVOProfile::kExact, false},
        {"Test\n\n", "Test\n", ToggleRUVOProfile::kExact, true},
        {"\n", "", ToggleRUVOProfile::kExact, true},
        {"line", "", ToggleRUVOProfile::kExact, false},
        {"a root> b", "root>", ToggleRUVOProfile::kSubstr, true},
        {"root", "root>", ToggleRUVOProfile::kSubstr, false},
        {"line", "", ToggleRUVOProfile::kSubstr, true},
        {"line", "line", 2, false},
    };
    for (MatchCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" \"" << c.token << "\" " << c.method);
        EXPECT_EQ(ToggleRUVOMatcher::matches(c.line, c.token, c.method), c.matches);
    }
}

}  // namespace
