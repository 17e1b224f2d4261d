// Checkpoint streams as files "<directory>/<prefix>-<name>", and the failures
// they keep for the caller to report.

#include "Framework/engine/QORStreamInterface.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kInvalid = cp::StreamInterface::kInvalidHandle;

TEST(QORStreamInterface, StreamNamesAreLowerCaseDigitsPointsAndUnderscores)
{
    zg_test::TempDir dir;
    struct Case
    {
        char const* name;
        bool accepted;
    } const cases[] = {
        {"root", true}, {"a.b_9", true}, {"Root", false}, {"a-b", false},
        {"a b", false}, {"a/b", false},  {"..", true},    {"", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        qor::QORStreamInterface streams(dir.path(), "cpu");
        std::uint32_t const id = streams.open(c.name, cp::StreamInterface::ModeWrite);
        EXPECT_EQ(c.accepted, id != kInvalid);
        EXPECT_EQ(c.accepted, std::filesystem::exists(dir.file(std::string("cpu-") + c.name)));
    }
}

TEST(QORStreamInterface, WritesReadsAndAppendsWholeFiles)
{
    zg_test::TempDir dir;
    {
        qor::QORStreamInterface streams(dir.path(), "top.cpu");
        std::uint32_t const first = streams.open("root", cp::StreamInterface::ModeWrite);
        std::uint32_t const second = streams.open("data", cp::StreamInterface::ModeWrite);
        EXPECT_EQ(0u, first);
        EXPECT_EQ(1u, second);
        EXPECT_EQ(5, streams.write(first, "hello", 5));
        streams.close(first);
        streams.close(first);
        EXPECT_EQ(-1, streams.write(first, "x", 1));
        EXPECT_EQ(2u, streams.open("root", cp::StreamInterface::ModeAppend));
        EXPECT_EQ(3, streams.write(2, "!!!", 3));
        EXPECT_EQ(kInvalid, streams.open("root", 3));
        // The destructor closes what is left open.
    }
    qor::QORStreamInterface streams(dir.path(), "top.cpu");
    std::uint32_t const id = streams.open("root", cp::StreamInterface::ModeRead);
    char buffer[16] = {};
    // The file ends first. (A count beyond the buffer is not tried: the
    // system refuses a read whose buffer would reach past the address space,
    // as a stack buffer near its top does.)
    EXPECT_EQ(8, streams.read(id, buffer, sizeof buffer));
    EXPECT_EQ("hello!!!", std::string(buffer, 8));
    EXPECT_EQ(0, streams.read(id, buffer, sizeof buffer));
    EXPECT_EQ(-1, streams.read(id, buffer, 0x7FFFFFFF));
    EXPECT_EQ(-1, streams.write(id, buffer, 0x7FFFFFFF));
    EXPECT_EQ(-1, streams.read(99, buffer, 1));
}

TEST(QORStreamInterface, MissingDirectoryGivesAnIdWhoseReadsFail)
{
    zg_test::TempDir dir;
    qor::QORStreamInterface streams(dir.file("missing"), "cpu");
    std::uint32_t const id = streams.open("root", cp::StreamInterface::ModeRead);
    ASSERT_NE(kInvalid, id);
    char byte = 0;
    EXPECT_EQ(-1, streams.read(id, &byte, 1));
    std::uint32_t const out = streams.open("root", cp::StreamInterface::ModeWrite);
    EXPECT_EQ(-1, streams.write(out, "x", 1));
    EXPECT_NE(nullptr, streams.ObtainInterface("StreamInterface0", 0, nullptr));
}

struct FailureCase
{
    char const* label;
    /// Puts something at the file "cpu-root" of the directory.
    std::function<void(zg_test::TempDir const&)> prepare;
    std::uint32_t mode;
    /// The reason kept for the file; empty: none.
    char const* reason;
};

TEST(QORStreamInterface, TheFirstFailureOfEachStreamIsKeptWithItsFileAndTheSystemsReason)
{
    auto nothing = [](zg_test::TempDir const&) {};
    auto folder = [](zg_test::TempDir const& dir) { std::filesystem::create_directory(dir.file("cpu-root")); };
    FailureCase const cases[] = {
        {"reading a file that is there", [](zg_test::TempDir const& dir) { dir.write("cpu-root", "x"); },
         cp::StreamInterface::ModeRead, ""},
        {"reading a file that is not there", nothing, cp::StreamInterface::ModeRead,
         "cannot be opened: No such file or directory"},
        {"reading a folder", folder, cp::StreamInterface::ModeRead, "cannot be opened: Is a directory"},
        {"reading a named pipe", [](zg_test::TempDir const& dir) { mkfifo(dir.file("cpu-root").c_str(), 0600); },
         cp::StreamInterface::ModeRead, "is not a regular file"},
        {"writing a new file", nothing, cp::StreamInterface::ModeWrite, ""},
        {"writing where a folder is", folder, cp::StreamInterface::ModeWrite, "cannot be created: Is a directory"},
        {"appending where a folder is", folder, cp::StreamInterface::ModeAppend, "cannot be created: Is a directory"},
        {"writing through a symbolic link",
         [](zg_test::TempDir const& dir) {
             dir.write("elsewhere", "kept");
             symlink(dir.file("elsewhere").c_str(), dir.file("cpu-root").c_str());
         },
         cp::StreamInterface::ModeWrite, "cannot be created: Too many levels of symbolic links"},
    };
    for (FailureCase const& c : cases) {
        SCOPED_TRACE(c.label);
        zg_test::TempDir dir;
        c.prepare(dir);
        qor::QORStreamInterface streams(dir.path(), "cpu");
        EXPECT_EQ(dir.file("cpu-root"), streams.path("root"));
        std::uint32_t const id = streams.open("root", c.mode);
        ASSERT_NE(kInvalid, id);
        char byte = 'b';
        // Two failed transfers on one stream keep one failure.
        for (int i = *c.reason == '\0' ? 1 : 0; i < 2; ++i) {
            int32_t const moved =
                c.mode == cp::StreamInterface::ModeRead ? streams.read(id, &byte, 1) : streams.write(id, &byte, 1);
            EXPECT_EQ(*c.reason == '\0', moved == 1);
        }
        streams.close(id);
        if (*c.reason == '\0') {
            EXPECT_TRUE(streams.failures().empty());
            continue;
        }
        ASSERT_EQ(1u, streams.failures().size());
        EXPECT_EQ(dir.file("cpu-root"), streams.failures()[0].file);
        EXPECT_EQ(c.reason, streams.failures()[0].reason);
    }
}

TEST(QORStreamInterface, AWrittenStreamIsTheOwnersAlone)
{
    zg_test::TempDir dir;
    dir.write("cpu-root", "older and longer");
    chmod(dir.file("cpu-root").c_str(), 0644);
    qor::QORStreamInterface streams(dir.path(), "cpu");
    std::uint32_t const id = streams.open("root", cp::StreamInterface::ModeWrite);
    EXPECT_EQ(3, streams.write(id, "new", 3));
    streams.closeAll();
    EXPECT_TRUE(streams.failures().empty());
    struct stat status
    {};
    ASSERT_EQ(0, stat(dir.file("cpu-root").c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777);
    EXPECT_EQ(3, status.st_size);
}

}  // namespace
