// Calls and notifications from several threads in one log: a notification
// raised on another thread while a debugger's call is inside its target, and
// a debugger thread and a notifying thread on the generic debug view of a
// test component, whose callback outlives the logger.

#include "Framework/voka_logger/VOKALogger.h"
#include "Framework/zg/support/OSSync.h"

#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/Framework/voka_logger/support/RecordingVOKA.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestTarget.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace VOKA2Logger;
using namespace voka_logger_test;

namespace {

// A thread started from inside the target's VOKAExecContinue raises a mode change, so log call 3
// falls wholly within call 2. The test then compares the log text from call 2 onwards and checks
// that the debugger's own callback was reached.
TEST(VOKALoggerThreads, NotificationFromAnotherThreadDuringACall)
{
    zg_test::TempDir dir("voka_logger");
    std::string const base = dir.file("VOKAlog-top.core");
    RecordingVOKA target;
    RecordingCallback debugger;
    uint32_t notifier = 0;
    {
        VOKALogger logger(&target, base, "");
        auto const flags = RecordingCallback::flags({vexal::VOKA_CB_ModeChange});
        logger.VOKAXfaceAddCallback(&debugger, flags.data());
        // The target holds the callback object that the logger registered, and notifying that
        // object is what puts the notification in the log. With no registration, at(0) would
        // throw.
        vexal::VOKACallbackObj* const proxy = target.callbacks.at(0);
        // The hook receives the operation's name, so the filter limits the extra thread to
        // VOKAExecContinue.
        target.onCall = [&](char const* operation) {
            if (std::strcmp(operation, "VOKAExecContinue") != 0)
                return;
            std::thread simulation([&] {
                notifier = os_current_thread_id();
                proxy->modeChange(vexal::VOKA_EXECMODE_Run, 0);
            });
            // Joining before the hook returns keeps the notification inside the call, which fixes
            // the order of the log's elements. It also makes the write to notifier visible to the
            // checks below.
            simulation.join();
        };
        EXPECT_EQ(logger.VOKAExecContinue(), vexal::VOKA_STATUS_TargetBusy);
    }
    EXPECT_EQ(debugger.calls, (std::vector<std::string>{"cb: modeChange 1 0"}));
    std::string const text = readFile(logPath(base));
    std::string const own = std::to_string(os_current_thread_id());
    // Registering the callback was call 1, so the continue is call 2. The position is asserted
    // because substr would throw on npos.
    std::size_t const from = text.find("    <VOKAExecContinue call_num=\"2\"\n");
    ASSERT_NE(from, std::string::npos) << text;
    std::string const expected =
        "    <VOKAExecContinue call_num=\"2\"\n     call_time=\"T s\"\n     threadId=\"" + own +
        "\">\n    </VOKAExecContinue>\n\n<!-- Call 2 (\"VOKAExecContinue\") interrupted -->\n\n"
        "    <VOKACallbackObj.modeChange call_num=\"3\"\n     call_time=\"T s\"\n"
        "     threadId=\"" +
        std::to_string(notifier) +
        "\">\n        <return_time>T s</return_time>\n"
        "        <newMode_in_>VOKA_EXECMODE_Run</newMode_in_>\n"
        "        <bptNumber_in_>0</bptNumber_in_>\n    </VOKACallbackObj.modeChange>\n\n"
        "<!-- Continuing call 2 (\"VOKAExecContinue\") -->\n\n"
        "    <VOKAExecContinue call_num=\"2\">\n        <return_time>T s</return_time>\n"
        "        <return>VOKA_STATUS_TargetBusy</return>\n    </VOKAExecContinue>\n";
    // Elapsed times differ from run to run, so a time such as 0.000123 s becomes T s before the
    // comparison.
    std::string const times = std::regex_replace(text.substr(from), std::regex("[0-9]+\\.[0-9]{6} s"), "T s");
    // Only a prefix is compared, because the closing tag of the root element follows the expected
    // text.
    EXPECT_EQ(times.substr(0, expected.size()), expected);
    EXPECT_NE(std::to_string(notifier), own);
}

// A debugger thread drives the view through the logger while the component's
// thread notifies the debugger's callback; the logger goes first, the
// callback stays registered, and later notifications still reach the
// debugger.
TEST(VOKALoggerThreads, EndToEndOverTheGenericDebugView)
{
    zg_test::TempDir dir("voka_logger");
    std::string const base = dir.file("VOKAlog-top.target");
    TestTarget component;
    RecordingCallback debugger;
    // Held by pointer so that the logger can be destroyed while the component and its registered
    // callback live on.
    auto logger = std::make_unique<VOKALogger>(component.view.get(), base, "");
    auto const flags = RecordingCallback::flags({vexal::VOKA_CB_ModeChange});
    ASSERT_EQ(logger->VOKAXfaceAddCallback(&debugger, flags.data()), vexal::VOKA_STATUS_OK);

    constexpr int kRounds = 200;
    std::atomic<int> wrongAnswers{0};
    std::thread debuggerThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            // A new record each round keeps a value read earlier from passing as this round's
            // answer.
            vexal::VOKAReg_t reg = TestTarget::regRecord(reg::R32);
            uint32_t count = 0;
            if (logger->VOKARegRead(1, &reg, &count, false) != vexal::VOKA_STATUS_OK ||
                TestTarget::low64(reg) != 0x11223344u)
                ++wrongAnswers;
            uint8_t data[4] = {};
            if (logger->VOKAMemRead(TestTarget::at(space::RAM, 0x10), 4, 1, data, &count, false) !=
                    vexal::VOKA_STATUS_OK ||
                count != 4)
                ++wrongAnswers;
        }
    });
    std::thread componentThread([&] {
        for (int i = 0; i < kRounds; ++i)
            component.view->notifyModeChange(i % 2 == 0 ? vexal::VOKA_EXECMODE_Run : vexal::VOKA_EXECMODE_Stop, 0);
    });
    // Both threads must have ended before debugger.calls is read, since it is filled from the
    // notifying thread.
    debuggerThread.join();
    componentThread.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
    ASSERT_EQ(debugger.calls.size(), size_t{kRounds});

    // Destroying the logger completes the document. The text read next is the reference that the
    // later notification must leave unchanged.
    logger.reset();
    std::string const closed = readFile(logPath(base));
    component.view->notifyModeChange(vexal::VOKA_EXECMODE_Bpt, 5);
    EXPECT_EQ(debugger.calls.back(), "cb: modeChange 2 5");
    EXPECT_EQ(readFile(logPath(base)), closed) << "nothing is logged after the logger";

    // One registration plus 200 register reads, 200 memory reads and 200 notifications makes 601
    // calls, numbered 1 to 601 without gap or duplicate.
    std::vector<unsigned long> expected(1 + 3 * kRounds);
    std::iota(expected.begin(), expected.end(), 1ul);
    EXPECT_EQ(callNumbersInOrder(closed), expected);
    // Every continuation comment comes with a reopened element; the latest call,
    // closed by an earlier one that returned first, is reopened without one.
    EXPECT_GE(countOf(closed, "call_num=\"") - countOf(closed, "call_time="), countOf(closed, "<!-- Continuing call"));
    EXPECT_EQ(closed.substr(closed.size() - 2), ">\n");
    // The second line is the root's start without its closing bracket, so dropping its first
    // character and adding the bracket gives the end tag expected last.
    EXPECT_EQ(lines(closed).back(), "</" + lines(closed)[1].substr(1) + ">");
}

}  // namespace
