/*
 * Exercises the helpers that route U64JSON messages by their leading words: finding the instance
 * id, viewing a request, and copying a request for another destination. request() builds the valid
 * input, and the tests then alter single words of it to reach the refusals. A request is laid out
 * as header, request id, instance id, method name and params, and the indices used below follow
 * from that.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviMessageRouting.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

// Builds a request for method "m" with the params {instId: dest}, {a: 1} or {a: 1, instId: dest}.
// Leaving out the instId takes precedence over escaping it.
Words request(uint64_t dest, bool escapedInstId, bool withInstId = true)
{
    TaviU64JsonWriter w;
    TaviU64JsonRequestWriter r;
    r.beginRequest(w, "m", dest);
    r.setNotification(false);
    r.finish();
    Words words = w.toVector();
    // Caller 5 in the upper half and request 9 in the lower half, so that a copy can be checked
    // for keeping the caller's id.
    words[1] = 0x0000000500000009ull;
    if (!withInstId) {
        // Replace the params by {a: 1}.
        words.resize(4);
        words.insert(words.end(), {0xB000000000000004ull, 1, 0x2000000000006101ull, 1});
        // The header carries the total length, which must follow the new params: four words in
        // front plus four of params give 8.
        words[0] = 0xE020000000000000ull | words.size();
    } else if (escapedInstId) {
        // {a: 1, instId: 0xC0-escaped dest}
        words.resize(4);
        words.insert(words.end(), {0xB000000000000007ull, 2, 0x2000000000006101ull, 1, 0x20644974736E6906ull,
                                   0xC000000000000000ull, dest});
        // Four words in front plus seven of params give 11, and the escaped value itself sits in
        // word 10.
        words[0] = 0xE020000000000000ull | words.size();
    }
    return words;
}

TEST(TaviMessageRouting, GetMessageInstId)
{
    const Words req = request(3, false);
    EXPECT_EQ(3u, getMessageInstId(req.data(), req.size()));
    const Words response = {0xE220000000000005ull, 9, 5, 0, 0xCD00000000000000ull};
    EXPECT_EQ(5u, getMessageInstId(response.data(), response.size()));
    // The first word is neither a request nor a response header, which must give the encoding
    // error -176.
    const Words value = {5, 6, 7};
    try {
        getMessageInstId(value.data(), value.size());
        ADD_FAILURE();
    } catch (TaviErrorException const& e) {
        EXPECT_EQ(-176, e.getErrorCode());
    }
    // Fewer than three words: refused instead of read past the buffer.
    std::unique_ptr<uint64_t[]> two(new uint64_t[2]{0xE220000000000005ull, 9});
    EXPECT_THROW(getMessageInstId(two.get(), 2), TaviErrorException);
}

TEST(TaviMessageRouting, RequestView)
{
    const Words req = request(3, false);
    const TaviRequestView view(req.data(), req.data() + req.size());
    EXPECT_TRUE(view.isValid());
    EXPECT_FALSE(view.isNotification());
    EXPECT_EQ(4u, view.paramsPosition());  // "m" takes one word
    // The range begin is the start of the message, not of the params; paramsPosition() counts from
    // it.
    EXPECT_EQ(req.data(), view.paramsRangeBegin());

    Words note = req;
    // Swaps just the top byte, 0xE0 for 0xE1, and keeps the length in the low bits.
    note[0] = (note[0] & 0x00FFFFFFFFFFFFFFull) | 0xE100000000000000ull;
    EXPECT_TRUE(TaviRequestView(note.data(), note.data() + note.size()).isNotification());

    struct Invalid
    {
        char const* label;
        Words words;
    };
    Words claimsMore = req;
    // The length sits in the low bits of the header, so this claims four words more than the range
    // holds.
    claimsMore[0] += 4;
    const Invalid invalid[] = {
        {"five words", {0xE020000000000005ull, 0, 0, 0x2000000000006D01ull, 0xB000000000000002ull}},
        {"response", {0xE220000000000006ull, 0, 0, 0, 0xCD00000000000000ull, 0}},
        {"header claims more than the range", claimsMore},
        {"method name beyond the range", {0xE020000000000006ull, 0, 0, 0xCC00000000000040ull, 0, 0}},
        {"invalid method word", {0xE020000000000006ull, 0, 0, 0xD000000000000000ull, 0, 0}},
    };
    for (Invalid const& c : invalid) {
        SCOPED_TRACE(c.label);
        const TaviRequestView bad(c.words.data(), c.words.data() + c.words.size());
        EXPECT_FALSE(bad.isValid());
        // An invalid view also reports itself as a notification, so the answer means something
        // only after isValid() has been checked.
        EXPECT_TRUE(bad.isNotification());
        EXPECT_EQ(0u, bad.paramsPosition());
        EXPECT_EQ(nullptr, bad.paramsRangeBegin());
    }
    EXPECT_FALSE(TaviRequestView(nullptr, nullptr).isValid());
}

struct CopyCase
{
    char const* label;
    Words original;
    // Zero can stand for "none" because word 0 is the header.
    size_t instIdWord;     // index of the instId value in the copy, 0 when none
    uint64_t instIdAfter;  // expected value there
};

TEST(TaviMessageRouting, CopyRequestForProxy)
{
    const CopyCase cases[] = {
        {"one-word instId", request(3, false), 7, 42},
        {"no instId", request(3, false, false), 0, 0},
        {"escaped instId is kept", request(3, true), 10, 3},
    };
    for (CopyCase const& c : cases) {
        SCOPED_TRACE(c.label);
        TaviU64JsonWriter w;
        w.appendWord(0xDEAD);  // replaced, not appended to
        copyRequestForProxy(w, c.original.data(), c.original.size(), 42);
        // The copy may differ from the original in the destination word and in a one-word instId.
        // Comparing all words also catches a changed length or a shifted param.
        Words expected = c.original;
        expected[2] = 42;
        if (c.instIdWord != 0)
            expected[c.instIdWord] = c.instIdAfter;
        EXPECT_EQ(expected, w.toVector());
        EXPECT_EQ(0x0000000500000009ull, w[1]);  // the first caller's request id
    }
}

TEST(TaviMessageRouting, CopyRefusesRequestLongerThanItsBuffer)
{
    const Words req = request(3, false);
    // Allocated to the exact size, so a copy that trusted the header would read outside the
    // allocation.
    std::unique_ptr<uint64_t[]> words(new uint64_t[req.size()]);
    std::copy(req.begin(), req.end(), words.get());
    words[0] += 100;
    TaviU64JsonWriter w;
    try {
        copyRequestForProxy(w, words.get(), req.size(), 42);
        ADD_FAILURE();
    } catch (TaviErrorU64JsonEncodingError const& e) {
        EXPECT_EQ("Request length exceeds data length.", e.getMessage());
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
