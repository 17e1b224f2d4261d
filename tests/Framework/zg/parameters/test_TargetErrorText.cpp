#include "Framework/zg/parameters/ParameterValue.h"

#include "tests/support/FakeVOKA.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A target that keeps one error text and answers VOKAXfaceGetError like the
// debug views do: copy at most the buffer size (no terminator when full),
// report the copied length. `clearsOnQuery` empties the text on every query,
// also when it did not fit; otherwise a text is kept until delivered whole.
class ErrorTarget : public FakeVOKA
{
public:
    ErrorTarget(std::string text, bool clearsOnQuery) : m_text(std::move(text)), m_clears(clearsOnQuery) {}

    R VOKAXfaceGetError(uint32_t maxLength, uint32_t* actualLength, char* message) override
    {
        queries.push_back(maxLength);
        if (m_status != vexal::VOKA_STATUS_OK)
            return m_status;
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(maxLength, m_text.size()));
        std::memcpy(message, m_text.data(), n);
        if (n < maxLength)
            message[n] = '\0';
        *actualLength = n;
        if (m_clears || n == m_text.size())
            m_text.clear();
        return vexal::VOKA_STATUS_OK;
    }

    void failWith(R status) { m_status = status; }

    std::vector<uint32_t> queries;

private:
    std::string m_text;
    bool m_clears;
    R m_status = vexal::VOKA_STATUS_OK;
};

std::string numbered(size_t length)
{
    std::string text;
    for (size_t i = 0; text.size() < length; ++i)
        text += std::to_string(i) + ",";
    text.resize(length);
    return text;
}

// Texts of 255 characters and more used to come back empty: the first query
// with a 255-byte buffer emptied the target's text and the second found none.
TEST(TargetErrorText, LongTextsArriveWholeFromTargetsThatClearOnQuery)
{
    for (size_t length : {0u, 10u, 254u, 255u, 256u, 300u, 1023u, 1024u, 5000u, 16383u}) {
        SCOPED_TRACE(length);
        std::string expected = numbered(length);
        ErrorTarget target(expected, true);
        std::string text = "stale";
        ASSERT_EQ(vexal::VOKA_STATUS_OK, zg::getTargetErrorText(&target, text));
        EXPECT_EQ(expected, text);
        EXPECT_EQ(1u, target.queries.size());
    }
}

TEST(TargetErrorText, TextsLongerThanTheFirstBufferArriveWholeFromKeepingTargets)
{
    for (size_t length : {16384u, 16385u, 40000u}) {
        SCOPED_TRACE(length);
        std::string expected = numbered(length);
        ErrorTarget target(expected, false);
        std::string text;
        ASSERT_EQ(vexal::VOKA_STATUS_OK, zg::getTargetErrorText(&target, text));
        EXPECT_EQ(expected, text);
        EXPECT_GT(target.queries.size(), 1u);
        EXPECT_EQ('\0', text.c_str()[text.size()]);
    }
}

TEST(TargetErrorText, ClearingTargetWithAnOverlongTextKeepsTheDeliveredPart)
{
    std::string full = numbered(20000);
    ErrorTarget target(full, true);
    std::string text;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, zg::getTargetErrorText(&target, text));
    EXPECT_EQ(full.substr(0, 16384), text);
}

TEST(TargetErrorText, TargetFailureIsReturned)
{
    ErrorTarget target("x", false);
    target.failWith(vexal::VOKA_STATUS_TargetBusy);
    std::string text = "unchanged";
    EXPECT_EQ(vexal::VOKA_STATUS_TargetBusy, zg::getTargetErrorText(&target, text));
    EXPECT_EQ("unchanged", text);
}

}  // namespace
