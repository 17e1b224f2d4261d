/*
 * Checks the console logger by comparing whole output lines, time stamps and message summaries
 * with literal text. Log calls are caught from the standard output by captured(), while some trace
 * tests hand the logger a string stream instead. Messages start as JSON text that words() turns
 * into U64JSON words, or as hand-written words where the encoding has to be broken. The logger
 * gets a bare pointer to those words, so the vector must stay alive during the call. The last test
 * lets four loggers on four threads share one standard output.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/zg/support/LockOrder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

// Callers pass on data() without a size, so the extent of a message can come only from the length
// in its header word.
Words words(std::string const& json)
{
    TaviU64JsonWriter writer;
    jsonTextToU64Json(json, writer);
    return writer.toVector();
}

// Everything the logger writes to the standard output while f runs.
template <typename F>
std::string captured(F f)
{
    // GoogleTest allows one capture of the standard output at a time. f must therefore neither
    // start its own nor throw, because a capture left open makes the next CaptureStdout() abort.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

TEST(TaviLoggerTest, PlainLines)
{
    TaviLogger logger("framework.TcpServer");
    EXPECT_EQ(captured([&] { logger.logError("bad %d\n", 7); }), "framework.TcpServer:Error:bad 7\n");
    // No newline is added: the line ends where the caller's text ends.
    EXPECT_EQ(captured([&] { logger.logWarning("w"); }), "framework.TcpServer:Warning:w");
    EXPECT_EQ(captured([&] { logger.logInfo("TaviTcpServer::startServer(): started on port %d\n", 7100); }),
              "framework.TcpServer:Info:TaviTcpServer::startServer(): started on port 7100\n");
    // Long enough to show that formatted text is not cut at a small fixed buffer size.
    const std::string longText(2000, 'x');
    EXPECT_EQ(captured([&] { logger.logInfo("%s", longText.c_str()); }), "framework.TcpServer:Info:" + longText);
}

TEST(TaviLoggerTest, TimeStamps)
{
    TaviLogger logger("L");
    logger.setFlags(0x20);
    // Gives the first delta a known lower bound: 20 ms are 20000 microseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string first = captured([&] { logger.logInfo("x\n"); });
    // "L:", the microseconds right-aligned in six characters, ":Info:x".
    ASSERT_GE(first.size(), std::string("L:    57:Info:x\n").size());
    EXPECT_EQ(first.substr(0, 2), "L:");
    EXPECT_EQ(first.substr(first.size() - 8), ":Info:x\n");
    // Ten characters are not part of the delta: two for "L:" in front and eight for ":Info:x\n" at
    // the end. The size assertion above keeps this subtraction from wrapping around.
    const std::string delta = first.substr(2, first.size() - 10);
    EXPECT_EQ(delta.find_first_not_of(" 0123456789"), std::string::npos) << first;
    // The first delta counts from the logger's construction.
    EXPECT_GE(std::stoll(delta), 20000);

    // With both bits set the absolute stamp comes first, in columns 2 to 11, then a colon in
    // column 12, and the delta starts at column 13.
    logger.setFlags(0x30);
    const std::string both = captured([&] { logger.logWarning("y\n"); });
    ASSERT_GE(both.size(), std::string("L:123.456789:    57:Warning:y\n").size());
    EXPECT_EQ(both.substr(0, 2), "L:");
    // Within the ten stamp characters the first non-digit is the point at index 3, which is column
    // 5 of the whole line.
    EXPECT_EQ(both.substr(2, 10).find_first_not_of("0123456789"), 3u) << both;
    EXPECT_EQ(both[5], '.');
    EXPECT_EQ(both[12], ':');
    // The end of the delta is searched for rather than assumed, since six characters are a minimum
    // width and a longer pause needs more digits.
    const size_t deltaEnd = both.find(':', 13);
    ASSERT_NE(deltaEnd, std::string::npos);
    EXPECT_GE(deltaEnd - 13, 6u);
    EXPECT_EQ(both.substr(13, deltaEnd - 13).find_first_not_of(" 0123456789"), std::string::npos) << both;
    EXPECT_EQ(both.substr(deltaEnd), ":Warning:y\n");

    // Ten characters, zero-filled: "%010.6f".
    EXPECT_EQ(TaviLogger::absoluteTimeStamp(1765700123.456789), "123.456789:");
    EXPECT_EQ(TaviLogger::absoluteTimeStamp(1765700057.5), "057.500000:");
    // Never 1000.000000 at the end of a thousand-second period.
    EXPECT_EQ(TaviLogger::absoluteTimeStamp(1999.9999996), "999.999999:");
    EXPECT_EQ(TaviLogger::absoluteTimeStamp(3000.0), "000.000000:");
}

TEST(TaviLoggerTest, InstanceNames)
{
    TaviLogger logger("L");
    EXPECT_EQ(logger.describeInstance(0), "framework.GlobalInstance");
    EXPECT_EQ(logger.describeInstance(7), "instance.7");
    // The namer answers with an empty string for ids it does not know. describeInstance() must
    // then fall back to "instance.<id>", as it does for 7 below.
    logger.setInstanceNamer([](uint64_t id) { return id == 1 ? std::string("framework.SimulationEngine") : ""; });
    EXPECT_EQ(logger.describeInstance(1), "framework.SimulationEngine");
    EXPECT_EQ(logger.describeInstance(7), "instance.7");
}

// The global instance's namer reads the registry under its lock, which ranks
// before the console lock: a trace asks for the names before it takes that.
TEST(TaviLoggerTest, ATraceAsksTheNamerBeforeItTakesTheConsoleLock)
{
    zg::OrderedSharedMutex registry("registry", zg::LockRank::TaviRegistry);
    TaviLogger logger("TaviGI");
    logger.setFlags(1);
    // Takes the registry lock on each lookup, so the trace below really goes through the lock
    // order. Id 0 gets an empty name here and still prints as framework.GlobalInstance.
    logger.setInstanceNamer([&registry](uint64_t id) {
        std::shared_lock<zg::OrderedSharedMutex> lock(registry);
        return id == 5 ? std::string("client.dbg") : std::string();
    });
    // The id packs the caller into its upper 32 bits: 21474836492 is 5 * 2^32 + 12, so instance 5
    // sent its request 12, and the namer turns 5 into client.dbg.
    const Words w = words(R"({"jsonrpc":"2.0","id":21474836492,"method":"m","params":{}})");
    EXPECT_EQ(captured([&] { logger.traceMessage(w.data()); }),
              "TaviGI:REQ:12: client.dbg -> framework.GlobalInstance m(instId:0)\n");
}

// The summary lines of the logger, from their JSON text form.
TEST(TaviLoggerTest, SummaryLines)
{
    struct Case
    {
        char const* json;
        char const* line;
    };
    // The rows cover requests, a notification, results and errors. An id without upper bits, such
    // as 7, names the global instance as the caller. The id 16140901064495857665 is
    // 0xE000000000000001, for which the line shows request 1 and leaves the caller out. Numbers
    // can gain a hexadecimal form, as 4096 does, and an error code without a known name is still
    // printed, as 0x5.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":21474836492,"method":"instanceRegistry_getList","params":{"prefix":"component"}})",
         R"(TaviGI:REQ:12: instance.5 -> framework.GlobalInstance instanceRegistry_getList(instId:0, prefix:"component"))"},
        {R"({"jsonrpc":"2.0","id":21474836492,"error":{"code":57600,"message":"unknown instance id in )"
         R"(taviHandleMessage(), instance id not registered in instance registry"}})",
         "TaviGI:RES:12: instance.5 <- error.code=E_unknown_instance_id (0xe100), error.message=unknown instance id "
         "in taviHandleMessage(), instance id not registered in instance registry"},
        {R"({"jsonrpc":"2.0","id":16140901064495857665,"method":"instanceRegistry_registerInstance","params":{"instName":"a"}})",
         R"(TaviGI:REQ:1: -> framework.GlobalInstance instanceRegistry_registerInstance(instId:0, instName:"a"))"},
        {R"({"jsonrpc":"2.0","method":"m","params":{"instId":3,"n":4096}})",
         "TaviGI:NOT: -> instance.3 m(instId:3, n:4096 /*0x1000u*/)"},
        {R"({"jsonrpc":"2.0","id":7,"result":true})", "TaviGI:RES:7: framework.GlobalInstance <- result=true"},
        {R"({"jsonrpc":"2.0","id":7,"error":{"code":-176,"message":"bad","data":{"name":"x"}}})",
         R"(TaviGI:RES:7: framework.GlobalInstance <- error.code=E_u64json_encoding_error (0xffffff50), )"
         R"(error.message=bad{name:"x"})"},
        {R"({"jsonrpc":"2.0","id":7,"error":{"code":5,"message":"odd"}})",
         "TaviGI:RES:7: framework.GlobalInstance <- error.code=(unknown error code 0x0005) (0x5), error.message=odd"},
    };
    TaviLogger logger("TaviGI");
    logger.setFlags(1);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.json);
        const Words w = words(c.json);
        EXPECT_EQ(captured([&] { logger.traceMessage(w.data()); }), std::string(c.line) + "\n");
    }
    // A null message yields a placeholder text instead of being read.
    EXPECT_EQ(logger.summarizeMessage(nullptr), "(null message)");
}

TEST(TaviLoggerTest, TraceModes)
{
    // Six words: the header with length 6, id 7, instance 0, error code 0, the array header
    // 0x8000000000000001 and the element 1.
    const Words w = words(R"({"jsonrpc":"2.0","id":7,"result":[1]})");
    TaviLogger logger("L");
    struct Case
    {
        uint32_t flags;
        char const* text;
    };
    // The low three bits select one form: 1 is the summary, 2 is JSON on one line, 3 is indented
    // JSON, while 0, 4 and 7 print nothing. Bit 8 is independent and adds the raw words, so 1 | 8
    // gives two lines and 4 | 8 just the dump.
    const Case cases[] = {
        {0, ""},
        {2, "L:{jsonrpc:\"2.0\", id:7, result:[0x1]}\n"},
        {3, "L:TaviMessage: {\n    jsonrpc: \"2.0\",\n    id: 7,\n    result: [\n        0x1\n    ]\n}\n"},
        {4 | 8, "L:U64JSON: size=6, data=0xe220000000000006, 0x7, 0x0, 0x0, 0x8000000000000001, 0x1\n"},
        {1 | 8, "L:RES:7: framework.GlobalInstance <- result=[0x1]\n"
                "L:U64JSON: size=6, data=0xe220000000000006, 0x7, 0x0, 0x0, 0x8000000000000001, 0x1\n"},
        {7, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.flags);
        logger.setFlags(c.flags);
        std::ostringstream stream;
        logger.traceMessageTo(stream, w.data());
        EXPECT_EQ(stream.str(), c.text);
    }
}

TEST(TaviLoggerTest, MalformedMessagesWriteNothing)
{
    TaviLogger logger("L");
    logger.setFlags(1);
    // A request whose method name runs past its end, and one without params.
    const Words truncated = {0xE020000000000005ull, 1, 0, 0xCC00000000000010ull, 0x6D};
    // The fourth word is the short string "m": its length 1 is in the lowest byte and 0x6D
    // follows. The message ends there, where the params should begin.
    const Words noParams = {0xE020000000000004ull, 1, 0, 0x2000000000006D01ull};
    const Words badWord = {0xC900000000000000ull};
    for (Words const* w : {&truncated, &noParams, &badWord}) {
        std::ostringstream stream;
        EXPECT_THROW(logger.traceMessageTo(stream, w->data()), TaviErrorException);
        // The exception must come before any output, otherwise half a line would be left on the
        // console.
        EXPECT_EQ(stream.str(), "");
    }
    // Pins the exact exception type as well: any other type leaves this try block and fails the
    // test.
    try {
        logger.summarizeMessage(noParams.data());
        ADD_FAILURE();
    } catch (TaviErrorU64JsonEncodingError const& e) {
        EXPECT_EQ(e.getMessage(), "Out of data.");
    }
}

TEST(TaviLoggerTest, LinesFromThreadsDoNotInterleave)
{
    // The threads are joined inside the captured function, so the capture ends after the last line
    // has been written.
    const std::string out = captured([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                // Each thread has its own logger, so whatever keeps the lines whole must work
                // across logger objects.
                TaviLogger logger("thread" + std::to_string(t));
                const std::string text(100, static_cast<char>('a' + t));
                for (int i = 0; i < 200; ++i) {
                    logger.logInfo("%s\n", text.c_str());
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    });
    std::istringstream lines(out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Stops at a line of the wrong length, which also keeps back() below from being called on
        // an empty line.
        ASSERT_EQ(line.size(), std::string("thread0:Info:").size() + 100) << line;
        char const c = line.back();
        // The last character tells which thread wrote the line: 'c' means thread2, so the prefix
        // and all 100 characters must agree with it.
        EXPECT_EQ(line, "thread" + std::to_string(c - 'a') + ":Info:" + std::string(100, c));
    }
    // Four threads with 200 lines each; a lost or split line changes the count.
    EXPECT_EQ(count, 800);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
