// One owner's checkpoint saved into and restored from the files of a folder:
// which files a restore reads, and what each failure names.

#include "Framework/engine/CheckpointFiles.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/interfaces/StreamInterface.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string contentOf(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// One number in the raw stream "state"; it may throw instead.
class CounterCheckpoint : public cp::CheckpointInterface
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return this; }
    bool saveState(cp::StreamInterface* streams) override
    {
        if (throws)
            throw std::runtime_error("the counter is busy");
        std::stringstream text;
        text << value;
        return streams->writeStream("state", text);
    }
    bool restoreState(cp::StreamInterface* streams) override
    {
        if (throws)
            throw std::runtime_error("the counter is busy");
        std::stringstream text;
        if (!streams->readStream("state", text))
            return false;
        text >> value;
        return true;
    }

    int value = 0;
    bool throws = false;
};

/// A JSON stream "root" with one field that a restore refuses above a limit.
class LimitedCheckpoint : public cp::BaseCheckpoint
{
public:
    LimitedCheckpoint() : cp::BaseCheckpoint(nullptr) {}
    std::string getDebugInterface() override { return "Limited"; }
    void serializeComponent(cp::StreamInterface*, bool restoring) override
    {
        std::uint32_t read = value;
        openStream("root")->field("value", &read);
        if (restoring && read > 10)
            throw zg::JSONValue::SerializationException("value " + std::to_string(read) + " is above 10\n");
        value = read;
    }

    std::uint32_t value = 0;
};

TEST(CheckpointFiles, ARestoreReadsTheInstanceNamesFilesOrElseTheFormerNames)
{
    struct Case
    {
        char const* label;
        std::vector<char const*> files;
        int restored;
        bool absent;
    } const cases[] = {
        {"the instance name's", {"top.ram-state"}, 1, false},
        {"the former name's", {"component.top.ram-state"}, 2, false},
        {"both: the instance name's", {"top.ram-state", "component.top.ram-state"}, 1, false},
        {"neither: another component's", {"top.ram0-state", "top-state", "top.ram-State"}, 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        zg_test::TempDir dir;
        for (char const* file : c.files)
            dir.write(file, std::string(file).rfind("component.", 0) == 0 ? "2" : "1");
        CounterCheckpoint checkpoint;
        qor::CheckpointOutcome const outcome =
            qor::restoreCheckpointFiles(checkpoint, dir.path(), {"top.ram", "component.top.ram"});
        EXPECT_EQ(c.absent, outcome.absent);
        EXPECT_EQ(!c.absent, outcome.done);
        EXPECT_TRUE(outcome.failures.empty());
        EXPECT_EQ(c.restored, checkpoint.value);
    }
}

TEST(CheckpointFiles, EachFailureNamesTheFileAndTheReason)
{
    struct Case
    {
        char const* label;
        bool restoring;
        char const* owner;
        /// Sets the folder up; gives the folder to use.
        std::string (*prepare)(zg_test::TempDir const&);
        bool throws;
        std::vector<std::string> lines;
    };
    auto plain = [](zg_test::TempDir const& d) { return d.path(); };
    Case const cases[] = {
        {"a save into a folder that is not there",
         false,
         "top.ram",
         [](zg_test::TempDir const& d) { return d.file("missing"); },
         false,
         {"top.ram: the checkpoint folder '<dir>/missing' cannot be written: No such file or directory"}},
        {"a save into a regular file",
         false,
         "top.ram",
         [](zg_test::TempDir const& d) { return d.write("afile", "x"); },
         false,
         {"top.ram: the checkpoint folder '<dir>/afile' cannot be written: Not a directory"}},
        {"a save onto a folder at the stream's name",
         false,
         "top.ram",
         [](zg_test::TempDir const& d) {
             std::filesystem::create_directory(d.file("top.ram-state"));
             return d.path();
         },
         false,
         {"top.ram: '<dir>/top.ram-state' cannot be created: Is a directory"}},
        {"a save that throws", false, "top.ram", plain, true, {"top.ram: was not saved: the counter is busy"}},
        {"a restore from a folder that is not there",
         true,
         "top.ram",
         [](zg_test::TempDir const& d) { return d.file("missing"); },
         false,
         {"top.ram: the checkpoint folder '<dir>/missing' cannot be read: No such file or directory"}},
        {"a restore from a stream that is a folder",
         true,
         "top.ram",
         [](zg_test::TempDir const& d) {
             std::filesystem::create_directory(d.file("top.ram-state"));
             return d.path();
         },
         false,
         {"top.ram: '<dir>/top.ram-state' cannot be opened: Is a directory"}},
        {"a restore that throws",
         true,
         "top.ram",
         [](zg_test::TempDir const& d) { return (d.write("top.ram-state", "5"), d.path()); },
         true,
         {"top.ram: does not restore: the counter is busy"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        zg_test::TempDir caseDir;
        std::string const where = c.prepare(caseDir);
        CounterCheckpoint checkpoint;
        checkpoint.value = 9;
        checkpoint.throws = c.throws;
        qor::CheckpointOutcome const outcome = c.restoring ? qor::restoreCheckpointFiles(checkpoint, where, {c.owner})
                                                           : qor::saveCheckpointFiles(checkpoint, where, c.owner);
        EXPECT_FALSE(outcome.done);
        EXPECT_FALSE(outcome.absent);
        std::vector<std::string> lines;
        for (std::string line : qor::checkpointFailureLines(c.owner, outcome)) {
            std::size_t const at = line.find(caseDir.path());
            if (at != std::string::npos)
                line.replace(at, caseDir.path().size(), "<dir>");
            lines.push_back(line);
        }
        EXPECT_EQ(c.lines, lines);
        EXPECT_EQ(9, checkpoint.value);
    }
}

// A component's own reason names the stream it concerns, without the line
// end its text may carry; a restore that fails changes nothing.
TEST(CheckpointFiles, AComponentsOwnReasonNamesItsStream)
{
    zg_test::TempDir dir;
    LimitedCheckpoint saved;
    saved.value = 12;
    ASSERT_TRUE(qor::saveCheckpointFiles(saved, dir.path(), "top.dev").done);
    EXPECT_NE(std::string::npos, contentOf(dir.file("top.dev-root")).find("\"value\" : 12"));

    LimitedCheckpoint restored;
    restored.value = 3;
    qor::CheckpointOutcome const outcome = qor::restoreCheckpointFiles(restored, dir.path(), {"top.dev"});
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ((std::vector<std::string>{"top.dev: '" + dir.file("top.dev-root") +
                                        "' does not restore: value 12 is above 10"}),
              qor::checkpointFailureLines("top.dev", outcome));
    EXPECT_EQ(3u, restored.value);

    dir.write("top.dev-root", "not JSON");
    EXPECT_EQ(
        (std::vector<std::string>{"top.dev: '" + dir.file("top.dev-root") + "' does not restore: Error parsing JSON"}),
        qor::checkpointFailureLines("top.dev", qor::restoreCheckpointFiles(restored, dir.path(), {"top.dev"})));
}

TEST(CheckpointFiles, FoldersAreCheckedAndListed)
{
    zg_test::TempDir dir;
    dir.write("top.ram-root", "");
    dir.write("notes.txt", "");
    std::filesystem::create_directory(dir.file("inner"));
    EXPECT_EQ("", qor::checkpointFolderUnwritable(dir.path()));
    EXPECT_EQ("No such file or directory", qor::checkpointFolderUnwritable(dir.file("missing")));
    EXPECT_EQ("Not a directory", qor::checkpointFolderUnwritable(dir.file("notes.txt")));
    EXPECT_EQ("Not a directory", qor::checkpointFolderUnwritable(dir.file("notes.txt/inner")));

    std::vector<std::string> names;
    EXPECT_EQ("", qor::checkpointFolderNames(dir.path(), &names));
    EXPECT_EQ(3u, names.size());
    EXPECT_TRUE(qor::holdsCheckpointOf(names, "top.ram"));
    EXPECT_FALSE(qor::holdsCheckpointOf(names, "top"));
    EXPECT_FALSE(qor::holdsCheckpointOf(names, "notes.txt"));
    EXPECT_EQ("No such file or directory", qor::checkpointFolderNames(dir.file("missing"), &names));
    EXPECT_TRUE(names.empty());
    EXPECT_EQ("Not a directory", qor::checkpointFolderNames(dir.file("notes.txt"), &names));
}

}  // namespace
