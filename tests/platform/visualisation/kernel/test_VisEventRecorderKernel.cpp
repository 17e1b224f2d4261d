#include "Framework/components/generated/GeneratedComponent.h"
#include "platform/visualisation/Messages.h"
#include "platform/visualisation/VisEventRecorder.h"
#include "platform/visualisation/VisRecordingFile.h"

#include "tests/Framework/scheduler/components/kernel/ComponentKernelSupport.h"
#include "tests/platform/visualisation/VisrecScript.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace test_vis_event_recorder_kernel {

using components_kernel_test::Instance;
using components_kernel_test::kMs;
using components_kernel_test::now;
using components_kernel_test::picoseconds;
using Recorder = Meridan_NMS::Component__VisEventRecorder;
using visrec_test::quoted;
using visrec_test::runScript;

constexpr std::uint64_t kSecond = 1000 * kMs;
constexpr std::uint32_t kMax = Recorder::kMaxTimerInterval;

/// Stands for a display region; never dereferenced.
VisRegion* const kLcd = reinterpret_cast<VisRegion*>(0x2000);

/// One event the test window took from the recorder.
struct Delivery
{
    std::uint64_t time;  ///< simulated time in picoseconds
    int call;            ///< which processEvents call, from 1
    VisEvent event;
};

/// A recorder "top:recorder" with a window on its "control" port, which on
/// each processEvents takes every due event and hands it back to putEvent as
/// the display's window does, and an instruction counter on "ticks".
class Rig
{
public:
    Rig(kernel_test::KernelHarness& harness, zg::Params const& params) : recorder(harness, "top:recorder", params)
    {
        window.processEvents.bind(this, [](void* self) { static_cast<Rig*>(self)->takeEvents(); });
        zg::Port::connectToWithResult(&window, recorder.port("control"));
        counter.getValue.bind(this,
                              [](void* self) -> unsigned long long { return static_cast<Rig*>(self)->instructions; });
        zg::Port::connectToWithResult(&counter, recorder.port("ticks"));
    }

    /// As the platform elaborates, with the window registering its region at
    /// its init.
    void elaborate()
    {
        recorder.parent().configure(zg::Params());
        recorder.parent().init();
        window.registerVisRegion(kLcd, "render_lcd");
        recorder.parent().interconnect();
        recorder.parent().reset(0);
    }

    Recorder& component() { return static_cast<Recorder&>(recorder.component()); }

    /// The recorder's messages, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (auto const& message : recorder.messages)
            out.push_back(message.first);
        return out;
    }
    /// Those that contain `part`.
    std::vector<std::string> texts(std::string const& part) const
    {
        std::vector<std::string> out;
        for (std::string const& text : texts())
            if (text.find(part) != std::string::npos)
                out.push_back(text);
        return out;
    }

    void put(VisEventType type, std::uint32_t key, VisRegion* region = nullptr)
    {
        VisEvent event{};
        event.eventType = type;
        event.keysym = key;
        event.region = region;
        window.putEvent(&event);
    }

    Instance<Meridan_NMS::VisEventRecorder_ComponentFactoryClass> recorder;
    Meridan_NMS::VisEventRecorderProtocol_63 window;
    Meridan_NMS::InstructionCount_63 counter;
    std::uint64_t instructions = 0;
    std::vector<Delivery> delivered;
    int calls = 0;

private:
    void takeEvents()
    {
        ++calls;
        VisEvent event{};
        while (window.getEvent(&event)) {
            delivered.push_back({now(), calls, event});
            window.putEvent(&event);
        }
    }
};

zg::Params parameters(std::vector<std::pair<char const*, std::string>> const& entries)
{
    zg::Params params;
    for (auto const& entry : entries)
        zg::Params::Entry(params, entry.first).setCString(entry.second.c_str());
    return params;
}

std::string contents(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A recording of the given records after the two comment lines.
std::string recording(std::string const& records)
{
    return std::string(visrec::msg::kCommentLine1) + visrec::msg::kCommentLine2 + records;
}

/// Simulated picoseconds of `ticks` at `rate` ticks per second.
std::uint64_t at(std::uint64_t ticks, std::uint64_t rate)
{
    return static_cast<std::uint64_t>(static_cast<long double>(ticks) * kSecond / rate);
}

void runTo(kernel_test::KernelHarness& harness, std::uint64_t time)
{
    if (time > now())
        harness.run(picoseconds(time - now()));
}

// ---- Neither file ----

TEST(VisEventRecorderKernel, WithBothNamesEmptyNothingIsWrittenAndNoTimerRuns)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    Rig rig(harness, zg::Params());
    rig.elaborate();
    rig.put(VisEventKeyDown, 0x31);
    VisEvent event{};
    event.eventType = VisEventQuit;
    event.keysym = 9;
    EXPECT_FALSE(rig.window.getEvent(&event));
    EXPECT_EQ(event.eventType, VisEventNone);
    EXPECT_EQ(event.keysym, 0u);
    harness.run(picoseconds(10 * kSecond));
    EXPECT_EQ(rig.calls, 0);
    EXPECT_FALSE(rig.component().recordingOn());
    EXPECT_FALSE(rig.component().playbackOn());
    EXPECT_TRUE(rig.texts().empty());
    // Neither timer child (playbackTimer first, recordingTimer third) was set.
    std::vector<zg::ComponentBase*> const children(rig.component().getChildren().begin(),
                                                   rig.component().getChildren().end());
    ASSERT_EQ(children.size(), 5u);
    for (std::size_t index : {0u, 2u}) {
        SCOPED_TRACE(children[index]->getName());
        Meridan_NMS::TimerControl_63 probe;
        zg::Port::connectToWithResult(&probe, children[index]->getPort("timer_control"));
        EXPECT_FALSE(probe.isSet());
    }
}

// A time base of 0 stops the playback clock: the event waits and the run
// goes on.
TEST(VisEventRecorderKernel, APlaybackClockOfRateZeroWaitsWithoutStoppingTheRun)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const file = dir.write("zero.txt", recording("T\nE 1 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n"));
    Rig rig(harness, parameters({{"playbackFileName", file}}));
    rig.elaborate();
    runTo(harness, 5 * kSecond);
    EXPECT_EQ(now(), 5 * kSecond);
    EXPECT_TRUE(rig.delivered.empty());
    EXPECT_TRUE(rig.component().playbackOn());
}

// ---- Recording, read by visrec.py ----

TEST(VisEventRecorderKernel, ARecordingReadsExactlyAsAnIndependentReaderExpects)
{
    setenv("TZ", "UTC", 1);
    tzset();
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const file = dir.file("rec.txt");
    Rig rig(harness, parameters({{"recordingFileName", file}}));
    rig.elaborate();
    // Neither a null pointer nor a "None" event is recorded.
    rig.window.putEvent(nullptr);
    rig.put(VisEventNone, 5);
    runTo(harness, 10 * kMs);
    rig.instructions = 12345;
    rig.put(VisEventKeyDown, 0x31);
    runTo(harness, 25 * kMs);
    VisEvent motion{VisEventMouseMotion, 0, -3, 4, 639, 479, 0, kLcd};
    rig.window.putEvent(&motion);
    VisEvent click{VisEventMouseButtonDown, 0, 0, 0, 5, 6, 1, reinterpret_cast<VisRegion*>(0x3000)};
    rig.window.putEvent(&click);
    rig.recorder.parent().terminate();

    struct stat status
    {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    visrec_test::ScriptResult const read = runScript("check " + quoted(file) + " " + quoted(file));
    EXPECT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, "H " + zg::instancePathBelowRoot(rig.component()) +
                            "\nT 100000000\n"
                            "E 1000000 12345 KEYDOWN 49 0 0 0 0 0 NULL\n"
                            "E 2500000 12345 MOUSEMOTION 0 -3 4 639 479 0 render_lcd\n"
                            "E 2500000 12345 MOUSEBUTTONDOWN 0 0 0 5 6 1 NULL\n"
                            "Z 2500000\n");
    EXPECT_EQ(rig.texts("recording to file"), std::vector<std::string>{zg::instancePathBelowRoot(rig.component()) +
                                                                       ": recording to file '" + file + "' enabled\n"});
}

// An existing file with wider rights is emptied and made private, and a
// link in the file's place is not followed.
TEST(VisEventRecorderKernel, TheRecordingIsPrivateAndNeverWrittenThroughALink)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const target = dir.write("elsewhere", "keep me");
    std::string const file = dir.file("rec.txt");
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    Rig rig(harness, parameters({{"recordingFileName", file}}));
    rig.elaborate();
    rig.put(VisEventKeyDown, 1);
    rig.recorder.parent().terminate();
    EXPECT_EQ(contents(target), "keep me");
    EXPECT_FALSE(rig.component().recordingOn());
    std::string const name = zg::instancePathBelowRoot(rig.component());
    EXPECT_EQ(rig.texts("appendToFile"),
              std::vector<std::string>{name + ": appendToFile(): error while opening file '" + file +
                                       "' for mode 'wb', disabling recording\n"});
}

TEST(VisEventRecorderKernel, AnUnopenableRecordingReportsOnceAndWritesNoEnd)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const file = dir.file("missing/rec.txt");
    Rig rig(harness, parameters({{"recordingFileName", file}}));
    rig.elaborate();
    rig.put(VisEventKeyDown, 1);
    rig.recorder.parent().terminate();
    EXPECT_FALSE(rig.component().recordingOn());
    EXPECT_EQ(rig.texts("appendToFile").size(), 1u);
    struct stat status
    {};
    EXPECT_NE(stat(file.c_str(), &status), 0);
}

// ---- Playback ----

TEST(VisEventRecorderKernel, AnUnopenablePlaybackFileTurnsPlaybackOff)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const file = dir.file("absent.txt");
    Rig rig(harness, parameters({{"playbackFileName", file}}));
    rig.elaborate();
    VisEvent event{};
    EXPECT_FALSE(rig.window.getEvent(&event));
    EXPECT_FALSE(rig.component().playbackOn());
    std::string const name = zg::instancePathBelowRoot(rig.component());
    EXPECT_EQ(rig.texts("initPlayback"),
              std::vector<std::string>{name + ": initPlayback(): error while opening file '" + file +
                                       "' for reading, disabling playback\n"});
}

// A file visrec.py wrote plays at its stamps: an event at 0 during reset,
// two of one stamp in one processEvents in file order; played and recorded
// again, visrec.py finds the same events and stamps.
TEST(VisEventRecorderKernel, PlaybackDeliversAtTheRecordedTimesAndRecordsThemAgain)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const played = dir.file("played.txt");
    std::string const again = dir.file("again.txt");
    ASSERT_EQ(runScript("events " + quoted(played) +
                        " 0,0,KEYDOWN,0x31,0,0,0,0,0,NULL 0,0,KEYUP,0x31,0,0,0,0,0,NULL"
                        " 200000,0,MOUSEMOTION,0,-3,4,10,20,0,render_lcd 200000,0,MOUSEBUTTONDOWN,0,0,0,10,20,1,NULL"
                        " 5000000,0,QUIT,0,0,0,0,0,0,NULL")
                  .status,
              0);
    Rig rig(harness, parameters({{"playbackFileName", played}, {"recordingFileName", again}}));
    rig.elaborate();
    ASSERT_EQ(rig.delivered.size(), 2u) << "the events of time 0 come during reset";
    EXPECT_EQ(rig.delivered[0].event.eventType, VisEventKeyDown);
    EXPECT_EQ(rig.delivered[1].event.eventType, VisEventKeyUp);
    runTo(harness, 100 * kMs);
    ASSERT_EQ(rig.delivered.size(), 5u);
    EXPECT_EQ(rig.delivered[2].time, 2 * kMs);
    EXPECT_EQ(rig.delivered[2].call, rig.delivered[3].call);
    EXPECT_EQ(rig.delivered[2].event.eventType, VisEventMouseMotion);
    EXPECT_EQ(rig.delivered[2].event.region, kLcd);
    EXPECT_EQ(rig.delivered[2].event.rel_x, -3);
    EXPECT_EQ(rig.delivered[3].event.eventType, VisEventMouseButtonDown);
    EXPECT_EQ(rig.delivered[3].event.region, nullptr);
    EXPECT_EQ(rig.delivered[4].time, 50 * kMs);
    EXPECT_EQ(rig.calls, 3);
    EXPECT_FALSE(rig.component().playbackOn());
    rig.recorder.parent().terminate();

    visrec_test::ScriptResult const first = runScript("read " + quoted(played) + " render_lcd");
    visrec_test::ScriptResult const second = runScript("read " + quoted(again) + " render_lcd");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, first.out);
}

TEST(VisEventRecorderKernel, ALongGapRunsFourPeriodsWithTheLongWaitMessage)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::uint64_t const gap = 3ull * kMax + 5;
    std::string const file = dir.write("gap.txt", recording("T 1073741824\nE 0 0 KEYDOWN 0x31 0 0 0 0 0 NULL\nE " +
                                                            std::to_string(gap) + " 0 KEYUP 0x31 0 0 0 0 0 NULL\n"));
    Rig rig(harness, parameters({{"playbackFileName", file}, {"verbose", "2"}}));
    rig.elaborate();
    std::string const name = zg::instancePathBelowRoot(rig.component());
    runTo(harness, 4 * kSecond);
    ASSERT_EQ(rig.delivered.size(), 2u);
    std::uint64_t const due = at(gap, kMax);
    EXPECT_GE(rig.delivered[1].time + 1000, due);
    EXPECT_LE(rig.delivered[1].time, due + 1000);
    std::string const wait = name + ": playbackTimerCallback: restarting timer (interval=";
    EXPECT_EQ(rig.texts("long wait"), (std::vector<std::string>{wait + "1073741824, long wait, no event)\n",
                                                                wait + "1073741824, long wait, no event)\n",
                                                                wait + "5, long wait, no event)\n"}));
    EXPECT_EQ(rig.texts("starting playback timer"),
              std::vector<std::string>{name + ": starting playback timer (interval=1073741824)\n"});
}

TEST(VisEventRecorderKernel, InstructionCountDifferencesBeyondTheToleranceAreReportedAndWidenIt)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const file = dir.write("counts.txt", recording("T 1000\n"
                                                               "E 1 300 KEYDOWN 0x31 0 0 0 0 0 NULL\n"
                                                               "E 2 400 KEYDOWN 0x31 0 0 0 0 0 NULL\n"
                                                               "E 3 350 KEYDOWN 0x31 0 0 0 0 0 NULL\n"
                                                               "E 4 401 KEYDOWN 0x31 0 0 0 0 0 NULL\n"
                                                               "E 5 -300 KEYDOWN 0x31 0 0 0 0 0 NULL\n"));
    Rig rig(harness, parameters({{"playbackFileName", file}}));
    rig.elaborate();
    runTo(harness, 10 * kMs);
    ASSERT_EQ(rig.delivered.size(), 5u);
    std::string const name = zg::instancePathBelowRoot(rig.component());
    std::string const head = name + ": PLAY[";
    std::string const why = " instructions: increase recordingTimeBase value and re-record: (i=         0 ";
    EXPECT_EQ(
        rig.texts("differ by"),
        (std::vector<std::string>{head + "  1]: recorded/playback instruction counts differ by 400" + why +
                                      "E          2        400 KEYDOWN         0x31    0    0    0    0 0 NULL)\n",
                                  head + "  3]: recorded/playback instruction counts differ by 401" + why +
                                      "E          4        401 KEYDOWN         0x31    0    0    0    0 0 NULL)\n"}));
}

TEST(VisEventRecorderKernel, VerboseOneEchoesRecordsAndDeliveriesAndTwoAddsTheListAndTimers)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const played = dir.write("p.txt", recording("T 1000\nE 3 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n"));
    std::string const recorded = dir.file("r.txt");
    Rig rig(harness, parameters({{"playbackFileName", played}, {"recordingFileName", recorded}, {"verbose", "1"}}));
    rig.elaborate();
    runTo(harness, 10 * kMs);
    std::string const name = zg::instancePathBelowRoot(rig.component());
    EXPECT_EQ(rig.texts(": PLAY["),
              std::vector<std::string>{name + ": PLAY[  0]: i=         0 E          3          0 KEYDOWN         "
                                              "0x31    0    0    0    0 0 NULL\n"});
    std::vector<std::string> const recs = rig.texts(": REC: ");
    ASSERT_EQ(recs.size(), 5u) << "two comments, H, T and the event";
    EXPECT_EQ(recs[0], name + ": REC: " + visrec::msg::kCommentLine1);
    EXPECT_EQ(recs[4].rfind(name + ": REC: E ", 0), 0u);
    EXPECT_TRUE(rig.texts("PLAYINIT").empty());
    EXPECT_TRUE(rig.texts("timer").empty());

    // Verbose is set at run time; 2 adds the list at the next reset and the
    // timer messages.
    std::int64_t two = 2;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&rig.component(), Recorder::kType, 0x100000deu, &two),
              zg::AccessFuncResult(vexal::VOKA_STATUS_OK));
    rig.recorder.parent().reset(0);
    runTo(harness, 20 * kMs);
    EXPECT_EQ(rig.texts("PLAYINIT"),
              std::vector<std::string>{name + ": PLAYINIT[  0]: E          3          0 KEYDOWN         "
                                              "0x31    0    0    0    0 0 NULL\n"});
    EXPECT_EQ(rig.texts("starting playback timer").size(), 1u);
    EXPECT_EQ(rig.texts("emitting messages for timestamp 3").size(), 1u);
    EXPECT_EQ(rig.texts("restarting timer (interval=0)").size(), 1u);
}

// ---- Faults mended ----

// A reset while recording keeps the ticks of the running period: the stamps
// after it continue from the last one.
TEST(VisEventRecorderKernel, AResetWhileRecordingNeverTurnsTimeBack)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const file = dir.file("rec.txt");
    Rig rig(harness, parameters({{"recordingFileName", file}}));
    rig.elaborate();
    runTo(harness, 10 * kMs);
    rig.put(VisEventKeyDown, 1);
    rig.recorder.parent().reset(0);
    rig.put(VisEventKeyUp, 1);
    runTo(harness, 12 * kMs);
    rig.put(VisEventKeyDown, 2);
    rig.recorder.parent().terminate();
    EXPECT_TRUE(rig.texts("reverse timeflow").empty());
    visrec_test::ScriptResult const read = runScript("read " + quoted(file));
    EXPECT_EQ(read.out, "T 100000000\n"
                        "E 1000000 0 KEYDOWN 1 0 0 0 0 0 NULL\n"
                        "E 1000000 0 KEYUP 1 0 0 0 0 0 NULL\n"
                        "E 1200000 0 KEYDOWN 2 0 0 0 0 0 NULL\n");
}

// Recording onto the playback file would empty it before it is read.
TEST(VisEventRecorderKernel, RecordingOntoThePlaybackFileIsRefusedAndTheFilePlays)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const text = recording("T 1000\nE 2 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n");
    std::string const file = dir.write("both.txt", text);
    ASSERT_EQ(symlink(file.c_str(), dir.file("alias.txt").c_str()), 0);
    Rig rig(harness, parameters({{"playbackFileName", file}, {"recordingFileName", dir.file("alias.txt")}}));
    rig.elaborate();
    runTo(harness, 10 * kMs);
    rig.recorder.parent().terminate();
    EXPECT_EQ(rig.delivered.size(), 1u);
    EXPECT_EQ(contents(file), text);
    EXPECT_FALSE(rig.component().recordingOn());
    std::string const name = zg::instancePathBelowRoot(rig.component());
    EXPECT_EQ(rig.texts("also the playback file"),
              std::vector<std::string>{name + ": recording file '" + dir.file("alias.txt") +
                                       "' is also the playback file, disabling recording\n"});
}

// A time base above 32 bits plays at its own rate.
TEST(VisEventRecorderKernel, ATimeBaseAbove32BitsPlaysAtItsRate)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    std::string const file =
        dir.write("big.txt", recording("T 1000000000000\nE 3000000000 0 KEYDOWN 0x31 0 0 0 0 0 NULL\n"));
    Rig rig(harness, parameters({{"playbackFileName", file}}));
    rig.elaborate();
    runTo(harness, 10 * kMs);
    ASSERT_EQ(rig.delivered.size(), 1u);
    EXPECT_EQ(rig.delivered[0].time, 3 * kMs);
}

// ---- Parameters ----

TEST(VisEventRecorderKernel, TheParameterFunctionsAnswerTheirIdsAndRefuseOthers)
{
    kernel_test::KernelHarness harness;
    Rig rig(harness, parameters({{"recordingTimeBase", "-1"}, {"verbose", "-1"}, {"checkInstructionCount", "0"}}));
    Recorder& recorder = rig.component();
    auto const& type = Recorder::kType;
    using Meridan_NMS::readGeneratedParameter;
    using Meridan_NMS::readGeneratedStringParameter;
    using Meridan_NMS::writeGeneratedParameter;
    using Meridan_NMS::writeGeneratedStringParameter;
    zg::AccessFuncResult const ok(vexal::VOKA_STATUS_OK);
    zg::AccessFuncResult const general(vexal::VOKA_STATUS_GeneralError);
    zg::AccessFuncResult const illegal(vexal::VOKA_STATUS_IllegalArgument);

    std::int64_t value = 0;
    EXPECT_EQ(readGeneratedParameter(&recorder, type, 0x100000ddu, &value), ok);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(readGeneratedParameter(&recorder, type, 0x100000deu, &value), ok);
    EXPECT_EQ(value, 0xFFFFFFFF);
    EXPECT_EQ(readGeneratedParameter(&recorder, type, 0x100000dfu, &value), ok);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(readGeneratedParameter(&recorder, type, 0x100000ddu, nullptr), illegal);
    EXPECT_EQ(writeGeneratedParameter(&recorder, type, 0x100000ddu, nullptr), illegal);
    value = 7;
    EXPECT_EQ(writeGeneratedParameter(&recorder, type, 0x100000dfu, &value), ok);
    EXPECT_TRUE(recorder.checkInstructionCount);
    value = 0x100000002;
    EXPECT_EQ(writeGeneratedParameter(&recorder, type, 0x100000deu, &value), ok);
    EXPECT_EQ(recorder.verbose, 2u);
    EXPECT_EQ(writeGeneratedStringParameter(&recorder, type, 0x100000dcu, "p.txt"), ok);
    std::string text;
    EXPECT_EQ(readGeneratedStringParameter(&recorder, type, 0x100000dcu, &text), ok);
    EXPECT_EQ(text, "p.txt");

    struct Refused
    {
        char const* function;
        std::function<zg::AccessFuncResult()> call;
    };
    std::vector<Refused> const refused = {
        {"parameter_read_func", [&] { return readGeneratedParameter(&recorder, type, 0x100000dbu, &value); }},
        {"parameter_write_func", [&] { return writeGeneratedParameter(&recorder, type, 0x12345678u, &value); }},
        {"parameter_read_string_func",
         [&] { return readGeneratedStringParameter(&recorder, type, 0x100000ddu, &text); }},
        {"parameter_write_string_func",
         [&] { return writeGeneratedStringParameter(&recorder, type, 0x100000deu, "x"); }},
    };
    for (Refused const& r : refused) {
        SCOPED_TRACE(r.function);
        testing::internal::CaptureStdout();
        zg::AccessFuncResult const result = r.call();
        std::string const out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, general);
        EXPECT_EQ(
            out.rfind(std::string("error: Component__VisEventRecorder::") + r.function + ": undefined parameter id '0x",
                      0),
            0u)
            << out;
    }
}

// A zero time base stops the recording clock; a negative one (all ones as
// the divider reads it) would run the recording timer every 58 ps and is
// held at one tick per picosecond, which the T record states.
TEST(VisEventRecorderKernel, ExtremeTimeBasesNeitherCrashNorHang)
{
    kernel_test::KernelHarness harness;
    zg_test::TempDir dir("visrec");
    struct Case
    {
        char const* base;
        char const* read;
    };
    Case const cases[] = {
        {"0", "T 0\nE 0 0 KEYDOWN 1 0 0 0 0 0 NULL\n"},
        {"-1", "T 1000000000000\nE 1000000000 0 KEYDOWN 1 0 0 0 0 0 NULL\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.base);
        std::string const file = dir.file(std::string("rec") + c.base);
        Rig rig(harness, parameters({{"recordingFileName", file}, {"recordingTimeBase", c.base}}));
        rig.elaborate();
        std::uint64_t const start = now();
        runTo(harness, start + 1 * kMs);
        rig.put(VisEventKeyDown, 1);
        runTo(harness, start + 2 * kSecond);
        rig.recorder.parent().terminate();
        EXPECT_EQ(runScript("read " + quoted(file)).out, c.read);
    }
}

// ---- Cut off ----

TEST(VisEventRecorderKernel, ARunKilledMidwayLeavesEveryWholeRecord)
{
    zg_test::TempDir dir("visrec");
    std::string const file = dir.file("killed.txt");
    ChildResult const child = runInChild([&] {
        kernel_test::KernelHarness harness;
        Rig rig(harness, parameters({{"recordingFileName", file}}));
        rig.elaborate();
        for (int i = 0; i < 50; ++i) {
            runTo(harness, now() + kMs);
            rig.put(VisEventKeyDown, static_cast<std::uint32_t>(i));
        }
        std::raise(SIGKILL);
        return 0;
    });
    EXPECT_FALSE(child.exited);
    EXPECT_EQ(child.status, SIGKILL);
    visrec_test::ScriptResult const read = runScript("check " + quoted(file) + " " + quoted(file));
    EXPECT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), 2 + 50) << "H, T and 50 events, no Z";
    EXPECT_EQ(read.out.find("\nZ"), std::string::npos);

    // The recorder's own reader loads the same 50.
    struct Client : visrec::ReaderClient
    {
        void readerMessage(std::string const& text, std::int32_t) override { ADD_FAILURE() << text; }
        bool findRegion(std::string const& name, VisRegion*& region) override
        {
            region = nullptr;
            return name == "NULL";
        }
        void setTimeBase(std::uint64_t) override {}
        bool wantsNotes() const override { return false; }
    } client;
    std::vector<visrec::PlaybackEntry> entries;
    visrec::RecordingReader reader(client, file, entries);
    ASSERT_TRUE(reader.readFile());
    ASSERT_EQ(entries.size(), 50u);
    EXPECT_EQ(entries.back().event.keysym, 49u);
}

}  // namespace test_vis_event_recorder_kernel
