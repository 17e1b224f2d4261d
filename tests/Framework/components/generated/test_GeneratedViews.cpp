/*
 * Checks the generated debug views: the identity each view class reports, how a view is attached
 * to its component, and how the "GetFeatures" bypass command is answered. kViewTypes holds the
 * expected identity of each class and is also compared row by row with kComponentTypes. Views are
 * made through createDebugView, which enters the view in the component and chooses a register
 * table; after that the tests talk to the view through its VOKA calls. The bypass cases compare
 * either with fixed bytes or with what a plain zg::VOKABase answers to the same request.
 */
#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/runtime/FennickComponent.h"

#include "tests/Framework/components/generated/GeneratedViewTestSupport.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace test_generated_views {

using namespace Meridan_NMS;
using generated_test::TestComponent;

// ---- The 44 view classes ----

struct ViewType
{
    // Also the key by which a test finds the matching row of kComponentTypes.
    MakeGeneratedView make;
    char const* targetName;
    char const* targetVersion;
    // The number of the ETFR register, which equals the number of registers listed before it: 0
    // where it stands alone, 9 for Halvo_IORegs, whose others take 0 to 8.
    std::uint32_t etfrId;
    // True for the types that report one memory space; the others report none.
    bool memory;
};

// Lets GoogleTest show a failing parameter by its type name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, ViewType const& type)
{
    return out << type.targetName;
}

// Pastes the type into the class name: VIEW(MMC) becomes &makeGeneratedView<Component__MMC_VOKA>.
#define VIEW(Type) &makeGeneratedView<Component__##Type##_VOKA>
// The order matters: it must be that of kComponentTypes, since a test below compares the two
// tables index by index.
ViewType const kViewTypes[] = {
    {VIEW(Tobral_Timer), "Tobral_Timer", "11.23.25", 1, false},
    {VIEW(Tobral_Watchdog), "Tobral_Watchdog", "11.23.25", 1, false},
    {VIEW(ClockGate), "ClockGate", "unreleased", 0, false},
    {VIEW(ClockSelector), "ClockSelector", "unreleased", 0, false},
    {VIEW(ClockTimerThread64), "ClockTimerThread64", "11.23.25", 0, false},
    {VIEW(ClockTimerThread), "ClockTimerThread", "11.23.25", 0, false},
    {VIEW(CounterModule), "CounterModule", "unreleased", 0, false},
    {VIEW(DummyAPB), "DummyAPB", "unreleased", 0, false},
    {VIEW(FrequencyProbe), "FrequencyProbe", "unreleased", 0, false},
    {VIEW(GIC_adaptor), "GIC_adaptor", "unreleased", 0, false},
    {VIEW(IntelStrataFlashJ3), "IntelStrataFlashJ3", "11.23.25", 0, true},
    {VIEW(Halvo_Boot_InstructionRegs), "Halvo_Boot_InstructionRegs", "unreleased", 1, false},
    {VIEW(Halvo_External_System), "Halvo_External_System", "11.23.25", 0, false},
    {VIEW(Halvo_External_System_Harness_0), "Halvo_External_System_Harness_0", "unreleased", 0, false},
    {VIEW(Halvo_Host), "Halvo_Host", "1.0", 0, false},
    {VIEW(Halvo_Host_System_CtrlRegs), "Halvo_Host_System_CtrlRegs", "unreleased", 1, false},
    {VIEW(Halvo_Host_System_Id), "Halvo_Host_System_Id", "unreleased", 1, false},
    {VIEW(Halvo_IORegs), "Halvo_IORegs", "unreleased", 9, false},
    {VIEW(Halvo_SCCRegs), "Halvo_SCCRegs", "unreleased", 1, false},
    {VIEW(Halvo_SE), "Halvo_SE", "11.23.25", 0, false},
    {VIEW(Halvo_SE_Chassis_CtrlRegs), "Halvo_SE_Chassis_CtrlRegs", "1.0", 1, false},
    {VIEW(Halvo_SE_Interrupt_Collator), "Halvo_SE_Interrupt_Collator", "unreleased", 0, false},
    {VIEW(Halvo_SE_System_CtrlRegs), "Halvo_SE_System_CtrlRegs", "unreleased", 1, false},
    {VIEW(Halvo_SoC), "Halvo_SoC", "0.0.0", 0, false},
    {VIEW(Meridan), "Meridan", "", 0, false},
    {VIEW(Labeller), "Labeller", "unreleased", 0, false},
    {VIEW(MMC), "MMC", "11.23.25", 1, false},
    {VIEW(Brenik_Board), "Brenik_Board", "1.0", 0, false},
    {VIEW(MemoryMappedGenericTimer), "MemoryMappedGenericTimer", "unreleased", 0, false},
    {VIEW(MemoryMappedGenericWatchdog), "MemoryMappedGenericWatchdog", "unreleased", 0, false},
    {VIEW(NVM_OTP), "NVM_OTP", "unreleased", 0, true},
    {VIEW(QD62_Uart), "QD62_Uart", "11.23.25", 1, false},
    {VIEW(QD64_RTC), "QD64_RTC", "11.23.25", 1, false},
    {VIEW(QD66_KMI), "QD66_KMI", "11.23.25", 1, false},
    {VIEW(QD68_MCI), "QD68_MCI", "unreleased", 1, false},
    {VIEW(PS2Keyboard), "PS2Keyboard", "11.23.25", 0, false},
    {VIEW(RAMDevice), "RAMDevice", "unreleased", 0, true},
    {VIEW(QD70_Watchdog), "QD70_Watchdog", "11.23.25", 1, false},
    {VIEW(SchedulerThreadEvent), "SchedulerThreadEvent", "11.23.25", 0, false},
    {VIEW(SchedulerThread), "SchedulerThread", "11.23.25", 0, false},
    {VIEW(SwitchedClockControl), "SwitchedClockControl", "unreleased", 0, false},
    {VIEW(VisEventRecorder), "VisEventRecorder", "unreleased", 0, false},
    {VIEW(Visualisation_sdl2), "Visualisation_sdl2", "unreleased", 0, false},
    {VIEW(WideOrGate), "WideOrGate", "unreleased", 0, false},
};
#undef VIEW

class GeneratedViewTypeTest : public ::testing::TestWithParam<ViewType>
{};

// Each view is made as its component makes it: the types without registers
// of their own through the default table, the others through a table that
// lists the ETFR register after the registers it follows.
TEST_P(GeneratedViewTypeTest, ReportsItsTypeAndItsExtendedTargetFeaturesRegister)
{
    ViewType const& type = GetParam();
    TestComponent component("top.sub:dev0");
    // Makes the component's own table put ETFR at the expected number. It is set before the view
    // is created, and has no bearing on types that use the default table.
    component.registersBeforeETFR = type.etfrId;
    auto const row = std::find_if(std::begin(kComponentTypes), std::end(kComponentTypes),
                                  [&](ComponentTypeRow const& r) { return r.make == type.make; });
    // Stops here if no row has this maker, as the next line dereferences the result.
    ASSERT_NE(row, std::end(kComponentTypes));
    bool const defaultTable = row->registers == RegisterFamily::DefaultETFR;
    // A null table selects the default one. The memory access is handed over for every type, yet
    // only the types with memory may report a space, which is checked below.
    GeneratedVOKAView* view =
        createDebugView(&component, type.make, defaultTable ? nullptr : &TestComponent::registerTable,
                        GeneratedMemoryAccess{16, {}, {}});

    vexal::VOKATargetFeatures_t features;
    ASSERT_EQ(view->VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
    EXPECT_STREQ(features.targetName, type.targetName);
    EXPECT_STREQ(features.targetVersion, type.targetVersion);
    EXPECT_EQ(features.fProfilingAvailable, 0);
    EXPECT_EQ(features.nPCRegNum, 0xFFFFFFFFu);
    EXPECT_EQ(features.nExtendedTargetFeaturesRegNumValid, 1);
    EXPECT_EQ(features.nExtendedTargetFeaturesRegNum, type.etfrId);
    EXPECT_EQ(features.nrMemSpaces, type.memory ? 1u : 0u);
    // The instance name is the part after the colon of "top.sub:dev0".
    EXPECT_EQ(view->getInstanceName(), "dev0");

    std::vector<vexal::VOKARegInfo_t> const map = generated_test::registerMap(*view);
    // Searches by name, not by number, so that the number can be checked as a result of its own.
    auto const etfr = std::find_if(
        map.begin(), map.end(), [](vexal::VOKARegInfo_t const& info) { return std::strcmp(info.name, "ETFR") == 0; });
    ASSERT_NE(etfr, map.end());
    EXPECT_EQ(etfr->regNumber, type.etfrId);
    EXPECT_STREQ(etfr->description, "Extended Target Features");
    EXPECT_EQ(etfr->display, static_cast<std::uint32_t>(vexal::VOKA_REGTYPE_STRING));
    EXPECT_EQ(etfr->attribute, static_cast<std::uint32_t>(vexal::VOKA_REG_READ_ONLY));

    vexal::VOKAReg_t record = generated_test::registerRecord(etfr->regNumber);
    // Filled with 'x' beforehand, so a zero in the first byte proves that the read wrote the
    // component's empty text, and did not just leave the buffer alone.
    std::memset(record.bytes, 'x', sizeof record.bytes);
    std::uint32_t read = 0;
    ASSERT_EQ(view->VOKARegRead(1, &record, &read, true), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(record.bytes[0], 0);
}

// No name function is given, so the cases are numbered; the printed type name tells which one
// failed.
INSTANTIATE_TEST_SUITE_P(AllTypes, GeneratedViewTypeTest, ::testing::ValuesIn(kViewTypes));

TEST(GeneratedViewTest, TheTableHoldsEveryTypeOnce)
{
    ASSERT_EQ(kComponentTypeCount, 44u);
    EXPECT_EQ(std::size(kViewTypes), 44u);
    // Position i must mean the same type in both tables. A new type therefore goes into the same
    // place in each, and both counts of 44 rise with it.
    for (std::size_t i = 0; i < kComponentTypeCount; ++i) {
        SCOPED_TRACE(kViewTypes[i].targetName);
        EXPECT_STREQ(kComponentTypes[i].name, kViewTypes[i].targetName);
        EXPECT_EQ(kComponentTypes[i].make, kViewTypes[i].make);
    }
}

TEST(GeneratedViewTest, AViewWithoutComponentHasAnEmptyInstanceName)
{
    // Built directly, without createDebugView, because there is no component to enter it in. The
    // target name and version come from the class and are reported all the same.
    Component__Meridan_VOKA view(nullptr, nullptr);
    EXPECT_EQ(view.getInstanceName(), "");
    EXPECT_EQ(view.component, nullptr);
    vexal::VOKATargetFeatures_t features;
    ASSERT_EQ(view.VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
    EXPECT_STREQ(features.targetName, "Meridan");
    EXPECT_STREQ(features.targetVersion, "");
}

// ---- View creation ----

TEST(GeneratedViewCreationTest, RecordsConnectsFillsTheOwnMapAndTakesTheDefaultTable)
{
    TestComponent component("top:timer0");
    // What one call of the hook saw: the size of the map on entry and the prefix.
    struct Call
    {
        std::size_t entries;
        std::string prefix;
    };
    std::vector<Call> calls;
    // A binding takes a context pointer and a plain function. The lambda captures nothing, so the
    // unary plus can turn it into a function pointer, and the vector comes back through self.
    component.controlPort().populateVOKAMap.bind(
        &calls, +[](void* self, zg::ZGControlProtocol::VOKAMap& map, std::string const& prefix) {
            static_cast<std::vector<Call>*>(self)->push_back({map.size(), prefix});
        });
    std::string property;
    // Leaves a trace on both sides: the name asked for goes into property and the answer into
    // value, so the test sees the request arrive and the result return.
    component.debugPort().GetProperty.bind(
        &property, +[](void* self, std::string const& name, std::string& value) {
            value = name + "!";
            *static_cast<std::string*>(self) = name;
            return vexal::VOKA_STATUS_OK;
        });

    auto* view = createDebugView<Component__ClockTimerThread_VOKA>(&component);
    EXPECT_EQ(component.getDebugView(), view);
    EXPECT_EQ(view->component, &component);
    // Creation alone calls the hook, once, with a map that is still empty and an empty prefix.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entries, 0u);
    EXPECT_EQ(calls[0].prefix, "");

    // The view's debug port reaches the component's.
    std::string value;
    // Asked on the view's port, answered by the function bound to the component's port: "version"
    // comes back as "version!".
    EXPECT_EQ(view->vokaProtocolPort().GetProperty("version", value), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(property, "version");
    EXPECT_EQ(value, "version!");

    // The default table: the ETFR register alone, id 0, in its own group.
    std::vector<vexal::VOKARegInfo_t> const map = generated_test::registerMap(*view);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_STREQ(map[0].name, "ETFR");
    EXPECT_EQ(map[0].regNumber, 0u);
    // Two places for one expected group, so that a second group would be counted.
    vexal::VOKARegGroup_t groups[2];
    std::uint32_t groupCount = 0;
    ASSERT_EQ(view->VOKARegGetGroups(0, 2, &groupCount, groups), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(groupCount, 1u);
    EXPECT_STREQ(groups[0].name, "ExtendedTargetFeatureRegisterGroup");
}

TEST(GeneratedViewCreationTest, TheETFRRegisterReadsTheComponentsText)
{
    TestComponent component("top:kmi");
    auto* view = createDebugView<Component__PS2Keyboard_VOKA>(&component);
    // Set after the view was created, so the read has to fetch the component's present text. It
    // has 18 characters, two more than the 16 bytes of one record.
    component.extendedTargetFeatures() = "0123456789abcdefXY";
    std::uint32_t read = 0;
    vexal::VOKAReg_t records[2] = {generated_test::registerRecord(0), generated_test::registerRecord(0)};
    // offset128 counts in steps of 16 bytes: offset 0 gives "0123456789abcdef" and offset 1 the
    // remaining "XY" followed by zeros.
    records[1].offset128 = 1;
    ASSERT_EQ(view->VOKARegRead(2, records, &read, false), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(records[0].bytes), 16), "0123456789abcdef");
    EXPECT_STREQ(reinterpret_cast<char const*>(records[1].bytes), "XY");
    // A read-only register: the write is refused by the view, the text stays.
    std::uint32_t written = 0;
    view->VOKARegWrite(1, records, &written, false);
    EXPECT_EQ(component.extendedTargetFeatures(), "0123456789abcdefXY");
}

// The first query after creation merges the views entered for subcomponents.
TEST(GeneratedViewCreationTest, TheFirstQueryMergesTheSubcomponentViews)
{
    TestComponent child("top.board:clock");
    auto* childView = createDebugView<Component__ClockTimerThread_VOKA>(&child);
    TestComponent parent("top:board");
    // Gives the parent R0 in front of its ETFR, so its own registers can be told from the child's
    // single ETFR.
    parent.registersBeforeETFR = 1;
    auto* view = createDebugView<Component__Brenik_Board_VOKA>(&parent, &TestComponent::registerTable);
    // Entered after the parent's view was created and before anything was asked of it, which is
    // the moment the merge depends on.
    view->addSubcomponentView("top.board.clock", childView);

    std::vector<vexal::VOKARegInfo_t> const map = generated_test::registerMap(*view);
    std::vector<std::string> names;
    for (vexal::VOKARegInfo_t const& info : map)
        names.emplace_back(info.name);
    // The parent's registers come first and the child's follow. The two equal names are both kept.
    EXPECT_EQ(names, (std::vector<std::string>{"R0", "ETFR", "ETFR"}));
}

// ---- The bypass command "GetFeatures" ----

struct BypassCase
{
    char const* name;
    std::string command;  ///< the buffer's bytes
    // Passed to the view as it stands and not derived from command: one case gives 0 for a buffer
    // of 12 bytes.
    std::uint32_t commandLength;
    // Passes a null pointer while commandLength stays 12, so the pointer alone causes the refusal.
    bool nullCommand;
    std::uint32_t responseLength;
    bool nullResponse;
    /// Answered by the view: status and the response's first responseLength
    /// bytes. Otherwise the view must answer exactly as zg::VOKABase does.
    bool own;
    // Read only when own is set, like response; the other rows carry placeholders. An empty
    // response means that the bytes are not compared.
    vexal::VOKAReturn_t status;
    std::string response;
};

std::ostream& operator<<(std::ostream& out, BypassCase const& c)
{
    return out << c.name;
}

// The length is spelled out because the terminating zero belongs to the command: 11 letters and
// the zero make 12. Built from the bare literal, the string would stop at 11.
std::string const kGetFeatures("GetFeatures\0", 12);
std::string const kReply("::REZUVAVEV:\0", 13);

// A short buffer gets a cut reply that still ends in zero: 5 bytes hold "::RE" and the zero, 12
// lose just the last colon, 1 holds the zero alone. Text after the keyword does not matter, but a
// length of 11 leaves out the terminator and goes to the base's answer.
BypassCase const kBypassCases[] = {
    {"WholeReply", kGetFeatures, 12, false, 64, false, true, vexal::VOKA_STATUS_OK, kReply},
    {"ReplyCutToFive", kGetFeatures, 12, false, 5, false, true, vexal::VOKA_STATUS_OK, std::string("::RE\0", 5)},
    {"ReplyInThirteen", kGetFeatures, 12, false, 13, false, true, vexal::VOKA_STATUS_OK, kReply},
    {"ReplyInTwelve", kGetFeatures, 12, false, 12, false, true, vexal::VOKA_STATUS_OK,
     std::string("::REZUVAVEV\0", 12)},
    {"ResponseOfOne", kGetFeatures, 12, false, 1, false, true, vexal::VOKA_STATUS_OK, std::string("\0", 1)},
    {"LongerCommand", std::string("GetFeatures now please\0", 23), 23, false, 64, false, true, vexal::VOKA_STATUS_OK,
     kReply},
    {"LengthWithoutTerminator", "GetFeatures", 11, false, 64, false, false, vexal::VOKA_STATUS_OK, ""},
    {"PartOfTheKeyword", std::string("GetFeat\0", 8), 8, false, 64, false, false, vexal::VOKA_STATUS_OK, ""},
    {"OtherCommand", std::string("Version\0", 8), 8, false, 64, false, false, vexal::VOKA_STATUS_OK, ""},
    {"NullCommand", "", 12, true, 64, false, true, vexal::VOKA_STATUS_IllegalArgument, ""},
    {"ZeroCommandLength", kGetFeatures, 0, false, 64, false, true, vexal::VOKA_STATUS_IllegalArgument, ""},
    {"NullResponse", kGetFeatures, 12, false, 64, true, true, vexal::VOKA_STATUS_IllegalArgument, ""},
    {"ZeroResponseLength", kGetFeatures, 12, false, 0, false, true, vexal::VOKA_STATUS_IllegalArgument, ""},
};

class GetFeaturesBypassTest : public ::testing::TestWithParam<BypassCase>
{};

TEST_P(GetFeaturesBypassTest, AnswersAsTheTableSays)
{
    BypassCase const& c = GetParam();
    TestComponent component("top:uart0");
    auto* view = createDebugView<Component__QD62_Uart_VOKA>(&component);

    // Exactly as long as the command length says, so a read past it is caught.
    std::vector<char> command(c.command.begin(), c.command.end());
    char const* commandArgument = c.nullCommand ? nullptr : command.data();
    // One byte more than the view is told of. That last '#' must survive, or the reply ran past
    // the given length.
    std::vector<char> response(c.responseLength + 1, '#');
    char* responseArgument = c.nullResponse ? nullptr : response.data();
    vexal::VOKAReturn_t const status =
        view->VOKAXfaceBypass(c.commandLength, commandArgument, c.responseLength, responseArgument);

    // These rows have a fixed answer; the others go on to the comparison with the base class
    // below.
    if (c.own) {
        EXPECT_EQ(status, c.status);
        if (!c.response.empty()) {
            EXPECT_EQ(std::string(response.data(), c.response.size()), c.response);
        }
        EXPECT_EQ(response[c.responseLength], '#');
        return;
    }
    // The reference for commands the view does not answer itself: a base view with the same
    // instance name and no own handling of "GetFeatures".
    zg::VOKABase base("uart0", nullptr);
    std::vector<char> expected(c.responseLength + 1, '#');
    EXPECT_EQ(status, base.VOKAXfaceBypass(c.commandLength, commandArgument, c.responseLength, expected.data()));
    // Both buffers started out full of '#', so bytes that were left untouched have to agree too,
    // the extra one at the end included.
    EXPECT_EQ(std::string(response.begin(), response.end()), std::string(expected.begin(), expected.end()));
}

// The names serve directly as test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GetFeaturesBypassTest, ::testing::ValuesIn(kBypassCases),
                         [](::testing::TestParamInfo<BypassCase> const& info) { return info.param.name; });

}  // namespace test_generated_views
