/*
 * Checks the growing character buffer that trace lines are built in, together with the cursor that
 * writes into room reserved beforehand. The buffer doubles its capacity as text is appended, and a
 * reset empties it but keeps the block, so it can serve line after line. The tests cover growth,
 * the fixed text form of each number appender, and copies of many lengths, where the bytes behind
 * the text must stay as they were.
 */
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
    // A text that exactly fills the block does not grow it: four characters fit in 4, a fifth
    // makes it 8, and nine need two doublings to 16. An initial capacity of 0 must still be able
    // to grow, and 800 goes to 1600, not to the 1000 that were asked for.
    Case const cases[] = {
        {8, "abc", 8},        {4, "abcd", 4}, {4, "abcde", 8},
        {4, "abcdefghi", 16}, {0, "abc", 4},  {800, std::string(1000, 'x'), 1600},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.appended);
        zg::TextBuffer buffer(c.initial);
        // Appending in two parts makes the second one land behind existing text, so growth also
        // has to carry over what is already there.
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
    // The prefix fills the capacity of 2, so the hex digits have to grow the buffer.
    buffer.append("0x");
    buffer.appendHexReversed(bytes, sizeof bytes);
    EXPECT_EQ("0x12a00f", buffer.view());
}

}  // namespace

namespace test_text_buffer_appenders {

// Each appender's text for the values at the edges of its width.
TEST(TextBuffer, AppendersWriteTheirFixedForms)
{
    using Append = void (*)(zg::TextBuffer&);
    struct Case
    {
        char const* expected;
        Append append;
    };
    // Static, so that the lambdas below can use the arrays without a capture; a lambda with a
    // capture would not convert to the plain function pointer in Append.
    static unsigned char const bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    static unsigned char const high[] = {0xab, 0xcd, 0xef, 0x9a, 0xf0, 0x0f};
    // The hex forms pad to their width. An address takes 12 digits up to 48 bits and 16 from 1 <<
    // 48 on, and appendHexAtLeast treats its second argument as a minimum, so 0x123456789 with 8
    // keeps its nine digits. In appendHexBytes, true prints the bytes in memory order and false
    // last byte first; the underscore follows each four bytes printed, so a short group comes at
    // the end: nine bytes reversed end in "_01".
    Case const cases[] = {
        {"0", [](zg::TextBuffer& b) { b.appendDecimal64(0); }},
        {"18446744073709551615", [](zg::TextBuffer& b) { b.appendDecimal64(UINT64_MAX); }},
        {"4294967295", [](zg::TextBuffer& b) { b.appendDecimal32(UINT32_MAX); }},
        {"9", [](zg::TextBuffer& b) { b.appendDecimal64(9); }},
        {"10", [](zg::TextBuffer& b) { b.appendDecimal64(10); }},
        {"100", [](zg::TextBuffer& b) { b.appendDecimal64(100); }},
        {"1000000007", [](zg::TextBuffer& b) { b.appendDecimal64(1000000007); }},
        {"10000000000000000000", [](zg::TextBuffer& b) { b.appendDecimal64(10000000000000000000u); }},
        {"255", [](zg::TextBuffer& b) { b.appendDecimal8(255); }},
        {"-128", [](zg::TextBuffer& b) { b.appendSignedDecimal8(-128); }},
        {"127", [](zg::TextBuffer& b) { b.appendSignedDecimal8(127); }},
        {"0", [](zg::TextBuffer& b) { b.appendSignedDecimal8(0); }},
        {"1", [](zg::TextBuffer& b) { b.appendDigit(1); }},
        {"0a", [](zg::TextBuffer& b) { b.appendHex8(0xa); }},
        {"0000", [](zg::TextBuffer& b) { b.appendHex16(0); }},
        {"00ab", [](zg::TextBuffer& b) { b.appendHex16(0xab); }},
        {"ffff", [](zg::TextBuffer& b) { b.appendHex16(0xffff); }},
        {"00c50878", [](zg::TextBuffer& b) { b.appendHex32(0xc50878); }},
        {"0000001200000003", [](zg::TextBuffer& b) { b.appendHex64(0x1200000003); }},
        {"0123456789abcdef", [](zg::TextBuffer& b) { b.appendHex64(0x0123456789abcdef); }},
        {"fedcba9876543210", [](zg::TextBuffer& b) { b.appendHex64(0xfedcba9876543210); }},
        {"0000001200ABCDEF", [](zg::TextBuffer& b) { b.appendUpperHex64(0x1200abcdef); }},
        {"000000008000", [](zg::TextBuffer& b) { b.appendHexAddress(0x8000); }},
        {"ffffffffffff", [](zg::TextBuffer& b) { b.appendHexAddress(0xffffffffffff); }},
        {"0001000000000000", [](zg::TextBuffer& b) { b.appendHexAddress(uint64_t{1} << 48); }},
        {"fedcba987654", [](zg::TextBuffer& b) { b.appendHexAddress(0xfedcba987654); }},
        {"0", [](zg::TextBuffer& b) { b.appendHexAtLeast(0, 1); }},
        {"1f", [](zg::TextBuffer& b) { b.appendHexAtLeast(0x1f, 1); }},
        {"000000ab", [](zg::TextBuffer& b) { b.appendHexAtLeast(0xab, 8); }},
        {"123456789", [](zg::TextBuffer& b) { b.appendHexAtLeast(0x123456789, 8); }},
        {"ffffffffffffffff", [](zg::TextBuffer& b) { b.appendHexAtLeast(~uint64_t{0}, 1); }},
        {"00000000000000000001", [](zg::TextBuffer& b) { b.appendHexAtLeast(1, 20); }},
        {"0x05", [](zg::TextBuffer& b) { b.appendHex0x8(5); }},
        {"0xfa", [](zg::TextBuffer& b) { b.appendHex0x8(0xfa); }},
        {"0xdeadbeef", [](zg::TextBuffer& b) { b.appendHex0x32(0xdeadbeef); }},
        {"0x00000000000000ff", [](zg::TextBuffer& b) { b.appendHex0x64(0xff); }},
        {"08070605_04030201", [](zg::TextBuffer& b) { b.appendHexBytes(bytes, 8, false); }},
        {"01020304_05060708", [](zg::TextBuffer& b) { b.appendHexBytes(bytes, 8, true); }},
        {"09080706_05040302_01", [](zg::TextBuffer& b) { b.appendHexBytes(bytes, 9, false); }},
        {"0201", [](zg::TextBuffer& b) { b.appendHexBytes(bytes, 2, false); }},
        {"9aefcdab", [](zg::TextBuffer& b) { b.appendHexBytes(high, 4, false); }},
        {"abcdef9a", [](zg::TextBuffer& b) { b.appendHexBytes(high, 4, true); }},
        {"01020304_050607", [](zg::TextBuffer& b) { b.appendHexBytes(bytes, 7, true); }},
        {"0ff09aef_cdab", [](zg::TextBuffer& b) { b.appendHexBytes(high, 6, false); }},
        {"abcdef9a_f00f", [](zg::TextBuffer& b) { b.appendHexBytes(high, 6, true); }},
        {"", [](zg::TextBuffer& b) { b.appendHexBytes(bytes, 0, false); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        // Capacity 1: every appender has to grow the buffer first.
        zg::TextBuffer buffer(1);
        // This character also shows that text written before the growth survives it.
        buffer.append("<", 1);
        c.append(buffer);
        EXPECT_EQ(buffer.view(), std::string("<") + c.expected);
    }
}

// A text of a length known only at run time is copied in pieces of fixed
// size that overlap: every length from none to past the inline copies lands
// whole, at its place, and leaves the bytes after it alone.
TEST(TextBuffer, AppendAndCursorCopyEveryLengthExactly)
{
    std::string const source = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    // Must be longer than the longest expected text, 41 characters with the "<", or there would be
    // no bytes left behind it to compare.
    std::string const filler(64, '.');
    for (std::size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        std::string const expected = "<" + source.substr(0, length);
        for (bool cursor : {false, true}) {
            // 128 bytes hold both the filler and the text, so the block is not replaced and the
            // dots written first are still there after the reset.
            zg::TextBuffer buffer(128);
            buffer.append(filler);
            buffer.reset();
            buffer.append("<", 1);
            if (cursor) {
                // The room reserved is exactly the length copied, including zero. The cursor's
                // scope ends before the buffer is read below.
                zg::TextCursor line(buffer, length);
                line.put(source.data(), length);
            } else {
                buffer.append(source.data(), length);
            }
            EXPECT_EQ(buffer.view(), expected);
            // Looks past the buffer's size on purpose, within its capacity. For length 5 the text
            // takes 6 bytes, and the 58 after it must still be dots; a copy that wrote too far
            // would have replaced some.
            EXPECT_EQ(std::string(buffer.data() + expected.size(), filler.size() - expected.size()),
                      filler.substr(expected.size()));
        }
    }
}

// A line composed through a cursor: its room reserved once (growing a small
// buffer), its pieces in order, the buffer's size ending after the last.
TEST(TextBuffer, CursorWritesItsPiecesInsideTheRoomItReserved)
{
    zg::TextBuffer buffer(1);
    buffer.append("<", 1);
    {
        // The 96 is an upper bound for everything put below, which comes to 65 characters. It has
        // to cover the longest values, such as the 20 digits of UINT64_MAX.
        zg::TextCursor line(buffer, 96);
        line.put('I');
        line.put(std::string_view(" ("));
        line.putDecimal64(0);
        line.put(' ');
        line.putDecimal64(9);
        line.put(' ');
        line.putDecimal64(10);
        line.put(' ');
        line.putDecimal64(UINT64_MAX);
        line.put(") ", 2);
        line.putHex8(0xa);
        line.put(' ');
        line.putHex16(0xab);
        line.put(' ');
        line.putHex32(0xc50878);
        line.put(' ');
        line.putHex64(0xfedcba9876543210);
    }
    EXPECT_EQ(buffer.view(), "<I (0 9 10 18446744073709551615) 0a 00ab 00c50878 fedcba9876543210");
    // One character was already in the buffer, so reserving 96 more needs at least 97.
    EXPECT_GE(buffer.capacity(), 97u);
    buffer.append(">", 1);
    EXPECT_EQ(buffer.view().back(), '>');
    // 1 for "<", 65 from the cursor and 1 for ">": the append after the cursor continues right
    // behind its last piece, not behind the reserved room.
    EXPECT_EQ(buffer.size(), 67u);
}

}  // namespace test_text_buffer_appenders
