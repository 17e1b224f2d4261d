#include "platform/visualisation/VisRecordingFile.h"

#include "tests/platform/visualisation/VisrecScript.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace test_vis_recording_file {

using visrec_test::quoted;
using visrec_test::runScript;

/// A reader's owner that keeps what it is told, in visrec.py's output form:
/// the messages ("! text", line feed removed), then "T <rate>", then one
/// line per loaded event.
class Client : public visrec::ReaderClient
{
public:
    void readerMessage(std::string const& text, std::int32_t) override
    {
        std::string line = text;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        messages.push_back("! " + line);
    }
    bool findRegion(std::string const& name, VisRegion*& region) override
    {
        auto found = regions.find(name);
        if (found == regions.end())
            return false;
        region = found->second;
        return true;
    }
    void setTimeBase(std::uint64_t ticksPerSecond) override { rate = ticksPerSecond; }
    bool wantsNotes() const override { return false; }

    std::string output(std::vector<visrec::PlaybackEntry> const& entries) const
    {
        std::string out;
        for (std::string const& message : messages)
            out += message + "\n";
        out += "T " + std::to_string(rate) + "\n";
        for (visrec::PlaybackEntry const& entry : entries) {
            VisEvent const& e = entry.event;
            std::string region = "NULL";
            for (auto const& known : regions)
                if (known.second == e.region && e.region != nullptr)
                    region = known.first;
            out += "E " + std::to_string(entry.stamp) + " " + std::to_string(entry.instructions) + " " +
                   visEventTypeName(e.eventType) + " " + std::to_string(e.keysym) + " " + std::to_string(e.rel_x) +
                   " " + std::to_string(e.rel_y) + " " + std::to_string(e.abs_x) + " " + std::to_string(e.abs_y) + " " +
                   std::to_string(e.button) + " " + region + "\n";
        }
        return out;
    }

    std::vector<std::string> messages;
    std::map<std::string, VisRegion*> regions{{"NULL", nullptr}};
    std::uint64_t rate = 1;
};

// Stands for a region of the window; never dereferenced.
VisRegion* const kLcd = reinterpret_cast<VisRegion*>(0x1000);

struct ReadCase
{
    char const* name;
    /// What the reader reports and loads, "<file>" for the file's name.
    char const* expected;
};

// Each hand-made recording of visrec.py with what a player makes of it.
ReadCase const kReadCases[] = {
    {"header_only", "T 1\n"},
    {"keydown", "T 1\nE 0 0 KEYDOWN 49 0 0 0 0 0 NULL\n"},
    {"lowercase_type", "! <file>:1: unknown event type 'keydown' in E record\nT 1\nE 0 0 None 49 0 0 0 0 0 NULL\n"},
    {"trailing_word", "! <file>:1: syntax error in event (E) record ' 5 0 KEYUP 0x31 0 0 0 0 0 NULL extra'\nT 1\n"},
    {"trailing_comment", "T 1\nE 5 0 KEYUP 49 0 0 0 0 0 NULL\n"},
    {"backwards",
     "! <file>:2: timestamp goes backwards in time in event (E) record ' 10 0 QUIT 0 0 0 0 0 0 NULL'\nT 1\n"
     "E 20 0 KEYDOWN 49 0 0 0 0 0 NULL\nE 10 0 QUIT 0 0 0 0 0 0 NULL\n"},
    {"lower_e",
     "! <file>:1: unknown 'e'-record (ASCII 0x65) in VisEventRecorder recording file (see VisEventRecord.quenta "
     "for details)\nT 1\n"},
    {"control_byte",
     "! <file>:1: unknown '?'-record (ASCII 0x01) in VisEventRecorder recording file (see VisEventRecord.quenta "
     "for details)\nT 1\n"},
    {"t_hex", "T 16\n"},
    {"t_letters", "! <file>:1: syntax error in time base (T) record ' 12abc'\nT 1\n"},
    {"t_alone", "T 0\nE 1 0 KEYDOWN 49 0 0 0 0 0 NULL\n"},
    {"long_line",
     "! <file>:1: unknown event type '' in E record\n! <file>:1: syntax error in event (E) record ''\n"
     "! <file>:2: unknown '0'-record (ASCII 0x30) in VisEventRecorder recording file (see VisEventRecord.quenta "
     "for details)\nT 1\n"},
    {"crlf", "T 1000\nE 7 9 MOUSEMOTION 0 -3 4 10 20 0 render_lcd\n"},
    {"half_line",
     "! <file>:3: unknown event type 'KEYD' in E record\n! <file>:3: syntax error in event (E) record ' 3 0 KEYD'\n"
     "T 1\nE 1 0 KEYDOWN 49 0 0 0 0 0 NULL\nE 2 0 KEYUP 49 0 0 0 0 0 NULL\n"},
    {"big_time_base", "T 1000000000000\nE 3000000000000 0 KEYDOWN 49 0 0 0 0 0 NULL\n"},
};

std::string withFile(std::string text, std::string const& file)
{
    for (std::size_t at = text.find("<file>"); at != std::string::npos; at = text.find("<file>", at))
        text.replace(at, 6, file);
    return text;
}

// Every hand-made file read by the recorder's reader gives the expected
// messages and entries, and the same as visrec.py's own reader gives.
TEST(VisRecordingReader, ReadsWhatAnIndependentWriterWroteAsAnIndependentReaderDoes)
{
    zg_test::TempDir dir("visrec");
    for (ReadCase const& c : kReadCases) {
        SCOPED_TRACE(c.name);
        std::string const path = dir.file(c.name);
        ASSERT_EQ(runScript("write " + std::string(c.name) + " " + quoted(path)).status, 0);
        Client client;
        client.regions["render_lcd"] = kLcd;
        std::vector<visrec::PlaybackEntry> entries;
        visrec::RecordingReader reader(client, path, entries);
        ASSERT_TRUE(reader.readFile());
        std::string const ours = client.output(entries);
        EXPECT_EQ(ours, withFile(c.expected, path));
        visrec_test::ScriptResult const theirs = runScript("read " + quoted(path) + " render_lcd");
        EXPECT_EQ(theirs.status, 0);
        EXPECT_EQ(ours, theirs.out);
    }
}

TEST(VisRecordingReader, RegionsResolveByNameAndUnknownOnesBecomeNull)
{
    zg_test::TempDir dir("visrec");
    std::string const path = dir.write("regions", "E 1 2 MOUSEBUTTONDOWN 0 0 0 5 6 1 render_lcd\n"
                                                  "E 3 4 MOUSEBUTTONUP 0 0 0 5 6 1 render_gone\n");
    Client client;
    client.regions["render_lcd"] = kLcd;
    std::vector<visrec::PlaybackEntry> entries;
    visrec::RecordingReader reader(client, path, entries);
    ASSERT_TRUE(reader.readFile());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event.region, kLcd);
    EXPECT_EQ(entries[1].event.region, nullptr);
    EXPECT_EQ(client.messages,
              std::vector<std::string>{"! " + path + ":2: unknown region name 'render_gone' in E record"});
}

TEST(VisRecordingReader, NumbersFollowTheCLibrarysBaseDetection)
{
    struct Case
    {
        char const* line;
        std::uint64_t stamp;
        std::uint32_t keysym;
        std::int32_t relX;
    };
    Case const cases[] = {
        {"E 0x10 0 KEYDOWN 0x1c -1 0 0 0 0 NULL", 16, 0x1c, -1},
        {"E 010 0 KEYDOWN 017 0 0 0 0 0 NULL", 8, 15, 0},
        {"E 18446744073709551615 0 KEYDOWN 0xffffffff 0 0 0 0 0 NULL", std::numeric_limits<std::uint64_t>::max(),
         0xffffffffu, 0},
        {"E 99999999999999999999999 0 KEYDOWN 0 2147483648 0 0 0 0 NULL", std::numeric_limits<std::uint64_t>::max(), 0,
         std::numeric_limits<std::int32_t>::min()},
        {"E -1 0 KEYDOWN 0 0 0 0 0 0 NULL", std::numeric_limits<std::uint64_t>::max(), 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        Client client;
        std::vector<visrec::PlaybackEntry> entries;
        visrec::RecordingReader reader(client, "f", entries);
        std::string line = c.line;
        reader.readLine(&line[0], 1);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(client.messages.empty());
        EXPECT_EQ(entries[0].stamp, c.stamp);
        EXPECT_EQ(entries[0].event.keysym, c.keysym);
        EXPECT_EQ(entries[0].event.rel_x, c.relX);
    }
}

TEST(VisRecordingReader, BytesOutsideAsciiAreNeitherSpaceNorLettersNorDigits)
{
    Client client;
    std::vector<visrec::PlaybackEntry> entries;
    visrec::RecordingReader reader(client, "f", entries);
    // 0xA0 is white space and 0xE9 a letter in some locales.
    std::string line = "E 1 0 KEYDOWN 0 0 0 0 0 0 NULL\xA0";
    reader.readLine(&line[0], 1);
    std::string name = "E 1 0 KEYDOWN\xE9 0 0 0 0 0 0 NULL";
    reader.readLine(&name[0], 2);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(client.messages, (std::vector<std::string>{
                                   "! f:1: syntax error in event (E) record ' 1 0 KEYDOWN 0 0 0 0 0 0 NULL\xA0'",
                                   "! f:2: syntax error in event (E) record ' 1 0 KEYDOWN\xE9 0 0 0 0 0 0 NULL'"}));
}

// Only a regular file is read: a named pipe without a writer would hold the
// reader, /dev/zero would be read for ever, a directory would read as empty.
TEST(VisRecordingReader, AFileThatWillNotOpenOrIsNoRegularFileReadsNothing)
{
    zg_test::TempDir dir("visrec");
    std::string const pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string const folder = dir.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (std::string const& path : {dir.file("absent"), pipe, folder, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        Client client;
        std::vector<visrec::PlaybackEntry> entries;
        visrec::RecordingReader reader(client, path, entries);
        EXPECT_FALSE(reader.readFile());
        EXPECT_TRUE(entries.empty());
        EXPECT_TRUE(client.messages.empty());
    }
}

// The writer's lines, each as C's printf writes the record's format.
TEST(VisRecordingWriter, FormatsEachRecordExactly)
{
    struct Case
    {
        VisEvent event;
        char const* region;
        char const* suffix;
        bool known;
        char const* expected;
    };
    Case const cases[] = {
        {{VisEventKeyDown, 0x31, 0, 0, 0, 0, 0, nullptr},
         "NULL",
         "\n",
         true,
         "E          5         77 KEYDOWN         0x31    0    0    0    0 0 NULL\n"},
        {{VisEventMouseMotion, 0, -3, 4, 639, 479, 0, nullptr},
         "render_lcd",
         "",
         true,
         "E          5         77 MOUSEMOTION     0x00   -3    4  639  479 0 render_lcd"},
        {{VisEventMouseButtonDown, 0x1234, -12345, 0, 0, 0, 3, nullptr},
         "render_generalpanel",
         "\n",
         true,
         "E          5         77 MOUSEBUTTONDOWN 0x1234 -12345    0    0    0 3 render_generalpanel\n"},
        {{static_cast<VisEventType>(9), 7, 0, 0, 0, 0, 0, nullptr},
         "NULL",
         "\n",
         false,
         "E          5         77 None            0x07    0    0    0    0 0 NULL\n"},
    };
    std::string out;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(visrec::formatEventRecord(out, 5, 77, c.event, c.region, c.suffix), c.known);
        EXPECT_EQ(out, c.expected);
    }
    EXPECT_EQ(visrec::formatHeaderRecord("board.recorder", "Sat Dec 12 19:53:36 2026\n", "rec.txt"),
              "H 0x00000000, board.recorder, Sat Dec 12 19:53:36 2026, rec.txt # version, instance, date, "
              "original_filename\n");
    EXPECT_EQ(visrec::formatHeaderRecord("r", "", "f"),
              "H 0x00000000, r, , f # version, instance, date, original_filename\n");
    EXPECT_EQ(visrec::formatTimeBaseRecord(std::numeric_limits<std::uint64_t>::max()),
              "T 18446744073709551615 # timebase 1/N seconds for 1Hz master clock\n");
    EXPECT_EQ(visrec::formatEndRecord(42), "Z         42 # simulation terminated\n");
}

}  // namespace test_vis_recording_file
