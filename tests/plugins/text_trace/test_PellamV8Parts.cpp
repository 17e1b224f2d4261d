// The line of a generic source, field by field, for every field type and
// size a source may declare: records laid out by hand, so sizes no table
// source writes (3 bytes, fixed texts, texts without their zero) are covered.
#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/PellamV8Parts.h"

#include "tests/support/FakeEventClass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_pellam_v8_parts {

using zg_test::FakeEventClass;
using zg_test::FieldRow;

/// Bytes of a record from offset 8 on (the class number before them); a
/// variable field's 16-bit count lies at 8, its bytes from 10.
struct Record
{
    explicit Record(std::vector<uint8_t> const& bytes)
    {
        std::memset(data.data(), 0xee, data.size());
        std::copy(bytes.begin(), bytes.end(), data.begin() + 8);
    }
    std::array<uint8_t, 64> data{};
};

std::string render(char const* source, std::vector<FieldRow> fields, Record const& record)
{
    FakeEventClass eventClass(std::move(fields));
    zg::LineFormat format;
    dorvik::buildGenericLine(format, source, eventClass);
    zg::TextBuffer text(16);
    format.render(text, record.data.data());
    return std::string(text.view());
}

TEST(GenericLine, EachFieldTypeAndSizePrintsItsValueText)
{
    using namespace RUVO::v1;
    std::vector<std::pair<uint32_t, char const*>> const named = {{1, "ONE"}, {0x10001, "WIDE"}};
    struct Case
    {
        char const* what;
        FieldRow field;  // named F, at offset 8 or, variable, 10
        std::vector<uint8_t> bytes;
        char const* line;
    };
    Case const cases[] = {
        {"1 byte", {"F", kFieldUnsigned, 1, 8, {}}, {0xab}, "S: F=0xab\n"},
        {"2 bytes", {"F", kFieldUnsigned, 2, 8, {}}, {0x34, 0x12}, "S: F=0x1234\n"},
        {"4 bytes", {"F", kFieldUnsigned, 4, 8, {}}, {0xef, 0xcd, 0xab, 0x89}, "S: F=0x89abcdef\n"},
        {"8 bytes",
         {"F", kFieldUnsigned, 8, 8, {}},
         {0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01},
         "S: F=0x0123456789abcdef\n"},
        {"signed", {"F", kFieldSigned, 1, 8, {}}, {0xff}, "S: F=0xff\n"},
        {"variable", {"F", kFieldUnsigned, 0, 10, {}}, {3, 0, 0x01, 0x02, 0x03}, "S: F=0x030201:3\n"},
        {"variable, empty", {"F", kFieldUnsigned, 0, 10, {}}, {0, 0}, "S: F=0x:0\n"},
        {"3 bytes", {"F", kFieldUnsigned, 3, 8, {}}, {0x01, 0x02, 0x03}, "S: F=0x030201:3\n"},
        {"boolean 0", {"F", kFieldBool, 1, 8, {}}, {0}, "S: F=N\n"},
        {"boolean 1", {"F", kFieldBool, 1, 8, {}}, {1}, "S: F=Y\n"},
        {"boolean 2", {"F", kFieldBool, 1, 8, {}}, {2}, "S: F=?2\n"},
        {"enumeration, named", {"F", kFieldEnum, 1, 8, named}, {1}, "S: F=ONE\n"},
        {"enumeration, unnamed", {"F", kFieldEnum, 1, 8, named}, {2}, "S: F=?2\n"},
        {"2-byte enumeration, read no wider", {"F", kFieldEnum, 2, 8, named}, {0x01, 0x00, 0x01, 0x00}, "S: F=ONE\n"},
        {"4-byte enumeration", {"F", kFieldEnum, 4, 8, named}, {0x01, 0x00, 0x01, 0x00}, "S: F=WIDE\n"},
        {"variable text", {"F", kFieldString, 0, 10, {}}, {4, 0, 'a', 'b', 'c', 0}, "S: F=\"abc\"\n"},
        {"variable text without its zero", {"F", kFieldString, 0, 10, {}}, {3, 0, 'a', 'b', 'c'}, "S: F=\"ab\"\n"},
        {"empty variable text", {"F", kFieldString, 0, 10, {}}, {0, 0}, "S: F=\"\"\n"},
        {"fixed text", {"F", kFieldString, 4, 8, {}}, {'w', 'x', 'y', 'z'}, "S: F=\"wxyz\"\n"},
        {"type 4", {"F", kFieldFloat, 4, 8, {}}, {0, 0, 0x80, 0x3f}, "S: F=Yet unsupported type.\n"},
        {"type 9", {"F", 9, 1, 8, {}}, {1}, "S: F=Yet unsupported type.\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(render("S", {c.field}, Record(c.bytes)), c.line);
    }
}

TEST(GenericLine, FieldsFollowInClassOrderAndASourceWithoutFieldsPrintsItsName)
{
    using namespace RUVO::v1;
    EXPECT_EQ(render("SIGNAL", {}, Record({})), "SIGNAL\n");
    EXPECT_EQ(
        render(
            "INFO_EXCEPTION_REASON",
            {{"CODE", kFieldUnsigned, 4, 8, {}}, {"TAKEN", kFieldBool, 1, 12, {}}, {"REASON", kFieldString, 0, 15, {}}},
            Record({0x2a, 0, 0, 0, 1, 3, 0, 'o', 'k', 0})),
        "INFO_EXCEPTION_REASON: CODE=0x0000002a TAKEN=Y REASON=\"ok\"\n");
}

}  // namespace test_pellam_v8_parts
