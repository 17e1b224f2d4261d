/*
 * Saves a sample component into in-memory streams, restores it, and checks the stored text, the
 * restored values and the order of trace events. One serializeComponent serves both directions,
 * and public switches on the checkpoint make it stop early, throw or read a field with the wrong
 * type. Several tests edit the saved text between save and restore to provoke a failure. Events
 * from all checkpoints collect in one global list, which the fixture clears before each test and
 * which tests drain between steps.
 */
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"
#include "Framework/zg/serialization/JSONValue.h"

#include "tests/support/FakeVOKA.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cp_test::MemoryStreamInterface;

// Records the checkpoint events of every checkpoint object built while a test
// runs.
std::vector<std::string> g_events;

// Writes to the global list because the trace object itself is handed over to whoever called the
// factory, out of the tests' reach.
class RecordingTrace : public cp::CheckpointTrace
{
public:
    void saveStart() override { g_events.push_back("save start"); }
    void saveEnd() override { g_events.push_back("save end"); }
    void restoreStart() override { g_events.push_back("restore start"); }
    void restoreEnd() override { g_events.push_back("restore end"); }
    void message(char const* text) override { g_events.push_back(text); }
};

// What the most recently built checkpoint answered when asked for "zg.ComponentTrace". Each new
// traced checkpoint overwrites it.
vexal::Plexon* g_traceTarget = nullptr;

// Runs while a checkpoint is being constructed, as the owner test shows by reading g_traceTarget
// before any save. The caller owns the returned trace.
std::unique_ptr<cp::CheckpointTrace> makeRecordingTrace(vexal::Plexon* checkpoint)
{
    g_traceTarget = checkpoint->ObtainInterface("zg.ComponentTrace", 0, nullptr);
    return std::make_unique<RecordingTrace>();
}

struct Region
{
    uint32_t base = 0;
    uint16_t length = 0;
};

// A small memory-like component state moved through one stream "root".
struct DeviceState
{
    // Together with Region, the members cover signed and unsigned integers of 8, 16, 32 and 64
    // bits, besides a double, a bool, a string and an array of objects.
    uint64_t size = 0;
    double ratio = 0.0;
    int8_t offset = 0;
    int16_t delta = 0;
    int32_t bias = 0;
    int64_t skew = 0;
    uint8_t mode = 0;
    uint32_t flags = 0;
    bool enabled = false;
    std::string label;
    std::vector<Region> regions;
};

// A checkpoint whose behaviour the tests steer through public members, which may be changed
// between one save or restore and the next.
class DeviceCheckpoint : public cp::BaseCheckpoint
{
public:
    explicit DeviceCheckpoint(vexal::Plexon* owner = nullptr) : BaseCheckpoint(owner) {}

    std::string type = "RAMDevice";
    DeviceState state;
    // Ends serialization after "size", which keeps the stream short enough to compare or edit as a
    // whole.
    bool sizeOnly = false;
    // Requests the stream "root" again while it is still open.
    bool openRootTwice = false;
    /// What serializeComponent throws after the field "size".
    enum Throw
    {
        kNothing,
        kRuntimeError,
        kStreamError,
        kNotAnException,
    } throws = kNothing;
    // Reads or writes "offset" through an unsigned byte, to restore a stored negative number into
    // a type that cannot hold it.
    bool offsetAsUnsigned = false;

    // An empty type leaves the base's answer: the owner's target name.
    std::string getDebugInterface() override { return type.empty() ? BaseCheckpoint::getDebugInterface() : type; }

    // The same calls in the same order save and restore: each field is passed by address and is
    // either written out or filled in. The direction matters here only for the array, whose vector
    // must get its size before the elements are read.
    void serializeComponent(cp::StreamInterface*, bool restoring) override
    {
        cp::SerializationInterface* s = openStream("root");
        // Comes before every provoked failure, so a failed save still has one field in its stream
        // for the tests to find.
        s->field("size", &state.size);
        if (openRootTwice)
            openStream("root");
        if (throws == kRuntimeError)
            throw std::runtime_error("raw stream failed");
        if (throws == kStreamError)
            throw cp::StreamError("data", "Couldn't read from data stream\n");
        if (throws == kNotAnException)
            throw 42;
        // Placed after the throws, so that sizeOnly can be combined with each of them.
        if (sizeOnly)
            return;
        s->field("ratio", &state.ratio);
        if (offsetAsUnsigned) {
            // A local, so state.offset is left alone in this mode.
            uint8_t asUnsigned = 0;
            s->field("offset", &asUnsigned);
        } else {
            s->field("offset", &state.offset);
        }
        s->field("delta", &state.delta);
        s->field("bias", &state.bias);
        s->field("skew", &state.skew);
        s->field("mode", &state.mode);
        s->field("flags", &state.flags);
        s->field("enabled", &state.enabled);
        s->field("label", &state.label);
        // On save this carries the number of regions in; on restore start_array replaces it with
        // the stored number. A fresh checkpoint starts with 0, gets 2 back for the sample state,
        // and resizes to 2 before the loop. Without the resize the loop would read nothing.
        uint64_t count = state.regions.size();
        s->start_array("regions", &count);
        if (restoring)
            state.regions.resize(count);
        for (Region& region : state.regions) {
            // Array elements have no member name, hence the null.
            s->start_object(nullptr);
            s->field("base", &region.base);
            s->field("length", &region.length);
            s->end_object(nullptr);
        }
        s->end_array("regions");
    }
};

// Most numbers sit at an edge of their type's range, so a value that passes through a narrower
// type or the wrong sign comes back changed.
DeviceState sampleState()
{
    DeviceState state;
    state.size = 0xFFFFFFFFFFFFFFFFull;
    state.ratio = 0.1234567;
    state.offset = -1;
    state.delta = -32768;
    state.bias = 2147483647;
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
    state.skew = -9223372036854775807LL - 1;
    state.mode = 255;
    state.flags = 0x80000001u;
    state.enabled = true;
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end. The 18 bytes also include a tab, quotes and a byte above 127, which all need care in
    // JSON.
    state.label = std::string("tab\there \"q\" \xE9\0end", 18);
    state.regions = {{0x1000, 16}, {0x2000, 65535}};
    return state;
}

class BaseCheckpointTest : public ::testing::Test
{
protected:
    // The factory has to be set before a test builds its first checkpoint, since the trace is
    // created during construction.
    void SetUp() override
    {
        g_events.clear();
        cp::setCheckpointTraceFactory(&makeRecordingTrace);
    }
    // Leaves no factory behind, so checkpoints built outside this fixture have no trace.
    void TearDown() override { cp::setCheckpointTraceFactory(nullptr); }

    // Returns the events since the last call and empties the list. Called without using the
    // result, it discards the events of a preparatory step.
    std::vector<std::string> events()
    {
        std::vector<std::string> copy = g_events;
        g_events.clear();
        return copy;
    }
};

// Compares the complete text: component type, version and preconditions stand ahead of the
// component's own fields, and the preconditions object is written even when empty.
TEST_F(BaseCheckpointTest, SaveWritesOneStreamWithTheHeaderFirst)
{
    DeviceCheckpoint checkpoint;
    checkpoint.sizeOnly = true;
    checkpoint.state.size = 4096;
    MemoryStreamInterface streams;
    EXPECT_TRUE(checkpoint.saveState(&streams));
    ASSERT_EQ(streams.files.size(), 1u);
    EXPECT_EQ(streams.files["root"], "{\n"
                                     "    \"component\" : \"RAMDevice\",\n"
                                     "    \"version\" : [11, 23, 25],\n"
                                     "    \"preconditions\" : {\n"
                                     "    },\n"
                                     "    \"size\" : 4096\n"
                                     "}");
    EXPECT_EQ(events(), (std::vector<std::string>{"save start", "save end"}));
    EXPECT_EQ(streams.openHandles(), 0u);
}

TEST_F(BaseCheckpointTest, RestoreBringsBackEveryFieldExactly)
{
    // Values that are hard to carry through text: fractions without an exact decimal form, a whole
    // number, both ends of the exponent range, and -2.5e19, which is whole but too large for a
    // 64-bit integer.
    double const doubles[] = {0.1234567, 3.0, 1.0 / 3.0, -0.0, 1e-300, 1.7976931348623157e308, -2.5e19, 0.1};
    for (double ratio : doubles) {
        SCOPED_TRACE(ratio);
        DeviceCheckpoint saved;
        saved.state = sampleState();
        saved.state.ratio = ratio;
        MemoryStreamInterface streams;
        ASSERT_TRUE(saved.saveState(&streams));

        // Starts from default values, so the sample values can only have come from the stream.
        DeviceCheckpoint restored;
        EXPECT_TRUE(restored.restoreState(&streams));
        DeviceState const& a = saved.state;
        DeviceState const& b = restored.state;
        EXPECT_EQ(b.size, a.size);
        EXPECT_EQ(b.ratio, a.ratio);
        EXPECT_EQ(b.offset, a.offset);
        EXPECT_EQ(b.delta, a.delta);
        EXPECT_EQ(b.bias, a.bias);
        EXPECT_EQ(b.skew, a.skew);
        EXPECT_EQ(b.mode, a.mode);
        EXPECT_EQ(b.flags, a.flags);
        EXPECT_EQ(b.enabled, a.enabled);
        EXPECT_EQ(b.label, a.label);
        // Stops the test here on a wrong size, since the next lines index the second element.
        ASSERT_EQ(b.regions.size(), 2u);
        EXPECT_EQ(b.regions[1].base, 0x2000u);
        EXPECT_EQ(b.regions[1].length, 65535);
        EXPECT_EQ(events(), (std::vector<std::string>{"save start", "save end", "restore start", "restore end"}));
    }
}

TEST_F(BaseCheckpointTest, ValuesAreStoredByKind)
{
    DeviceCheckpoint checkpoint;
    checkpoint.state = sampleState();
    checkpoint.state.ratio = 3.0;
    MemoryStreamInterface streams;
    ASSERT_TRUE(checkpoint.saveState(&streams));
    std::string const& text = streams.files["root"];
    for (char const* member :
         {"\"ratio\" : 3,", "\"offset\" : -1,", "\"delta\" : -32768,", "\"skew\" : -9223372036854775808\n}",
          "\"size\" : 18446744073709551615,", "\"enabled\" : true,", "\"flags\" : 2147483649,",
          "\"label\" : \"tab\\there \\\"q\\\" \\u00e9\\u0000end\",",
          "\"regions\" : [{\n        \"base\" : 4096,\n        \"length\" : 16\n    }, {"}) {
        EXPECT_NE(text.find(member), std::string::npos) << member << " in\n" << text;
    }
    // The stored 3 looks like an integer and must still be accepted for a double.
    DeviceCheckpoint restored;
    ASSERT_TRUE(restored.restoreState(&streams));
    EXPECT_EQ(restored.state.ratio, 3.0);
}

// One edit of a saved stream and what the restore should report about it.
struct RestoreCase
{
    char const* label;
    char const* from;  // replaced in the saved text ...
    char const* to;    // ... by this; null removes the stream
    // Expected trace messages in order; an empty list means the restore must succeed.
    std::vector<std::string> messages;
};

// In the mismatch messages "Expected" is the value from the stream and "found" is the checkpoint's
// own: a stream edited to version 24 gives "Expected 24, found 25". Differences are all listed
// before the closing precondition error, as the row with two changed numbers shows. Text after the
// final brace is accepted.
TEST_F(BaseCheckpointTest, RestoreChecksTheStream)
{
    char const* precondition = "Error: Checkpointing preconditions do not hold true";
    const RestoreCase cases[] = {
        {"another component type",
         "\"RAMDevice\"",
         "\"FlashDevice\"",
         {"component is inconsistent: Expected FlashDevice, found RAMDevice", precondition}},
        {"older model version",
         "[11, 23, 25]",
         "[11, 23, 24]",
         {"version[2] is inconsistent: Expected 24, found 25", precondition}},
        {"two version numbers differ",
         "[11, 23, 25]",
         "[12, 23, 24]",
         {"version[0] is inconsistent: Expected 12, found 11", "version[2] is inconsistent: Expected 24, found 25",
          precondition}},
        {"four version numbers",
         "[11, 23, 25]",
         "[11, 23, 25, 1]",
         {"Error: end_array(\"version\") called before all elements were consumed. 3items consumed but array has 4 "
          "elements"}},
        {"version is not an array", "[11, 23, 25]", "11", {"Error: tried to access value of type integer as array"}},
        {"missing stream", "", nullptr, {"Error: Failed to read stream"}},
        {"not JSON", "\"size\" : 4096", "\"size\" : 4096,", {"Error: Error parsing JSON"}},
        {"stream is not an object", "{\n    \"component\"", "[{\n    \"component\"", {"Error: Error parsing JSON"}},
        {"text after the object", "\n}", "\n} trailing", {}},
        {"member missing", "\"size\" : 4096", "\"bytes\" : 4096", {"Error: JSON object has no key \"size\""}},
        {"value out of range", "\"size\" : 4096", "\"size\" : -4096", {"Error: Value -4096 is too small for uint64"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceCheckpoint saved;
        saved.sizeOnly = true;
        saved.state.size = 4096;
        MemoryStreamInterface streams;
        ASSERT_TRUE(saved.saveState(&streams));
        // Drops the events of the save, leaving just those of the restore to compare.
        events();
        if (c.to == nullptr) {
            streams.files.clear();
        } else {
            std::string& text = streams.files["root"];
            size_t at = text.find(c.from);
            // If the saved format changes, the case fails here and does not go on with an unedited
            // stream.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, std::strlen(c.from), c.to);
        }
        DeviceCheckpoint restored;
        restored.sizeOnly = true;
        EXPECT_EQ(restored.restoreState(&streams), c.messages.empty());
        // The failure concerns the one stream, however it failed.
        EXPECT_EQ(c.messages.empty() ? "" : "root", restored.lastFailure().stream);
        // The end event is expected after a failure as well as after a success.
        std::vector<std::string> expected = {"restore start"};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        expected.push_back("restore end");
        EXPECT_EQ(events(), expected);
        EXPECT_EQ(streams.openHandles(), 0u);
    }
}

// The stored offset is the number -1, not the byte 255, so the range check for an unsigned byte
// refuses it and the restore ends with that one message.
TEST_F(BaseCheckpointTest, SignedByteDoesNotRestoreIntoUnsignedByte)
{
    DeviceCheckpoint saved;
    saved.state = sampleState();
    MemoryStreamInterface streams;
    ASSERT_TRUE(saved.saveState(&streams));
    events();

    DeviceCheckpoint restored;
    restored.offsetAsUnsigned = true;
    EXPECT_FALSE(restored.restoreState(&streams));
    EXPECT_EQ(events(),
              (std::vector<std::string>{"restore start", "Error: Value -1 is too small for uint8", "restore end"}));
}

TEST_F(BaseCheckpointTest, FailedRestoreLeavesTheCheckpointUsable)
{
    MemoryStreamInterface good;
    DeviceCheckpoint saved;
    saved.state = sampleState();
    ASSERT_TRUE(saved.saveState(&good));
    // A copy with its own files, so the edit below leaves the good stream as it was.
    MemoryStreamInterface broken = good;
    std::string& text = broken.files["root"];
    // The 9 counts the seven letters and both quotes. The fields serialized before the array are
    // still readable, so the restore fails only once part of the state has been loaded.
    text.replace(text.find("\"regions\""), 9, "\"regionz\"");

    DeviceCheckpoint restored;
    EXPECT_FALSE(restored.restoreState(&broken));
    EXPECT_TRUE(restored.restoreState(&good));
    EXPECT_EQ(restored.state.regions.size(), 2u);
    MemoryStreamInterface again;
    EXPECT_TRUE(restored.saveState(&again));
    // Saving the restored state again must give the same text, which covers all fields at once.
    EXPECT_EQ(again.files, good.files);
}

// The full field list is enabled, yet the text ends right after "size": the second opening leaves
// serializeComponent at once, and what "root" held by then is still written.
TEST_F(BaseCheckpointTest, StreamOpenedTwiceFailsButIsStillWritten)
{
    DeviceCheckpoint checkpoint;
    checkpoint.openRootTwice = true;
    checkpoint.state.size = 7;
    MemoryStreamInterface streams;
    EXPECT_FALSE(checkpoint.saveState(&streams));
    EXPECT_EQ(events(), (std::vector<std::string>{"save start", "Error: Stream \"root\" is already open", "save end"}));
    ASSERT_EQ(streams.files.count("root"), 1u);
    EXPECT_NE(streams.files["root"].find("\"size\" : 7\n}"), std::string::npos);
}

// Whatever serializeComponent throws fails the save or restore with its text
// and the stream it concerns; the streams opened before are written, and the
// next save or restore starts clean.
TEST_F(BaseCheckpointTest, AnyExceptionFailsWithItsTextAndTheStreamItConcerns)
{
    // The stream error names "data" although "root" is the one open, and that name is what must be
    // reported. The other two carry no stream name and are put down to "root".
    struct Case
    {
        char const* label;
        DeviceCheckpoint::Throw throws;
        char const* stream;
        char const* message;
    } const cases[] = {
        {"a runtime error", DeviceCheckpoint::kRuntimeError, "root", "raw stream failed"},
        {"a raw stream's error", DeviceCheckpoint::kStreamError, "data", "Couldn't read from data stream\n"},
        {"no exception class", DeviceCheckpoint::kNotAnException, "root", "unknown exception"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceCheckpoint checkpoint;
        checkpoint.sizeOnly = true;
        checkpoint.state.size = 7;
        checkpoint.throws = c.throws;
        MemoryStreamInterface streams;
        // Starts as true, so the check for false passes only if saveState really returned.
        bool saved = true;
        EXPECT_NO_THROW(saved = checkpoint.saveState(&streams));
        EXPECT_FALSE(saved);
        // The trace message has the prefix "Error: ", while lastFailure holds the bare text.
        EXPECT_EQ(events(), (std::vector<std::string>{"save start", std::string("Error: ") + c.message, "save end"}));
        EXPECT_EQ(c.stream, checkpoint.lastFailure().stream);
        EXPECT_EQ(c.message, checkpoint.lastFailure().message);
        // Checked first because operator[] would create an empty entry for a missing stream.
        ASSERT_EQ(streams.files.count("root"), 1u);
        EXPECT_NE(streams.files["root"].find("\"size\" : 7\n}"), std::string::npos);

        // The stream open at the exception does not make this save fail with
        // "Stream "root" is already open".
        checkpoint.throws = DeviceCheckpoint::kNothing;
        EXPECT_TRUE(checkpoint.saveState(&streams));
        EXPECT_EQ(events(), (std::vector<std::string>{"save start", "save end"}));
        // A successful save also clears the failure kept from the one before.
        EXPECT_EQ("", checkpoint.lastFailure().message);

        // Repeats the failure while restoring, from the intact stream just saved, and then
        // restores with the same object.
        checkpoint.throws = c.throws;
        bool restored = true;
        EXPECT_NO_THROW(restored = checkpoint.restoreState(&streams));
        EXPECT_FALSE(restored);
        EXPECT_EQ(c.stream, checkpoint.lastFailure().stream);
        checkpoint.throws = DeviceCheckpoint::kNothing;
        EXPECT_TRUE(checkpoint.restoreState(&streams));
        events();
    }
}

// The false return is the only sign of the failure: no message appears between the start and end
// events, and the handles are closed all the same.
TEST_F(BaseCheckpointTest, FailedStreamWriteFailsTheSaveSilently)
{
    DeviceCheckpoint checkpoint;
    checkpoint.sizeOnly = true;
    MemoryStreamInterface streams;
    streams.stall = true;
    EXPECT_FALSE(checkpoint.saveState(&streams));
    EXPECT_EQ(events(), (std::vector<std::string>{"save start", "save end"}));
    EXPECT_EQ(streams.openHandles(), 0u);
}

// Preconditions written by a derived class must hold when restoring.
class ClockedCheckpoint : public DeviceCheckpoint
{
public:
    uint32_t clockHz = 100000000;
    bool turbo = false;
    // Fields passed here land in the "preconditions" object. On restore they are compared with the
    // current members, and a difference makes the restore fail.
    void onCheckpointDone(char const* name, cp::SerializationInterface* s) override
    {
        EXPECT_STREQ(name, "root");
        s->field("clock", &clockHz);
        s->field("turbo", &turbo);
    }
};

TEST_F(BaseCheckpointTest, PreconditionsOfDerivedClassesAreCompared)
{
    ClockedCheckpoint saved;
    saved.sizeOnly = true;
    MemoryStreamInterface streams;
    ASSERT_TRUE(saved.saveState(&streams));
    EXPECT_NE(streams.files["root"].find(
                  "\"preconditions\" : {\n        \"clock\" : 100000000,\n        \"turbo\" : false\n    },"),
              std::string::npos)
        << streams.files["root"];

    ClockedCheckpoint same;
    same.sizeOnly = true;
    EXPECT_TRUE(same.restoreState(&streams));

    // Both members differ from the saved ones, and both are reported before the final error. Bools
    // appear as numbers, so a stored false against a current true reads "Expected 0, found 1".
    ClockedCheckpoint other;
    other.sizeOnly = true;
    other.clockHz = 50000000;
    other.turbo = true;
    // Drops what the save and the matching restore recorded.
    events();
    EXPECT_FALSE(other.restoreState(&streams));
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "restore start", "preconditions.clock is inconsistent: Expected 100000000, found 50000000",
                            "preconditions.turbo is inconsistent: Expected 0, found 1",
                            "Error: Checkpointing preconditions do not hold true", "restore end"}));
}

// Fills in the name whatever status it returns, so a caller that ignored the status would be
// noticed by the name it gives back.
class NamedTarget : public FakeVOKA
{
public:
    vexal::VOKAReturn_t status = vexal::VOKA_STATUS_OK;
    R VOKAGetTargetInfo(vexal::VOKATargetInfo_t* info) override
    {
        std::snprintf(info->targetName, sizeof info->targetName, "%s", "QD62_Uart");
        return status;
    }
};

// Follows a checkpoint's queries to its owner: the trace interface during construction, then any
// interface through ObtainInterface, then the target name used as component type.
TEST_F(BaseCheckpointTest, QueriesAndTraceHookReachTheOwner)
{
    vexal::PlexonRegistry owner("owner", false);
    vexal::PlexonRegistry componentTrace("trace", false);
    owner.RegisterInterface("zg.ComponentTrace", 0, &componentTrace);
    DeviceCheckpoint checkpoint(&owner);
    // With an empty type, getDebugInterface falls through to the base class, which asks the owner.
    checkpoint.type.clear();
    EXPECT_EQ(g_traceTarget, &componentTrace);
    EXPECT_EQ(checkpoint.ObtainInterface("vexal.Plexon", 0, nullptr), &owner);
    EXPECT_EQ(checkpoint.getDebugInterface(), "");

    NamedTarget target;
    // Registered after the checkpoint was built and still found, so the target is looked up when
    // the name is needed.
    owner.RegisterInterface("vexal.VOKA2", 0, &target);
    EXPECT_EQ(checkpoint.getDebugInterface(), "QD62_Uart");
    checkpoint.sizeOnly = true;
    MemoryStreamInterface streams;
    ASSERT_TRUE(checkpoint.saveState(&streams));
    // Position 0 means that the text begins with this header.
    EXPECT_EQ(streams.files["root"].find("{\n    \"component\" : \"QD62_Uart\",\n"), 0u);

    // The target still writes its name, but with a failing status the answer must be empty.
    target.status = vexal::VOKA_STATUS_CmdNotSupported;
    EXPECT_EQ(checkpoint.getDebugInterface(), "");
}

// Uses no fixture, so no trace factory is set. Both a successful save and a failing restore, which
// would otherwise report a message, have to work with nothing listening.
TEST(BaseCheckpointWithoutTraceTest, WorksWithoutTraceSources)
{
    DeviceCheckpoint checkpoint;
    checkpoint.sizeOnly = true;
    MemoryStreamInterface streams;
    EXPECT_TRUE(checkpoint.saveState(&streams));
    streams.files.clear();
    EXPECT_FALSE(checkpoint.restoreState(&streams));
}

}  // namespace
