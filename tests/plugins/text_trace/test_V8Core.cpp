// A core traced at the 64-bit level: which sources registration attaches and
// when it fails, the 64-bit instruction, 64-bit register, wide register,
// system-register write and generic lines to the byte, and their place in a
// step. The core is the line tests' own, with the stand-in's sources of a
// 64-bit core added and some replaced by rows naming what the lines show.
#include "plugins/text_trace/DorvikV8.h"
#include "plugins/text_trace/V8Core.h"
#include "stand-ins/zentra/TraceTables.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "PellamReader.h"
#include "V8TestCore.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_v8_core {

using namespace dorvik_test;
using namespace pellam_test;
using namespace v8_test;
using dorvik_test::text;
using dorvik_test::value;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

/// A text field's bytes with their final zero, as a model sends them.
template <std::size_t N>
std::string_view withZero(char const (&chars)[N])
{
    return {static_cast<char const*>(chars), N};
}

TEST(V8CoreRegistration, RequiredSourcesByProfileAndOptions)
{
    struct Case
    {
        char const* what;
        V8Setup setup;
        bool registers;
        char const* message;  // a text stderr must hold, or null for none
    };
    Case const cases[] = {
        {"every source", lacking({}), true, nullptr},
        {"A64 without SYSREG_WRITE128", lacking({"SYSREG_WRITE128"}), false,
         "Warning: Could not find SYSREG_WRITE128 source\n"},
        {"A64 without SYSREG_WRITE64", lacking({"SYSREG_WRITE64"}), false,
         "Warning: Could not find SYSREG_WRITE64 source\n"},
        {"A64 without either, trace_cp15 off", lacking({"SYSREG_WRITE64", "SYSREG_WRITE128"}, {value(7, 0)}), true,
         nullptr},
        {"A/R profile needs neither", lacking({"SYSREG_WRITE64", "SYSREG_WRITE128"}, {}, 0), true, nullptr},
        {"M profile needs neither", lacking({"SYSREG_WRITE64", "SYSREG_WRITE128", "CP15_WRITE64"}, {}, 1), true,
         nullptr},
        {"no 64-bit, vector or matrix registers",
         lacking({"CORE_REGS64", "SVE_REG_WRITE", "SVE_REG_UPDATE", "RUSKO_REG_WRITE", "SME_REG_WRITE"}), true,
         nullptr},
        {"no generic sources", lacking({"SIGNAL", "INFO_EXCEPTION_REASON"}), true, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        V8Traced traced(c.setup);
        EXPECT_EQ(traced.result == vexal::VOKA_STATUS_OK, c.registers) << traced.messages;
        if (c.message != nullptr) {
            EXPECT_NE(traced.messages.find(c.message), std::string::npos) << traced.messages;
        }
    }
}

TEST(V8CoreRegistration, Core64SourceWithoutValueFailsRegistration)
{
    V8Setup setup;
    setup.replaced = {row("CORE_REGS64", kCoreRegs64NoValue)};
    V8Traced traced(setup);
    EXPECT_NE(traced.result, vexal::VOKA_STATUS_OK);
    EXPECT_NE(traced.messages.find("VALUE"), std::string::npos) << traced.messages;
}

TEST(V8CoreRegistration, GenericPartsFollowTheSourceList)
{
    struct Case
    {
        char const* what;
        V8Setup setup;
        std::vector<std::string> chain;  // the generic parts, the one made last first
    };
    Case const cases[] = {
        {"both sources", lacking({}), {"SIGNAL", "INFO_EXCEPTION_REASON"}},
        {"SIGNAL only", lacking({"INFO_EXCEPTION_REASON"}), {"SIGNAL"}},
        {"trace_exception_reasons off", lacking({}, {value(205, 0)}), {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        V8Traced traced(c.setup);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        EXPECT_EQ(traced.instance->genericSources(),
                  c.chain.empty() ? std::string() : std::string("INFO_EXCEPTION_REASON,SIGNAL"));
        std::size_t parts = 0;
        for (dorvik::PellamGenericPart const* part = traced.perCore().lastGenericPart(); part != nullptr;
             part = part->previous())
            ++parts;
        EXPECT_EQ(parts, c.chain.size());
        // Each part prints its own source's lines.
        std::string const trace = traced.oneStep([&] {
            traced.fire("SIGNAL", {{"NUMBER", 1}});
            traced.fire("INFO_EXCEPTION_REASON", {{"CODE", 2}});
        });
        std::vector<std::string> printed;
        for (std::string const& line : linesWith(trace, "")) {
            for (std::string const& name : {std::string("SIGNAL:"), std::string("INFO_EXCEPTION_REASON:")}) {
                if (line.compare(0, name.size(), name) == 0)
                    printed.push_back(name.substr(0, name.size() - 1));
            }
        }
        EXPECT_EQ(printed, c.chain) << trace;
    }
}

// Lines, each in a step of its own instruction: the instruction line, then
// the one line of the event.
TEST(V8CoreLines, RegisterAndSystemRegisterLines)
{
    std::vector<uint8_t> const four = {0x04, 0x03, 0x02, 0x01};
    std::vector<uint8_t> const eight = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    std::vector<uint8_t> const sixteen = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                          0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
    std::vector<uint8_t> const three = {0x01, 0x02, 0x03};
    std::vector<uint8_t> const none;
    struct Case
    {
        char const* what;
        char const* source;
        std::vector<Field> fields;
        std::vector<vexal::VOKAParameterValue_t> values;
        char const* line;
    };
    Case const cases[] = {
        {"named 64-bit register",
         "CORE_REGS64",
         {{"ID", 0}, {"VALUE", 0x0123456789abcdef}},
         {},
         "R X0 0123456789ABCDEF"},
        {"unlisted 64-bit register",
         "CORE_REGS64",
         {{"ID", 5}, {"VALUE", 0xfedcba9876543210}},
         {},
         "R regid5 FEDCBA9876543210"},
        {"named by the low 8 bits", "CORE_REGS64", {{"ID", 30}, {"VALUE", 1}}, {}, "R SP_EL1 0000000000000001"},
        {"name cut to 63 characters",
         "CORE_REGS64",
         {{"ID", 31}, {"VALUE", 0}},
         {},
         "R ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABC 0000000000000000"},
        {"4-byte vector value", "SVE_REG_WRITE", {{"ID", 0}, {"VALUE", four}}, {}, "R Z0 01020304"},
        {"8-byte vector value", "SVE_REG_WRITE", {{"ID", 1}, {"VALUE", eight}}, {}, "R Z1 01020304_05060708"},
        {"16-byte value of an unnamed register",
         "SVE_REG_WRITE",
         {{"ID", 7}, {"VALUE", sixteen}},
         {},
         "R regid7 0f0e0d0c_0b0a0908_07060504_03020100"},
        {"empty value, full 32-bit ID", "SVE_REG_UPDATE", {{"ID", 0x10000}, {"VALUE", none}}, {}, "R P0 "},
        {"2-byte matrix ID read as 2 bytes", "SME_REG_WRITE", {{"ID", 5}, {"VALUE", three}}, {}, "R ZA5 030201"},
        {"unnamed SYSREG_WRITE64",
         "SYSREG_WRITE64",
         {{"REGNUM", 0x480}, {"VALUE", 0x1234567890}},
         {},
         "R c1_0_c2_0 00000012:34567890"},
        {"named SYSREG_WRITE64",
         "SYSREG_WRITE64",
         {{"REGNUM", 0x5a8}, {"VALUE", 0xdeadbeef00000001}},
         {},
         "R TTBR0_EL1 deadbeef:00000001"},
        {"empty name counts as none",
         "SYSREG_WRITE64",
         {{"REGNUM", 0x123}, {"VALUE", 0}},
         {},
         "R c0_3_c4_4 00000000:00000000"},
        {"named SYSREG_WRITE128",
         "SYSREG_WRITE128",
         {{"REGNUM", 0x5a8}, {"VALUE", 0x1, 0xabcdef}},
         {},
         "R TTBR0_EL1 0000000000abcdef:0000000000000001"},
        {"unnamed SYSREG_WRITE128",
         "SYSREG_WRITE128",
         {{"REGNUM", 0x480}, {"VALUE", 0x2, 0x3}},
         {},
         "R c1_0_c2_0 0000000000000003:0000000000000002"},
        {"updated-registers prints UPDATED_VALUE",
         "SYSREG_WRITE64",
         {{"REGNUM", 0x5a8}, {"VALUE", 1}, {"UPDATED_VALUE", 2}},
         {value(18, 1)},
         "R TTBR0_EL1 00000000:00000002"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        V8Setup setup;
        setup.values = c.values;
        V8Traced traced(setup);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        std::string const trace = traced.oneStep([&] { traced.fire(c.source, c.fields); });
        EXPECT_EQ(trace, std::string("5 clk IT (5) 00008000 d503201f O : NOP\n5 clk ") + c.line + "\n")
            << traced.messages;
    }
}

TEST(V8CoreLines, SystemRegisterNumberWithoutEnumerationPrintsItsEncodedForm)
{
    V8Setup setup;
    setup.replaced = {row("SYSREG_WRITE64", kSysreg64Numbered)};
    V8Traced traced(setup);
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::string const trace = traced.oneStep([&] { traced.fire("SYSREG_WRITE64", {{"REGNUM", 0x5a8}, {"VALUE", 7}}); });
    EXPECT_EQ(linesWith(trace, "R"), std::vector<std::string>{"R c1_0_c6_5 00000000:00000007"});
}

TEST(V8CoreLines, VectorWritesComeFromTheFirstSourceTheCoreHas)
{
    std::vector<uint8_t> const one = {0xaa};
    V8Traced both;
    ASSERT_EQ(both.result, vexal::VOKA_STATUS_OK) << both.messages;
    std::string const trace = both.oneStep([&] {
        both.fire("RUSKO_REG_WRITE", {{"ID", 0}, {"VALUE", one}});
        both.fire("SVE_REG_WRITE", {{"ID", 0}, {"VALUE", one}});
    });
    EXPECT_EQ(linesWith(trace, "R"), std::vector<std::string>{"R Z0 aa"});

    // (The update source shares the part and its names: it is left out too.)
    V8Traced alternative(lacking({"SVE_REG_WRITE", "SVE_REG_UPDATE"}));
    ASSERT_EQ(alternative.result, vexal::VOKA_STATUS_OK) << alternative.messages;
    std::string const alone = alternative.oneStep([&] {
        alternative.fire("RUSKO_REG_WRITE", {{"ID", 0}, {"VALUE", one}});
    });
    EXPECT_EQ(linesWith(alone, "R"), std::vector<std::string>{"R ALT0 aa"});
}

TEST(V8CoreLines, ProfilesOtherThanA64PrintNoSystemRegisterWrites)
{
    for (uint8_t const profile : {0, 1}) {
        SCOPED_TRACE(profile);
        V8Traced traced(lacking({}, {}, profile));
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
        std::string const trace = traced.oneStep([&] {
            traced.fire("SYSREG_WRITE64", {{"REGNUM", 0x5a8}, {"VALUE", 1}});
        });
        EXPECT_TRUE(linesWith(trace, "R").empty()) << trace;
    }
}

TEST(V8CoreLines, GenericLinesPrintEveryFieldByItsType)
{
    V8Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::string const trace = traced.oneStep([&] {
        traced.fire("SIGNAL", {{"NUMBER", 7}, {"ASSERTED", 1}, {"SIGNAL", 1}, {"DESCRIPTION", withZero("edge")}});
        traced.fire("SIGNAL", {{"NUMBER", 8}, {"ASSERTED", 0}, {"SIGNAL", 9}, {"DESCRIPTION", withZero("")}});
    });
    EXPECT_EQ(linesWith(trace, "SIGNAL"),
              (std::vector<std::string>{"SIGNAL: NUMBER=0x00000007 ASSERTED=Y SIGNAL=nFIQ DESCRIPTION=\"edge\"",
                                        "SIGNAL: NUMBER=0x00000008 ASSERTED=N SIGNAL=?9 DESCRIPTION=\"\""}));
}

TEST(V8CoreLines, AGenericSourceWithoutFieldsPrintsItsNameAlone)
{
    V8Setup setup;
    setup.replaced = {{"INFO_EXCEPTION_REASON", 0, nullptr, 0}};
    V8Traced traced(setup);
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::string const trace = traced.oneStep([&] { traced.fire("INFO_EXCEPTION_REASON"); });
    EXPECT_EQ(trace, "5 clk IT (5) 00008000 d503201f O : NOP\n5 clk INFO_EXCEPTION_REASON\n");
}

TEST(V8CoreLines, GenericSourceOfMoreThan32FieldsPrintsItsFirst32)
{
    static std::array<std::string, 34> const names = [] {
        std::array<std::string, 34> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = "F" + std::to_string(i);
        return made;
    }();
    static std::array<TraceFieldRow, 34> const fields = [] {
        std::array<TraceFieldRow, 34> made{};
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i] = u8(names[i].c_str());
        return made;
    }();
    V8Setup setup;
    setup.replaced = {{"SIGNAL", 0, fields.data(), fields.size()}};
    V8Traced traced(setup);
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::array<TraceValue, 34> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i].integer = i;
    std::string const trace = traced.oneStep([&] { traced.find("SIGNAL")->fire(values.data()); });
    std::string expected = "SIGNAL:";
    static char const kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 32; ++i)
        expected += " F" + std::to_string(i) + "=0x" + kDigits[i / 16] + kDigits[i % 16];
    EXPECT_EQ(linesWith(trace, "SIGNAL"), std::vector<std::string>{expected});
}

TEST(V8CoreLines, AStepPrintsRegistersThenSystemRegistersThenTheLatestGenericSourceFirst)
{
    V8Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::vector<uint8_t> const one = {0x01};
    std::string const trace = traced.oneStep([&] {
        traced.fire("INFO_EXCEPTION_REASON", {{"CODE", 3}});
        traced.fire("SIGNAL", {{"NUMBER", 1}, {"DESCRIPTION", withZero("x")}});
        traced.fire("SYSREG_WRITE128", {{"REGNUM", 0x5a8}, {"VALUE", 1, 0}});
        traced.fire("SYSREG_WRITE64", {{"REGNUM", 0x5a8}, {"VALUE", 2}});
        traced.fire("SME_REG_WRITE", {{"ID", 5}, {"VALUE", one}});
        traced.fire("SVE_REG_WRITE", {{"ID", 0}, {"VALUE", one}});
        traced.fire("CORE_REGS64", {{"ID", 0}, {"VALUE", 3}});
        traced.fire("CORE_REGS", {{"PHYS_ID", 0}, {"VALUE", 4}});
    });
    EXPECT_EQ(trace, "5 clk IT (5) 00008000 d503201f O : NOP\n"
                     "5 clk R r0 00000004\n"
                     "5 clk R X0 0000000000000003\n"
                     "5 clk R Z0 01\n"
                     "5 clk R ZA5 01\n"
                     "5 clk R TTBR0_EL1 0000000000000000:0000000000000001\n"
                     "5 clk R TTBR0_EL1 00000000:00000002\n"
                     "5 clk SIGNAL: NUMBER=0x00000001 ASSERTED=N SIGNAL=nIRQ DESCRIPTION=\"x\"\n"
                     "5 clk INFO_EXCEPTION_REASON: CODE=0x03\n");
}

TEST(V8CoreLines, OutsideTheWindowNothingIsPrinted)
{
    V8Traced traced(lacking({}, {value(14, 6)}));
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::string const trace = traced.oneStep([&] {
        traced.fire("SIGNAL", {{"NUMBER", 1}});
        traced.fire("CORE_REGS64", {{"ID", 0}, {"VALUE", 3}});
        traced.fire("SYSREG_WRITE64", {{"REGNUM", 0x5a8}, {"VALUE", 2}});
    });
    EXPECT_EQ(trace, "");
}

TEST(V8CoreLines, UnbufferedLinesAreWrittenAsTheyCome)
{
    V8Traced traced(lacking({}, {value(20, 1)}));
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    traced.begin(5);
    traced.instruction(0x8000, 5, [&] {
        traced.fire("SIGNAL", {{"NUMBER", 1}});
        EXPECT_NE(readFile(traced.path).find("SIGNAL: NUMBER=0x00000001"), std::string::npos);
        traced.fire("SYSREG_WRITE64", {{"REGNUM", 0x5a8}, {"VALUE", 2}});
        EXPECT_NE(readFile(traced.path).find("R TTBR0_EL1 00000000:00000002"), std::string::npos);
    });
}

TEST(V8CoreLines, TheIndependentReaderParsesTheLines)
{
    V8Traced traced;
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK) << traced.messages;
    std::vector<uint8_t> const sixteen(16, 0x5a);
    traced.oneStep([&] {
        traced.fire("INFO_EXCEPTION_REASON", {{"CODE", 3}});
        traced.fire("SIGNAL", {{"NUMBER", 1}, {"DESCRIPTION", withZero("a b=c")}});
        traced.fire("SYSREG_WRITE128", {{"REGNUM", 0x480}, {"VALUE", 1, 0}});
        traced.fire("SYSREG_WRITE64", {{"REGNUM", 0x5a8}, {"VALUE", 2}});
        traced.fire("SVE_REG_WRITE", {{"ID", 7}, {"VALUE", sixteen}});
        traced.fire("CORE_REGS64", {{"ID", 5}, {"VALUE", 3}});
    });
    auto const [status, output] = readWithReader(traced.path);
    EXPECT_EQ(status, 0) << output;
}

}  // namespace test_v8_core
