#include "Framework/trace/format/TextBuffer.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(TextBuffer, GrowsByDoublingAndKeepsItsBlockOnReset)
{
    struct Case
    {
        uint64_t initial;
        std::string appended;
        uint64_t capacity;
    };
    Case const cases[] = {
        {8, "abc", 8},        {4, "abcd", 4}, {4, "abcde", 8},
        {4, "abcdefghi", 16}, {0, "abc", 4},  {800, std::string(1000, 'x'), 1600},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.appended);
        zg::TextBuffer buffer(c.initial);
        buffer.append(c.appended.substr(0, 1));
        buffer.append(c.appended.substr(1));
        EXPECT_EQ(c.appended, buffer.view());
        EXPECT_EQ(c.capacity, buffer.capacity());
        buffer.reset();
        EXPECT_EQ(0u, buffer.size());
        EXPECT_EQ(c.capacity, buffer.capacity());
        buffer.append("z");
        EXPECT_EQ("z", buffer.view());
    }
}

TEST(TextBuffer, AppendsBytesAsHexLastByteFirst)
{
    unsigned char const bytes[] = {0x0f, 0xa0, 0x12};
    zg::TextBuffer buffer(2);
    buffer.append("0x");
    buffer.appendHexReversed(bytes, sizeof bytes);
    EXPECT_EQ("0x12a00f", buffer.view());
}

}  // namespace
