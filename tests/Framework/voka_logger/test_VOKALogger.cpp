// The logger around one target: construction, the parameter file and its
// switches and window, list records, the logger's own interface, callback and
// disassembler proxies, names and cache descriptions learnt from results,
// bounded texts, and a log file that cannot be opened.

#include "Framework/voka_logger/VOKALogger.h"

#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/Framework/voka_logger/support/RecordingVOKA.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VOKA2Logger;
using namespace voka_logger_test;

namespace {

/// A recording target and the base name of a log in a directory of its own.
struct Logged
{
    zg_test::TempDir dir{"voka_logger"};
    std::string base = dir.file("VOKAlog-top.fake");
    RecordingVOKA target;

    std::string text() const { return readFile(logPath(base)); }
};

TEST(VOKALogger, NullTargetThrowsAndOpensNothing)
{
    zg_test::TempDir dir("voka_logger");
    ChildResult const child = runInChild([&] {
        if (chdir(dir.path().c_str()) != 0)
            return 2;
        try {
            VOKALogger logger(nullptr, "VOKAlog-none", "");
        } catch (VOKALoggerException const& e) {
            std::printf("%s", e.what());
            return 0;
        }
        return 1;
    });
    EXPECT_TRUE(child.exited && child.status == 0);
    EXPECT_EQ(child.output, "Uninitialised VOKA object");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(VOKALogger, LogFileInTheCurrentDirectoryNamedAfterInstanceAndProcess)
{
    zg_test::TempDir dir("voka_logger");
    ChildResult const child = runInChild([&] {
        if (chdir(dir.path().c_str()) != 0)
            return 2;
        RecordingVOKA target;
        VOKALogger logger(&target, "VOKAlog-top.cluster.cpu0", "");
        logger.VOKAExecStop();
        std::printf("%d", static_cast<int>(getpid()));
        return 0;
    });
    ASSERT_TRUE(child.exited && child.status == 0);
    std::string const text = readFile(dir.file("VOKAlog-top.cluster.cpu0-" + child.output + ".xml"));
    EXPECT_EQ(lines(text)[1], "<VOKAlog-top.cluster.cpu0-" + child.output);
    EXPECT_EQ(recordsPerCall(text), "1");
    EXPECT_NE(text.find("    <VOKAExecStop call_num=\"1\""), std::string::npos);
}

/// Twelve calls: Stop, Continue, the two forms of GetPC (with its flag
/// first), GetExceptions, then Stop seven times.
void twelveCalls(vexal::VOKA& voka)
{
    voka.VOKAExecStop();
    voka.VOKAExecContinue();
    bool isVirtual = false;
    voka.VOKAGetPC(isVirtual);
    voka.VOKAGetPC_bool();
    uint32_t count = 0;
    vexal::VOKAException_t exceptions[1] = {};
    voka.VOKAExecGetExceptions(0, 1, &count, exceptions);
    for (int i = 0; i < 7; ++i)
        voka.VOKAExecStop();
}

TEST(VOKALogger, ParameterFileSwitchesAndWindow)
{
    std::string const refused = " does not represent a valid method identifier, unable to process the line.\n";
    struct
    {
        char const* title;
        char const* file;  // null: no parameter file
        char const* records;
        std::string output;
    } const cases[] = {
        {"no parameter file", nullptr, "111111111111", ""},
        {"a method switched off", "VOKAExecStop\n", "011110000000", ""},
        {"a leading blank hides the line", " VOKAExecStop\n", "111111111111", ""},
        {"a trailing blank makes it no identifier", "VOKAExecStop \n", "111111111111", "VOKAExecStop " + refused},
        {"an unknown name", "VOKAExecStep\n", "111111111111", "VOKAExecStep" + refused},
        {"identifiers as the tables spell them", "VOKAExecGetExeptions\nVOKAExecGetExceptions\n", "111101111111",
         "VOKAExecGetExceptions" + refused},
        {"the form of GetPC with its flag", "VOKAGetPC_bool\n", "110111111111", ""},
        {"the form of GetPC without", "VOKAGetPC\n", "111011111111", ""},
        {"from call 5 on", "fromCallNo=5\n", "000011111111", ""},
        {"calls 5 to 7", "toCallNo=7\nfromCallNo=5\n", "000011100000", ""},
        {"equal bounds open the window", "fromCallNo=3\ntoCallNo=3\n", "111111111111", ""},
        {"one line sets only the first key", "fromCallNo=10 toCallNo=20\n", "000000000111", ""},
        {"a last call below the first", "fromCallNo=9\ntoCallNo=2\n", "000000001111", ""},
        {"a later line overrides", "fromCallNo=2\nfromCallNo=11\n", "000000000011", ""},
        {"comments and carriage returns", "# VOKAExecStop\r\nVOKAExecContinue\r\n", "101111111111", ""},
        {"a last line without line end", "VOKAExecContinue", "101111111111", ""},
        {"proxy identifiers", "RecuieveModeName\nGetDisassembly\nModeChange\nReceiveModeName\n", "111111111111",
         "ReceiveModeName" + refused},
        {"switch and window together", "# calls 100 to 200\nVOKAExecContinue\nfromCallNo=100\ntoCallNo=200\n",
         "000000000000", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        Logged l;
        std::string const parameters = c.file != nullptr ? l.dir.write("params.txt", c.file) : std::string();
        testing::internal::CaptureStdout();
        {
            VOKALogger logger(&l.target, l.base, parameters);
            twelveCalls(logger);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        std::string const text = l.text();
        EXPECT_EQ(recordsPerCall(text), c.records);
        EXPECT_NE(text.find("    <VOKAExecStop call_num=\"12\""), std::string::npos) << "every call has its element";
    }
}

TEST(VOKALogger, UnreadableParameterFileLeavesEverythingLogged)
{
    Logged l;
    std::string const missing = l.dir.file("no such file");
    testing::internal::CaptureStderr();
    {
        VOKALogger logger(&l.target, l.base, missing);
        twelveCalls(logger);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open parameter file \"" + missing + "\"\n");
    EXPECT_EQ(recordsPerCall(l.text()), "111111111111");
}

TEST(VOKALogger, UnopenableLogStillForwardsEveryCall)
{
    Logged l;
    std::string const base = l.dir.file("missing/VOKAlog-top.fake");
    testing::internal::CaptureStderr();
    {
        VOKALogger logger(&l.target, base, "");
        EXPECT_EQ(logger.VOKAExecStop(), vexal::VOKA_STATUS_TargetBusy);
        bool isVirtual = false;
        EXPECT_EQ(logger.VOKAGetPC(isVirtual), 0x8000u);
        EXPECT_TRUE(isVirtual);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VOKALogger: Unable to open logfile \"" + logPath(base) +
                                                          "\".\n    Error given by OS: No such file or directory\n");
    std::vector<std::string> const calls = l.target.allCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "VOKAExecStop");
    EXPECT_EQ(calls[1].rfind("VOKAGetPC 0x", 0), 0u);
}

TEST(VOKALogger, ListRecordsTakeTheSmallerCount)
{
    struct
    {
        uint32_t listed;
        bool withActual;
        char const* name;
        size_t entries;
        char const* actual;
    } const cases[] = {
        {6, true, "breakpoints_out__desiredNumber_", 4, "<actualNumOfBpts_out_>6</actualNumOfBpts_out_>"},
        {3, true, "breakpoints_out__actualNumber_", 3, "<actualNumOfBpts_out_>3</actualNumOfBpts_out_>"},
        {3, false, "breakpoints_out_", 0, "<actualNumOfBpts_out_>NULL</actualNumOfBpts_out_>"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Logged l;
        l.target.listCount = c.listed;
        vexal::VOKABptDescription_t list[6] = {};
        uint32_t actual = 0;
        {
            VOKALogger logger(&l.target, l.base, "");
            logger.VOKABptGetList(0, 4, c.withActual ? &actual : nullptr, list);
        }
        std::string const text = l.text();
        EXPECT_NE(text.find("        <" + std::string(c.name) + ">\n"), std::string::npos) << text;
        EXPECT_EQ(static_cast<size_t>(countOf(text, "<bptNumber>")), c.entries);
        EXPECT_NE(text.find(c.actual), std::string::npos);
    }
}

TEST(VOKALogger, AnswersItselfOnlyForItsOwnInterface)
{
    Logged l;
    VOKALogger logger(&l.target, l.base, "");
    uint32_t revision = 99;
    EXPECT_EQ(logger.ObtainInterface("vexal.VOKA2", 0, &revision), &logger);
    EXPECT_EQ(revision, 1u) << "the target's answer stays";
    EXPECT_EQ(logger.ObtainInterface("vexal.VOKA2", 1, &revision), &l.target);
    EXPECT_EQ(revision, 2u);
    EXPECT_EQ(logger.ObtainInterface("vexal.VOKACallbackObj2", 0, nullptr), &l.target);
    EXPECT_EQ(logger.ObtainInterface(nullptr, 0, nullptr), &l.target);
}

TEST(VOKALogger, OneCallbackProxyPerDebuggerObject)
{
    Logged l;
    RecordingCallback debugger;
    RecordingCallback other("other");
    auto const flags = RecordingCallback::flags({vexal::VOKA_CB_ModeChange});
    VOKALogger logger(&l.target, l.base, "");
    logger.VOKAXfaceAddCallback(&debugger, flags.data());
    logger.VOKAXfaceAddCallback(&debugger, flags.data());
    ASSERT_EQ(l.target.callbacks.size(), 1u);
    vexal::VOKACallbackObj* const first = l.target.callbacks[0];
    EXPECT_NE(first, &debugger);
    EXPECT_EQ(l.target.lastCall(), l.target.allCalls()[0]) << "the same proxy both times";

    logger.VOKAXfaceAddCallback(nullptr, flags.data());
    EXPECT_EQ(l.target.lastCall().rfind("VOKAXfaceAddCallback 0 ", 0), 0u);
    logger.VOKAXfaceRemoveCallback(&other);
    EXPECT_EQ(l.target.lastCall(), "VOKAXfaceRemoveCallback 0");

    logger.VOKAXfaceRemoveCallback(&debugger);
    EXPECT_TRUE(l.target.callbacks.empty());
    logger.VOKAXfaceAddCallback(&debugger, flags.data());
    ASSERT_EQ(l.target.callbacks.size(), 1u);
    EXPECT_NE(l.target.callbacks[0], first) << "a new proxy after removal";
    first->modeChange(vexal::VOKA_EXECMODE_Stop, 0);  // a removed proxy stays usable
    l.target.callbacks[0]->modeChange(vexal::VOKA_EXECMODE_Bpt, 3);
    EXPECT_EQ(debugger.calls, (std::vector<std::string>{"cb: modeChange 0 0", "cb: modeChange 2 3"}));
    EXPECT_NE(l.text().find("<callback_in_>0x"), std::string::npos) << "the log names the debugger's object";
}

TEST(VOKALogger, OneDisassemblerProxyPerDisassembler)
{
    Logged l;
    FakeDisassembler disassembler;
    {
        VOKALogger logger(&l.target, l.base, "");
        EXPECT_EQ(logger.VOKAGetDisassembler(), nullptr);
        l.target.disassembler = &disassembler;
        vexal::VOKADisassembler* const proxy = logger.VOKAGetDisassembler();
        EXPECT_NE(proxy, nullptr);
        EXPECT_NE(proxy, &disassembler);
        EXPECT_EQ(logger.VOKAGetDisassembler(), proxy);
        EXPECT_EQ(proxy->GetModeCount(), 2u);
    }
    std::string const text = l.text();
    std::ostringstream address;
    address << "<return>0x" << std::hex << std::setw(16) << std::setfill('0')
            << reinterpret_cast<std::uintptr_t>(&disassembler) << "</return>";
    EXPECT_EQ(countOf(text, address.str()), 2) << "the log names the target's disassembler";
    EXPECT_EQ(countOf(text, "<return>NULL</return>"), 1);
}

TEST(VOKALogger, DisassemblerRequestSwitchedOffLeavesNoTrace)
{
    struct
    {
        char const* file;
        char const* title;
    } const cases[] = {{"VOKAGetDisassembler\n", "switched off"}, {"fromCallNo=3\ntoCallNo=5\n", "outside the window"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        Logged l;
        FakeDisassembler disassembler;
        l.target.disassembler = &disassembler;
        {
            VOKALogger logger(&l.target, l.base, l.dir.write("params", c.file));
            EXPECT_NE(logger.VOKAGetDisassembler(), nullptr);
            logger.VOKAExecStop();
        }
        std::string const text = l.text();
        EXPECT_EQ(text.find("VOKAGetDisassembler"), std::string::npos);
        EXPECT_NE(text.find("    <VOKAExecStop call_num=\"1\""), std::string::npos);
    }
}

TEST(VOKALogger, NamesLearntFromListings)
{
    Logged l;
    {
        VOKALogger logger(&l.target, l.base, "");
        vexal::VOKAReg_t reg{};
        uint32_t count = 0;
        logger.VOKARegRead(1, &reg, &count, false);
        vexal::VOKAAddrComplete_t const at{0, {1, 0x40}};
        uint8_t data[4] = {};
        logger.VOKAMemRead(at, 4, 1, data, &count, false);
        vexal::VOKARegInfo_t regs[2];
        logger.VOKARegGetMap(0xFFFFFFFF, 0, 2, &count, regs);
        vexal::VOKAMemSpaceInfo_t spaces[1];
        logger.VOKAMemGetSpaces(0, 1, &count, spaces);
        logger.VOKARegRead(1, &reg, &count, false);
        logger.VOKAMemRead(at, 4, 1, data, &count, false);
    }
    std::string const text = l.text();
    std::size_t const listed = text.find("<VOKAMemGetSpaces call_num");
    std::string const before = text.substr(0, text.find("<VOKARegGetMap call_num"));
    std::string const after = text.substr(listed);
    EXPECT_NE(before.find("            <reg>\n"), std::string::npos);
    EXPECT_NE(before.find("<spaceName>unknown memSpaceInfo</spaceName>"), std::string::npos);
    EXPECT_NE(after.find("            <R0>\n"), std::string::npos);
    EXPECT_NE(after.find("<spaceName>Secure</spaceName>"), std::string::npos);
}

TEST(VOKALogger, CacheDataUnknownUntilTheCacheIsDescribed)
{
    Logged l;
    {
        VOKALogger logger(&l.target, l.base, "");
        uint8_t data[64] = {};
        uint8_t dirty[2] = {};
        uint8_t valid[2] = {};
        uint32_t lines = 0;
        logger.VOKACacheRead({1, 0}, 2, data, data + 32, dirty, valid, &lines, false);
        vexal::VOKACacheInfo_t info{};
        logger.VOKAGetCacheInfo(1, &info);
        logger.VOKACacheRead({1, 0}, 2, data, data + 32, dirty, valid, &lines, false);
        logger.VOKACacheWrite({2, 0}, 2, data, data + 32, dirty, valid, &lines, false);
        logger.VOKACacheWrite({1, 0}, 2, data, data + 32, dirty, valid, nullptr, false);
    }
    std::string const text = l.text();
    EXPECT_EQ(callRecords(text.substr(0, text.find("<VOKAGetCacheInfo")), "VOKACacheRead"),
              (std::vector<std::string>{"addr_in_", "linesToRead_in_", "data_out_", "tags_out_", "is_dirty_out_",
                                        "is_valid_out_", "numLinesRead_out_", "doSideEffects_in_", "return"}));
    EXPECT_EQ(callRecords(text, "VOKACacheRead"),
              (std::vector<std::string>{"addr_in_", "linesToRead_in_", "is_dirty_out_", "is_valid_out_",
                                        "numLinesRead_out_", "doSideEffects_in_", "return"}));
    EXPECT_NE(text.find("<data_in_>unknown ChacheInfo</data_in_>"), std::string::npos) << "another space";
    EXPECT_EQ(callRecords(text, "VOKACacheWrite"),
              (std::vector<std::string>{"addr_in_", "linesToWrite_in_", "numLinesWritten_out_", "doSideEffects_in_",
                                        "return"}));
}

/// A target whose failed calls leave their text buffers full, without a zero.
class Unterminated : public RecordingVOKA
{
public:
    R VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t*, char* errorMessage) override
    {
        std::memset(errorMessage, 'e', maxMessageLength);
        return vexal::VOKA_STATUS_BufferSize;
    }
    R VOKAXfaceBypass(uint32_t, char const*, uint32_t maxResponseLength, char* response) override
    {
        std::memset(response, 'r', maxResponseLength);
        return vexal::VOKA_STATUS_BufferSize;
    }
    R VOKAExecGetLoadedApplications(uint32_t, uint32_t, uint32_t*, char* filenamesOut, uint32_t filenamesLength,
                                    char* parametersOut, uint32_t parametersLength) override
    {
        std::memset(filenamesOut, 'f', filenamesLength);
        std::memset(parametersOut, 'p', parametersLength);
        return vexal::VOKA_STATUS_BufferSize;
    }
};

// Each buffer holds more than the call says it does, with no zero in the
// stated part: what follows it must not reach the log.
TEST(VOKALogger, TextsReadNoFurtherThanTheirBuffers)
{
    zg_test::TempDir dir("voka_logger");
    std::string const base = dir.file("VOKAlog-top.fake");
    Unterminated target;
    {
        VOKALogger logger(&target, base, "");
        char error[] = "...beyond";
        uint32_t length = 0;
        logger.VOKAXfaceGetError(3, &length, error);
        char const command[] = "statbeyond";
        char response[] = ".....beyond";
        logger.VOKAXfaceBypass(4, command, 5, response);
        char files[] = "..beyond";
        char parameters[] = ".beyond";
        logger.VOKAExecGetLoadedApplications(0, 1, &length, files, 2, parameters, 1);
    }
    std::string const text = readFile(logPath(base));
    for (char const* record : {"<errorMessage_out_>eee</errorMessage_out_>", "<command_in_>stat</command_in_>",
                               "<response_out_>rrrrr</response_out_>", "<filenamesOut_out_>ff</filenamesOut_out_>",
                               "<parametersOut_out_>p</parametersOut_out_>"})
        EXPECT_NE(text.find(record), std::string::npos) << record;
    EXPECT_EQ(text.find("beyond"), std::string::npos);
}

TEST(VOKALogger, DestroyedLoggerLeavesACompleteDocumentAndItsTarget)
{
    Logged l;
    {
        VOKALogger logger(&l.target, l.base, "");
        logger.VOKAExecStop();
    }
    EXPECT_EQ(l.target.VOKAExecStop(), vexal::VOKA_STATUS_TargetBusy);
    std::string const text = l.text();
    std::vector<std::string> const all = lines(text);
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all.back(), "</" + all[1].substr(1) + ">");
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
