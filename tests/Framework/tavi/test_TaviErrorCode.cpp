/*
 * Checks the mapping from numeric error codes to text, once through a table of chosen codes and
 * once through a sweep over one contiguous range. The two lookups agree on named codes and differ
 * on unnamed ones, so a table row carries an expected result for both. The sweep needs no list of
 * names, because it relies on the prefix that a named code has and the fallback text lacks.
 */
#include "Framework/tavi/TaviErrorCode.h"

#include <gtest/gtest.h>

namespace tavi {
namespace q0lyn {
namespace {

struct CodeCase
{
    int32_t code;
    char const* name;  // getErrorCodeName
    char const* text;  // errorCodeToString
};

// For an unnamed code the number is printed with at least four hex digits and grows when it needs
// more: 2 gives 0x0002 and 0x12345 keeps its five digits. A negative code is shown as a minus sign
// and its magnitude, so -5 gives -0x0005. INT32_MIN is the edge case, since its magnitude
// 0x80000000 does not fit in an int32_t.
const CodeCase kCodeCases[] = {
    {0, "E_ok", "E_ok"},
    {1, "E_no_response_yet", "E_no_response_yet"},
    {0xE100, "E_unknown_instance_id", "E_unknown_instance_id"},
    {0xE11A, "E_missing_mandatory_argument", "E_missing_mandatory_argument"},
    {0xE127, "E_unknown_function_name", "E_unknown_function_name"},
    {0xE12C, "E_argument_type_mismatch", "E_argument_type_mismatch"},
    {0xE131, "E_timeout", "E_timeout"},
    {0xE145, "E_current_thread_does_not_have_a_message_queue", "E_current_thread_does_not_have_a_message_queue"},
    {0xE14E, "E_simulation_running", "E_simulation_running"},
    {0xE159, "E_syntax_error", "E_syntax_error"},
    {0xE160, "E_help_message", "E_help_message"},
    {0xEF00, "E_internal_error", "E_internal_error"},
    {0xEF10, "E_type_mismatch", "E_type_mismatch"},
    {0xEF11, "E_unknown_member", "E_unknown_member"},
    {0xEF12, "E_json_parse_error", "E_json_parse_error"},
    {0xEF13, "E_invalid_numeric_value", "E_invalid_numeric_value"},
    {0x10000000, "E_internal", "E_internal"},
    {0x1FFFFFFF, "E_internal_max", "E_internal_max"},
    {-176, "E_u64json_encoding_error", "E_u64json_encoding_error"},
    {-177, "E_malformatted_request", "E_malformatted_request"},
    {-178, "E_malformatted_response", "E_malformatted_response"},
    // Unnamed codes: the gap after E_syntax_error, inside the codec range, and elsewhere.
    {0xE15A, "(unknown error code)", "(unknown error code 0xe15a)"},
    {0xE15F, "(unknown error code)", "(unknown error code 0xe15f)"},
    {0xE161, "(unknown error code)", "(unknown error code 0xe161)"},
    {0xEF01, "(unknown error code)", "(unknown error code 0xef01)"},
    {0xEF0F, "(unknown error code)", "(unknown error code 0xef0f)"},
    {0xEF14, "(unknown error code)", "(unknown error code 0xef14)"},
    {2, "(unknown error code)", "(unknown error code 0x0002)"},
    {0x1234, "(unknown error code)", "(unknown error code 0x1234)"},
    {0x12345, "(unknown error code)", "(unknown error code 0x12345)"},
    {-5, "(unknown error code)", "(unknown error code -0x0005)"},
    {INT32_MIN, "(unknown error code)", "(unknown error code -0x80000000)"},
};

TEST(TaviErrorCode, NamesAndTexts)
{
    for (CodeCase const& c : kCodeCases) {
        SCOPED_TRACE(c.code);
        // Both sides are C strings, so the characters must be compared; EXPECT_EQ would compare
        // addresses.
        EXPECT_STREQ(c.name, getErrorCodeName(c.code));
        EXPECT_EQ(c.text, errorCodeToString(c.code));
    }
}

TEST(TaviErrorCode, ProtocolErrorsRunWithoutGap)
{
    // Every value of 0xE100..0xE159 has a name of its own.
    for (int32_t code = 0xE100; code <= 0xE159; ++code) {
        SCOPED_TRACE(code);
        const std::string name = getErrorCodeName(code);
        // The fallback text starts with "(u", so a code without a name fails here.
        EXPECT_EQ("E_", name.substr(0, 2));
        // Compares neighbours, for example 0xE101 with 0xE100. The first code is left out because
        // its predecessor lies outside the range.
        if (code > 0xE100) {
            EXPECT_STRNE(getErrorCodeName(code - 1), name.c_str());
        }
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
