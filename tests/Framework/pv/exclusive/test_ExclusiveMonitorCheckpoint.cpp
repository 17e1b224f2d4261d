/*
 * Checks that an exclusive monitor's state survives a save and a restore. Each test fills one
 * Rig's engine with exclusive loads, saves it to an in-memory stream whose "root" file is JSON
 * text, and restores that text, sometimes altered or written by another program, into a second
 * Rig. The results are read from the engine's entries, its evict pointer, the Rig's log and the
 * global g_messages. The fixture installs a trace factory before a test and removes it afterwards,
 * so the warnings of a restore end up in g_messages.
 */
#include "Framework/pv/exclusive/ExclusiveMonitorCheckpointInterface.h"
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/zg/interfaces/CheckpointTrace.h"

#include "tests/Framework/pv/exclusive/ExclusiveMonitorRig.h"
#include "tests/support/MemoryStreamInterface.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using excl_test::Op;
using excl_test::Rig;
using excl_test::Strings;
using pv::ExclusiveMonitor::Settings;

using excl_test::kNS;
using excl_test::kNSE;

// The serializer's messages (the monitor-count warning) as the checkpoint
// object reports them.
Strings g_messages;

// Keeps the texts and ignores the four start and end calls. The texts go to a global because the
// object belongs to whoever called the factory, so the test has no hold on it.
class MessageTrace : public cp::CheckpointTrace
{
public:
    void saveStart() override {}
    void saveEnd() override {}
    void restoreStart() override {}
    void restoreEnd() override {}
    void message(char const* text) override { g_messages.push_back(text); }
};

std::unique_ptr<cp::CheckpointTrace> makeMessageTrace(vexal::Plexon*)
{
    return std::make_unique<MessageTrace>();
}

Settings monitors(std::uint32_t count)
{
    Settings settings;
    settings.numberOfMonitors = count;
    return settings;
}

// Renders the occupied entries as text, for instance "0:3@0x3000 ns=1 nse=1 log2=0"; open entries
// are left out, so an empty list means no reservation. The stream is switched back to decimal
// after the address, or later numbers would print in hexadecimal.
Strings entries(pv::ExclusiveMonitor::Impl const& engine)
{
    Strings out;
    for (std::uint32_t i = 0; i < engine.numberOfMonitors(); ++i) {
        if (!engine.isExclusive(i))
            continue;
        pv::ExclusiveMonitor::Impl::Entry const& e = engine.entry(i);
        std::ostringstream text;
        text << i << ':' << e.masterId << "@0x" << std::hex << e.address << std::dec << " ns=" << engine.isNonSecure(i)
             << " nse=" << engine.isNSE(i) << " log2=" << e.log2Width;
        out.push_back(text.str());
    }
    return out;
}

class ExclusiveMonitorCheckpoint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // g_messages outlives a test, so it is emptied here; otherwise one test's warnings would
        // count against the next.
        g_messages.clear();
        cp::setCheckpointTraceFactory(&makeMessageTrace);
    }
    void TearDown() override { cp::setCheckpointTraceFactory(nullptr); }

    static bool save(Rig& rig, cp_test::MemoryStreamInterface& streams)
    {
        return rig.engine.getCheckpointInterface(nullptr)->saveState(&streams);
    }
    static bool restore(Rig& rig, cp_test::MemoryStreamInterface& streams)
    {
        return rig.engine.getCheckpointInterface(nullptr)->restoreState(&streams);
    }
};

TEST_F(ExclusiveMonitorCheckpoint, SameCountRestoresEveryReservationAndTheEvictPointer)
{
    // Two monitors and three loads: masters 1 and 2 take entries 0 and 1, master 3 finds both
    // taken and evicts entry 0, and the evict pointer moves on to 1.
    Rig saved(monitors(2));
    saved.run({Op::Ldrex, 1, 0x1000, 1, kNS, 2});
    saved.run({Op::Ldrex, 2, 0x2000, 1, kNSE, 3});
    saved.run({Op::Ldrex, 3, 0x3000, 1, kNS | kNSE, 0});  // evicts entry 0
    ASSERT_EQ(saved.engine.nextEvictId(), 1u);
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(save(saved, streams));
    std::string const& root = streams.files["root"];
    // The search is for exact text, line breaks and indentation included. 12288 is 0x3000, and
    // access_width holds bytes: the load's log2 width of 0 is saved as 1.
    for (char const* member :
         {"\"next_evict_id\" : 1", "\"access_width\" : 1,\n            \"address\" : 12288,\n"
                                   "            \"is_open\" : false,\n            \"master_id\" : 3,\n"
                                   "            \"non_secure\" : true,\n            \"nse\" : true\n"}) {
        EXPECT_NE(root.find(member), std::string::npos) << member << " in\n" << root;
    }

    Rig restored(monitors(2));
    ASSERT_TRUE(restore(restored, streams));
    EXPECT_EQ(entries(restored.engine), entries(saved.engine));
    EXPECT_EQ(entries(restored.engine), (Strings{"0:3@0x3000 ns=1 nse=1 log2=0", "1:2@0x2000 ns=0 nse=1 log2=3"}));
    EXPECT_EQ(restored.engine.nextEvictId(), 1u);
    EXPECT_EQ(restored.engine.used(), 2u);
    // Restored reservations are reported as loads; nobody is notified.
    EXPECT_EQ(restored.log, (Strings{"GM 3 Exclusive 0x3000 NS size=1 width=1 ExclusiveLoad",
                                     "GM 2 Exclusive 0x2000 S size=1 width=8 ExclusiveLoad"}));
    EXPECT_EQ(g_messages, Strings{});

    // The restored reservations work: the next load evicts entry 1.
    restored.log.clear();
    // This shows that the restored pointer is used: it stood at 1, so the victim is entry 1,
    // master 2 at 0x2000, and this time the clearing is notified.
    restored.run({Op::Ldrex, 4, 0x4000});
    EXPECT_EQ(restored.log[0], "cleared 2 0x2000 g=0 ns=0 nse=1");
}

TEST_F(ExclusiveMonitorCheckpoint, FewerSavedMonitorsWarnAndLeaveTheRestOpen)
{
    Rig saved(monitors(4));
    saved.run({Op::Ldrex, 1, 0x1000});
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(save(saved, streams));

    Rig restored(monitors(8));
    // Masters 11 to 16 take entries 0 to 5 before the restore. Entry 0 is then overwritten by
    // master 1's saved reservation, which is why the expected log has Reset lines for 12 to 16 and
    // none for 11.
    for (std::uint32_t master = 1; master <= 6; ++master)
        restored.run({Op::Ldrex, 10 + master, 0x8000 + master});
    restored.log.clear();
    ASSERT_TRUE(restore(restored, streams));
    EXPECT_EQ(
        g_messages,
        Strings{"Warning: Monitor configured for 8 monitors, but 4 found in checkpoint. Restoring first 4 monitors."});
    EXPECT_EQ(entries(restored.engine), Strings{"0:1@0x1000 ns=0 nse=0 log2=2"});
    EXPECT_EQ(restored.engine.used(), 1u);
    // Reservations the checkpoint does not hold are gone, reported with
    // TRIGGER Reset and not notified.
    EXPECT_EQ(
        restored.log,
        (Strings{"GM 12 Open 0x8002 S size=1 width=4 Reset", "GM 13 Open 0x8003 S size=1 width=4 Reset",
                 "GM 14 Open 0x8004 S size=1 width=4 Reset", "GM 15 Open 0x8005 S size=1 width=4 Reset",
                 "GM 16 Open 0x8006 S size=1 width=4 Reset", "GM 1 Exclusive 0x1000 S size=1 width=4 ExclusiveLoad"}));
}

TEST_F(ExclusiveMonitorCheckpoint, MoreSavedMonitorsWarnAndRestoreTheFirstOnes)
{
    Rig saved(monitors(4));
    for (std::uint32_t master = 1; master <= 4; ++master)
        saved.run({Op::Ldrex, master, 0x1000 * master});
    // Four monitors are full after the loop. Masters 5, 6 and 7 evict entries 0, 1 and 2, which
    // leaves the pointer at 3, and 3 modulo 2 gives the 1 expected after the restore.
    saved.run({Op::Ldrex, 5, 0x5000});
    saved.run({Op::Ldrex, 6, 0x6000});
    saved.run({Op::Ldrex, 7, 0x7000});
    ASSERT_EQ(saved.engine.nextEvictId(), 3u);
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(save(saved, streams));

    Rig restored(monitors(2));
    ASSERT_TRUE(restore(restored, streams));
    EXPECT_EQ(
        g_messages,
        Strings{"Warning: Monitor configured for 2 monitors, but 4 found in checkpoint. Restoring first 2 monitors."});
    EXPECT_EQ(entries(restored.engine), (Strings{"0:5@0x5000 ns=0 nse=0 log2=2", "1:6@0x6000 ns=0 nse=0 log2=2"}));
    // The saved evict pointer 3 lies outside two monitors: it is taken
    // modulo their number.
    EXPECT_EQ(restored.engine.nextEvictId(), 1u);
}

struct BadStream
{
    char const* label;
    char const* from;
    char const* to;
};

TEST_F(ExclusiveMonitorCheckpoint, ABadStreamIsRefusedAndChangesNothing)
{
    Rig saved(monitors(2));
    saved.run({Op::Ldrex, 1, 0x1000});
    cp_test::MemoryStreamInterface good;
    ASSERT_TRUE(save(saved, good));
    std::string const text = good.files["root"];

    // Each case replaces the first occurrence of one piece of text. 4294967296 is 2 to the power
    // of 32, one more than a 32-bit master id can hold.
    BadStream const cases[] = {
        {"master id out of range", "\"master_id\" : 1", "\"master_id\" : 4294967296"},
        {"missing field", "\"master_id\" : 1,", ""},
        {"not JSON", "\"is_open\" : false", "\"is_open\" : fals"},
        {"wrong type", "\"monitors\" : [", "\"monitors\" : {\"x\": ["},
        {"negative evict id", "\"next_evict_id\" : 0", "\"next_evict_id\" : -1"},
    };
    for (BadStream const& c : cases) {
        SCOPED_TRACE(c.label);
        std::string changed = text;
        std::size_t const at = changed.find(c.from);
        // Without this check, a change in the saved text could leave the stream undamaged, and the
        // case would no longer test what its label says.
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, std::strlen(c.from), c.to);
        cp_test::MemoryStreamInterface streams;
        streams.files["root"] = changed;

        Rig restored(monitors(2));
        // The target holds a state unlike the saved one in both entries and in the evict pointer
        // (1 here, 0 in the stream), so a restore that failed halfway would be visible.
        restored.run({Op::Ldrex, 7, 0x7000});
        restored.run({Op::Ldrex, 8, 0x8000});
        restored.run({Op::Ldrex, 9, 0x9000});
        restored.log.clear();
        EXPECT_FALSE(restore(restored, streams));
        EXPECT_EQ(entries(restored.engine), (Strings{"0:9@0x9000 ns=0 nse=0 log2=2", "1:8@0x8000 ns=0 nse=0 log2=2"}));
        EXPECT_EQ(restored.engine.nextEvictId(), 1u);
        EXPECT_EQ(restored.log, Strings{});
    }
}

// A client that shares none of our code reads what we save and writes what
// we restore: the stream is plain JSON with the documented members.
TEST_F(ExclusiveMonitorCheckpoint, PythonReadsTheSavedStreamAndWritesOneWeRestore)
{
    zg_test::TempDir const dir("excl_checkpoint");
    ASSERT_FALSE(dir.path().empty());
    std::string const& base = dir.path();

    Rig saved(monitors(2));
    saved.run({Op::Ldrex, 7, 0x1234, 1, kNS, 3});
    cp_test::MemoryStreamInterface streams;
    ASSERT_TRUE(save(saved, streams));
    std::ofstream(base + "/root") << streams.files["root"];

    // The script does two things: it writes the fields of the saved stream to read.txt, and it
    // composes a new stream by hand. There, evict id 9 exceeds the two monitors and becomes 9
    // modulo 2 = 1, and a width of 16 bytes becomes log2 4.
    std::string const script = "import json, sys\n"
                               "d = sys.argv[1]\n"
                               "impl = json.load(open(d + '/root'))['impl']\n"
                               "m = impl['monitors']\n"
                               "out = open(d + '/read.txt', 'w')\n"
                               "out.write('%d %d %s %d %s %s %d %d\\n' % (impl['next_evict_id'], len(m), "
                               "m[0]['is_open'], m[0]['master_id'], m[0]['non_secure'], m[0]['nse'], "
                               "m[0]['address'], m[0]['access_width']))\n"
                               "root = {'component': '', 'version': [11, 23, 25], 'preconditions': {},\n"
                               "        'impl': {'next_evict_id': 9, 'monitors': [\n"
                               "            {'is_open': True, 'master_id': 0, 'non_secure': False, 'nse': False,"
                               " 'address': 0, 'access_width': 0},\n"
                               "            {'is_open': False, 'master_id': 42, 'non_secure': False, 'nse': True,"
                               " 'address': 65536, 'access_width': 16}]}}\n"
                               "json.dump(root, open(d + '/written', 'w'))\n";
    std::ofstream(base + "/client.py") << script;
    ASSERT_EQ(0, std::system(("python3 '" + base + "/client.py' '" + base + "'").c_str()));

    std::ifstream readBack(base + "/read.txt");
    std::string line;
    std::getline(readBack, line);
    // 0x1234 is 4660 in decimal, and log2 width 3 is saved as 8 bytes.
    EXPECT_EQ(line, "0 2 False 7 True False 4660 8");

    std::ifstream written(base + "/written");
    std::stringstream content;
    content << written.rdbuf();
    cp_test::MemoryStreamInterface fromPython;
    fromPython.files["root"] = content.str();
    Rig restored(monitors(2));
    ASSERT_TRUE(restore(restored, fromPython));
    // Entry 0 was written with is_open true, so entry 1 alone is listed.
    EXPECT_EQ(entries(restored.engine), Strings{"1:42@0x10000 ns=0 nse=1 log2=4"});
    EXPECT_EQ(restored.engine.nextEvictId(), 1u);
}

}  // namespace
