// Checkpoint streams as files "<directory>/<prefix>-<name>".

#include "Framework/engine/QORStreamInterface.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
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

}  // namespace
