// The callback and disassembler proxies: every operation forwarded unchanged
// and logged in the logger's document and numbering, the disassembler's
// callbacks relayed to the debugger, and their switches.

#include "Framework/voka_logger/VOKALogger.h"

#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/Framework/voka_logger/support/RecordingVOKA.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace VOKA2Logger;
using namespace voka_logger_test;

namespace {

/// A debugger's callback object that tolerates a null count and buffer and
/// answers its input with text.
class DebuggerCallback : public RecordingCallback
{
public:
    void appliInput(uint32_t stream, uint32_t count, uint32_t* actual, char* buffer) override
    {
        RecordingCallback::appliInput(stream, count, &ignored_, buffer);
        if (buffer != nullptr)
            std::memcpy(buffer, "in", std::min<uint32_t>(count, 3));
        if (actual != nullptr)
            *actual = 2;
    }

private:
    uint32_t ignored_ = 0;
};

/// A logger over a recording target with one debugger callback registered and
/// the target's disassembler handed out.
struct Session
{
    explicit Session(char const* parameters = nullptr)
    {
        target.disassembler = &disassembler;
        logger =
            std::make_unique<VOKALogger>(&target, base, parameters != nullptr ? dir.write("params", parameters) : "");
        auto const all = RecordingCallback::flags({vexal::VOKA_CB_ModeChange});
        logger->VOKAXfaceAddCallback(&debugger, all.data());
        proxy = target.callbacks.at(0);
        disassemblerProxy = logger->VOKAGetDisassembler();
    }
    std::string text() const { return readFile(logPath(base)); }

    zg_test::TempDir dir{"voka_logger"};
    std::string base = dir.file("VOKAlog-top.core");
    RecordingVOKA target;
    FakeDisassembler disassembler;
    DebuggerCallback debugger;
    std::unique_ptr<VOKALogger> logger;
    vexal::VOKACallbackObj* proxy = nullptr;
    vexal::VOKADisassembler* disassemblerProxy = nullptr;
};

struct CallbackCase
{
    char const* element;
    std::function<std::string(vexal::VOKACallbackObj&)> call;
    char const* debuggerSaw;  // the debugger object's record, "" for none
    std::vector<std::string> records;
};

TEST(VOKACallbackLogger, EveryNotificationForwardedAndLogged)
{
    CallbackCase const cases[] = {
        {"VOKA.Plexon.ObtainInterface",
         [](vexal::VOKACallbackObj& p) {
             uint32_t revision = 0;
             return std::to_string(p.ObtainInterface("vexal.Other", 0, &revision) == nullptr);
         },
         "",
         {"ifName_in_", "minRev_in_", "actualRev_out_"}},
        {"VOKACallbackObj.appliOpen",
         [](vexal::VOKACallbackObj& p) { return std::to_string(p.appliOpen("f", "r")); },
         "cb: appliOpen f r",
         {"sFileName_in_", "mode_in_", "return"}},
        {"VOKACallbackObj.appliInput",
         [](vexal::VOKACallbackObj& p) {
             uint32_t actual = 0;
             char buffer[3] = {'x', 'x', 'x'};
             p.appliInput(1, 3, &actual, buffer);
             return std::to_string(actual) + std::string(buffer, 2);
         },
         "cb: appliInput 1 3",
         {"streamId_in_", "count_in_", "actualCount_out_", "buffer_out_"}},
        {"VOKACallbackObj.appliOutput",
         [](vexal::VOKACallbackObj& p) {
             uint32_t actual = 0;
             char const buffer[3] = {'a', 'b', 'c'};  // no zero: logged up to its size
             p.appliOutput(1, 3, &actual, buffer);
             return std::to_string(actual);
         },
         "cb: appliOutput 1 abc",
         {"streamId_in_", "count_in_", "actualCount_out_", "buffer_out_"}},
        {"VOKACallbackObj.appliClose",
         [](vexal::VOKACallbackObj& p) { return std::to_string(p.appliClose(1)); },
         "cb: appliClose 1",
         {"streamID_in_", "return"}},
        {"VOKACallbackObj.doString",
         [](vexal::VOKACallbackObj& p) {
             p.doString("hello");
             return std::string();
         },
         "cb: doString hello",
         {"stringArg_in_"}},
        {"VOKACallbackObj.modeChange",
         [](vexal::VOKACallbackObj& p) {
             p.modeChange(vexal::VOKA_EXECMODE_Bpt, 4);
             return std::string();
         },
         "cb: modeChange 2 4",
         {"newMode_in_", "bptNumber_in_"}},
        {"VOKACallbackObj.reset",
         [](vexal::VOKACallbackObj& p) {
             p.reset(1);
             return std::string();
         },
         "cb: reset 1",
         {"resetLevel_in_"}},
        {"VOKACallbackObj.cycleTick",
         [](vexal::VOKACallbackObj& p) {
             p.cycleTick();
             return std::string();
         },
         "cb: cycleTick",
         {}},
        {"VOKACallbackObj.killInterface",
         [](vexal::VOKACallbackObj& p) {
             p.killInterface();
             return std::string();
         },
         "cb: killInterface",
         {}},
        {"VOKACallbackObj.bypass",
         [](vexal::VOKACallbackObj& p) {
             char response[8] = {};
             return std::to_string(p.bypass(4, "stat", sizeof response, response));
         },
         "cb: bypass stat",
         {"commandLength_in_", "command_in_", "maxResponseLength_in_", "response_out_", "return"}},
        {"VOKACallbackObj.lookupSymbol",
         [](vexal::VOKACallbackObj& p) {
             char response[8] = {};
             return std::to_string(p.lookupSymbol(4, "main", sizeof response, response));
         },
         "cb: lookupSymbol main",
         {"symbolLength_in_", "symbol_in_", "maxResponseLength_in_", "response_out_", "return"}},
        {"VOKACallbackObj.refresh",
         [](vexal::VOKACallbackObj& p) {
             p.refresh(2);
             return std::string();
         },
         "cb: refresh 2",
         {"refreshReason_in_"}},
    };
    for (CallbackCase const& c : cases) {
        SCOPED_TRACE(c.element);
        Session s;
        s.debugger.openResult = 7;
        s.debugger.closeResult = 8;
        s.debugger.bypassResult = 9;
        s.debugger.lookupResult = 10;
        DebuggerCallback direct;
        direct.openResult = 7;
        direct.closeResult = 8;
        direct.bypassResult = 9;
        direct.lookupResult = 10;
        EXPECT_EQ(c.call(*s.proxy), c.call(direct)) << "the debugger's answer comes back";
        std::vector<std::string> const seen = s.debugger.calls;
        EXPECT_EQ(seen.empty() ? std::string() : seen.back(), c.debuggerSaw);
        std::string const text = s.text();
        EXPECT_EQ(callRecords(text, c.element), c.records) << text;
    }
}

TEST(VOKACallbackLogger, RecordValues)
{
    Session s;
    uint32_t actual = 0;
    char const output[3] = {'a', 'b', 'c'};
    s.proxy->appliOutput(5, 3, &actual, output);
    s.proxy->modeChange(vexal::VOKA_EXECMODE_Bpt, 4);
    s.proxy->appliInput(1, 3, nullptr, nullptr);
    std::string const text = s.text();
    for (char const* record : {"<buffer_out_>abc</buffer_out_>", "<newMode_in_>VOKA_EXECMODE_Bpt</newMode_in_>",
                               "<actualCount_out_>NULL</actualCount_out_>", "<buffer_out_>NULL</buffer_out_>"})
        EXPECT_NE(text.find(record), std::string::npos) << record;
    EXPECT_EQ(s.debugger.calls.back(), "cb: appliInput 1 3") << "forwarded with its null count";
}

TEST(VOKACallbackLogger, SwitchesAndWindowSpareOnlyTickAndKill)
{
    // Outside the window the disassembler is handed out unlogged: the
    // notifications follow the added callback directly.
    Session s("ModeChange\nCycleTick\nKillInterface\nfromCallNo=100\n");
    s.proxy->modeChange(0, 0);
    s.proxy->cycleTick();
    s.proxy->killInterface();
    std::string const text = s.text();
    for (char const* element : {"VOKACallbackObj.modeChange call_num=\"2\"", "VOKACallbackObj.cycleTick call_num=\"3\"",
                                "VOKACallbackObj.killInterface call_num=\"4\""})
        EXPECT_NE(text.find(element), std::string::npos) << element;
    EXPECT_EQ(recordsPerCall(text), "0000");
}

TEST(VOKACallbackLogger, OutlivesItsLoggerAndForwardsUnlogged)
{
    Session s;
    s.proxy->doString("before");
    s.logger.reset();
    std::string const closed = s.text();
    s.proxy->doString("after");
    s.proxy->modeChange(1, 0);
    EXPECT_EQ(s.debugger.calls,
              (std::vector<std::string>{"cb: doString before", "cb: doString after", "cb: modeChange 1 0"}));
    EXPECT_EQ(s.text(), closed);
}

struct DisassemblerCase
{
    char const* element;
    std::function<std::string(vexal::VOKADisassembler&, vexal::VOKADisassemblerCB*)> call;
    std::vector<std::string> records;
};

TEST(VOKADisassemblerLogger, EveryRequestForwardedAndLogged)
{
    vexal::VOKALocation_t const at{1, 0x8000};
    DisassemblerCase const cases[] = {
        {"VOKA.Plexon.ObtainInterface",
         [](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB*) {
             uint32_t revision = 0;
             return std::to_string(d.ObtainInterface("vexal.Other", 0, &revision) == nullptr);
         },
         {"ifName", "minRev", "actualRev"}},
        {"VOKADisassembler.GetType",
         [](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB*) { return std::to_string(d.GetType()); },
         {"return"}},
        {"VOKADisassembler.GetModeCount",
         [](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB*) { return std::to_string(d.GetModeCount()); },
         {"return"}},
        {"VOKADisassembler.GetModeNames",
         [](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB* cb) {
             d.GetModeNames(cb);
             return std::string();
         },
         {"callback_out_"}},
        {"VOKADisassembler.GetCurrentMode",
         [](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB*) { return std::to_string(d.GetCurrentMode()); },
         {"return"}},
        {"VOKADisassembler.GetSourceReferenceForAddress",
         [at](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB* cb) {
             vexal::VOKALocation_t address = at;
             return std::to_string(d.GetSourceReferenceForAddress(cb, address));
         },
         {"callback_in_", "address_out_", "return"}},
        {"VOKADisassembler.GetAddressForSourceReference",
         [](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB*) {
             vexal::VOKALocation_t address{};
             return std::to_string(d.GetAddressForSourceReference("main.c", 42, address)) + " " +
                    std::to_string(address.addr);
         },
         {"sourceFile_in_", "sourceLine_in_", "address_out_", "return"}},
        {"VOKADisassembler.GetDisassembly",
         [at](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB* cb) {
             vexal::VOKALocation_t next{};
             return std::to_string(d.GetDisassembly(cb, at, next, 0, 2)) + " " + std::to_string(next.addr);
         },
         {"callback_in_", "address_in_", "nextAddr_out_", "mode_in_", "desiredCount_in_", "return"}},
        {"VOKADisassembler.GetInstructionType",
         [at](vexal::VOKADisassembler& d, vexal::VOKADisassemblerCB*) {
             vexal::VOKADisassemblerInstructionType_t type{};
             return std::to_string(d.GetInstructionType(at, type)) + " " + std::to_string(type);
         },
         {"address_in_", "insn_type_out_", "return"}},
    };
    for (DisassemblerCase const& c : cases) {
        SCOPED_TRACE(c.element);
        Session s;
        RecordingDisassemblerCB viaProxy;
        RecordingDisassemblerCB direct;
        FakeDisassembler alone;
        EXPECT_EQ(c.call(*s.disassemblerProxy, &viaProxy), c.call(alone, &direct));
        EXPECT_EQ(viaProxy.calls, direct.calls) << "what the disassembler delivers reaches the debugger";
        std::string const text = s.text();
        EXPECT_EQ(callRecords(text, c.element), c.records) << text;
    }
}

TEST(VOKADisassemblerLogger, ModeNamesLoggedInsideTheirRequest)
{
    Session s;
    RecordingDisassemblerCB debugger;
    s.disassemblerProxy->GetModeNames(&debugger);
    EXPECT_EQ(debugger.calls, (std::vector<std::string>{"mode 0 A64", "mode 1 T32"}));
    std::string const text = s.text();
    std::ostringstream address;
    address << "disassembler_address=\"0x" << std::hex << std::setw(16) << std::setfill('0')
            << reinterpret_cast<std::uintptr_t>(&s.disassembler) << "\">";
    EXPECT_EQ(countOf(text, address.str()), 3);
    std::vector<std::string> const body = bodyLines(text);
    ASSERT_GE(body.size(), 28u);
    std::vector<std::string> const calls(body.end() - 28, body.end() - 3);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "    <VOKADisassembler.GetModeNames call_num=\"3\"",
                         "     call_time=\"T s\"",
                         "     threadId=\"TID\" " + address.str(),
                         "    </VOKADisassembler.GetModeNames>",
                         "",
                         "<!-- Call 3 (\"VOKADisassembler.GetModeNames\") interrupted -->",
                         "",
                         "    <VOKADisassemblerCB.ReceiveModeName call_num=\"4\"",
                         "     call_time=\"T s\"",
                         "     threadId=\"TID\" " + address.str(),
                         "        <return_time>T s</return_time>",
                         "        <mode_in_>0</mode_in_>",
                         "        <modename_out_>A64</modename_out_>",
                         "    </VOKADisassemblerCB.ReceiveModeName>",
                         "    <VOKADisassemblerCB.ReceiveModeName call_num=\"5\"",
                         "     call_time=\"T s\"",
                         "     threadId=\"TID\" " + address.str(),
                         "        <return_time>T s</return_time>",
                         "        <mode_in_>1</mode_in_>",
                         "        <modename_out_>T32</modename_out_>",
                         "    </VOKADisassemblerCB.ReceiveModeName>",
                         "",
                         "<!-- Continuing call 3 (\"VOKADisassembler.GetModeNames\") -->",
                         "",
                         "    <VOKADisassembler.GetModeNames call_num=\"3\">",
                     }));
    EXPECT_NE(text.find("<callback_out_>0x"), std::string::npos);
}

TEST(VOKADisassemblerLogger, DisassemblyLoggedOnlyWhenSwitchedOn)
{
    struct
    {
        char const* parameters;
        // Per element: adding the callback, getting the disassembler, the
        // request (its first part, when the lines interrupt it) and its lines,
        // and a VOKAExecStop.
        char const* records;
    } const cases[] = {
        {"", "1101111"},
        {"GetDisassembly\n", "11111"},
        {"GetDisassembly\nRecieveDisassembly\n", "111"},
        {"RecieveDisassembly\n", "1111"},
        {"fromCallNo=2\ntoCallNo=3\n", "0110"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.parameters);
        Session s(c.parameters);
        RecordingDisassemblerCB debugger;
        vexal::VOKALocation_t next{};
        s.disassemblerProxy->GetDisassembly(&debugger, {1, 0x100}, next, 0, 2);
        s.logger->VOKAExecStop();
        EXPECT_EQ(debugger.calls, (std::vector<std::string>{"line 256 d503201f nop", "line 260 d503201f nop"}));
        std::string const text = s.text();
        EXPECT_EQ(recordsPerCall(text), c.records) << text;
    }
}

TEST(VOKADisassemblerLogger, EnumerationTexts)
{
    struct
    {
        vexal::VOKADisassemblerType_t type;
        char const* text;
    } const cases[] = {
        {vexal::VOKADisassemblerType_t(0), "VOKA_DISASSEMBLER_TYPE_STANDARD"},
        {vexal::VOKADisassemblerType_t(1), "VOKA_DISASSEMBLER_TYPE_STANDARD"},
        {vexal::VOKADisassemblerType_t(2), "VOKA_DISASSEMBLER_TYPE_SOURCELEVEL"},
        {vexal::VOKADisassemblerType_t(3), "VOKA_DISASSEMBLER_TYPE_INTERPRETER"},
        {vexal::VOKADisassemblerType_t(7), "Invalid disassembler type: 0x7\\x0a"},
        {vexal::VOKADisassemblerType_t(0xFFFFFFFF), "Invalid disassembler type: 0xffffffff\\x0a"},
    };
    for (auto const& c : cases) {
        Session s;
        s.disassembler.type = c.type;
        EXPECT_EQ(s.disassemblerProxy->GetType(), c.type);
        EXPECT_NE(s.text().find(std::string("<return>") + c.text + "</return>"), std::string::npos) << c.text;
    }
    Session s;
    vexal::VOKADisassemblerInstructionType_t type{};
    s.disassemblerProxy->GetInstructionType({1, 0}, type);
    std::string const text = s.text();
    EXPECT_NE(text.find("<insn_type_out_>VOKA_DISASSEMBLER_INSTRUCTION_TYPE_CALL</insn_type_out_>"), std::string::npos);
    EXPECT_NE(text.find("<return>VOKA_DISASSEMBLER_STATUS_ILLEGAL_ADDRESS</return>"), std::string::npos);
}

TEST(VOKADisassemblerLogger, MisspeltIdentifierSwitchesTheReceiveCallbackOff)
{
    Session s("RecuieveModeName\nVOKADISASSEMBLER_ObtainInterface\n");
    RecordingDisassemblerCB debugger;
    s.disassemblerProxy->GetModeNames(&debugger);
    auto* const face = dynamic_cast<vexal::VOKADisassemblerCB*>(s.disassemblerProxy);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->ObtainInterface("vexal.Other", 0, nullptr), nullptr) << "the disassembler's answer";
    // GetModeNames (interrupted, then continued around its two receive
    // callbacks), and ObtainInterface on the callback face.
    EXPECT_EQ(recordsPerCall(s.text()).substr(2), "00010");
    EXPECT_EQ(debugger.calls.size(), 2u);
}

// A null callback reaches the disassembler as null, so that it delivers to
// nobody rather than to the proxy.
TEST(VOKADisassemblerLogger, NullCallbacksForwardedAsNull)
{
    Session s;
    vexal::VOKALocation_t address{1, 0x10};
    vexal::VOKALocation_t next{};
    s.disassemblerProxy->GetModeNames(nullptr);
    s.disassemblerProxy->GetSourceReferenceForAddress(nullptr, address);
    s.disassemblerProxy->GetDisassembly(nullptr, address, next, 0, 1);
    EXPECT_EQ(s.disassembler.calls, (std::vector<std::string>{"GetModeNames 0", "GetSourceReferenceForAddress 0 {1:16}",
                                                              "GetDisassembly 0 {1:16} 0 1"}));
    std::string const text = s.text();
    EXPECT_EQ(countOf(text, "<callback_out_>NULL</callback_out_>"), 1);
    EXPECT_EQ(countOf(text, "<callback_in_>NULL</callback_in_>"), 2);
    EXPECT_EQ(text.find("VOKADisassemblerCB."), std::string::npos);
}

TEST(VOKADisassemblerLogger, ReceiveBeforeAnyRequestIsLoggedAndRelayedNowhere)
{
    Session s;
    auto* const face = dynamic_cast<vexal::VOKADisassemblerCB*>(s.disassemblerProxy);
    ASSERT_NE(face, nullptr);
    face->ReceiveSourceReference({1, 4}, "a.c", 3);
    std::string const text = s.text();
    EXPECT_EQ(callRecords(text, "VOKADisassemblerCB.ReceiveSourceReference"),
              (std::vector<std::string>{"addr_in_", "sourceFile_out_", "sourceLine_in_"}));
}

}  // namespace
