/*
 * Checks what a ServerDescription reports about its process and targets, and which kinds of
 * directory entry its removeFile deletes. The second case points PLOVANPATH at a temporary
 * directory, then puts a regular file, a FIFO and a symlink in turn under the one described name.
 */
#include "debug/voka_server/ServerDescription.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vexal::ServerDescription;
using vexal::TargetEntry;

// lstat examines the link itself, so a symlink counts as present even if the file it points to is
// gone.
bool fileExists(std::string const& path)
{
    struct stat info
    {};
    return ::lstat(path.c_str(), &info) == 0;
}

TEST(ServerDescription, StartTimeEndsWithTheYearAndEntriesReplaceByInstanceName)
{
    ServerDescription description("target.xml");
    std::string const& started = description.startTime();
    // This has to stop the test: on a shorter text size() - 4 would wrap round and substr would
    // throw.
    ASSERT_GE(started.size(), 4u);
    EXPECT_NE('\n', started.back());
    EXPECT_EQ(std::string::npos, started.substr(started.size() - 4).find_first_not_of("0123456789"));
    EXPECT_EQ("Unknown", description.userName());
    EXPECT_EQ("plovan", description.programName());
    EXPECT_EQ(std::to_string(::getpid()), description.processId());
    description.addTarget(TargetEntry{"A", "one", "6666"});
    description.addTarget(TargetEntry{"B", "two", "6666"});
    // C repeats the instance name "one", so A drops out and C goes to the end, leaving B at index
    // 0 and C at index 1.
    description.addTarget(TargetEntry{"C", "one", "6666"});
    ASSERT_EQ(2u, description.targets().size());
    EXPECT_EQ("two", description.targets()[0].instanceName);
    EXPECT_EQ("C", description.targets()[1].targetName);
}

// Only a regular file of that name is deleted, found in the PLOVANPATH
// directory joined with "/"; nothing is opened, so a FIFO cannot stall the stop.
TEST(ServerDescription, RemoveFileDeletesOnlyARegularFile)
{
    zg_test::TempDir dir("voka_description");
    zg_test::ScopedEnv plovan("PLOVANPATH", dir.path().c_str());
    ServerDescription description("target.xml");

    dir.write("target.xml", "<targets/>");
    description.removeFile();
    EXPECT_FALSE(fileExists(dir.file("target.xml")));

    ASSERT_EQ(0, ::mkfifo(dir.file("target.xml").c_str(), 0600));
    description.removeFile();
    EXPECT_TRUE(fileExists(dir.file("target.xml")));
    ::unlink(dir.file("target.xml").c_str());

    std::string const kept = dir.write("kept.xml", "x");
    // symlink fails on a name that exists, hence the unlink of the surviving FIFO before it.
    ASSERT_EQ(0, ::symlink(kept.c_str(), dir.file("target.xml").c_str()));
    description.removeFile();
    EXPECT_TRUE(fileExists(dir.file("target.xml")));
    EXPECT_TRUE(fileExists(kept));
}

}  // namespace
