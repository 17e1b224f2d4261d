/*
 * Checks how the exception classes turn an error code, a message and data into text, and how they
 * behave when changed, copied and rethrown. A table builds one exception per row and compares its
 * accessors and both long texts through the base class. The remaining tests cover what a table row
 * cannot show: setters without effect, the length limit of a key, the separately cached what()
 * text, and a copy that is altered in one handler and caught as the base class in another.
 */
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64JsonKey.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tavi {
namespace q0lyn {
namespace {

struct ExceptionCase
{
    char const* label;
    // Builds the exception only when the row is tested and returns it as the base class, so the
    // checks show that the class name and texts of the derived class are reached through a base
    // pointer.
    std::function<std::unique_ptr<TaviErrorException>()> make;
    int32_t code;
    char const* className;
    char const* message;
    char const* data;
    // Class name followed by the code in parentheses. The message and the data are added only when
    // they are not empty, as the "negative unnamed" row shows with neither of them.
    char const* what;
    // The same parts without the class name: the code, then ": " and the message, then the data in
    // parentheses, again leaving out what is empty.
    char const* full;
};

const ExceptionCase kCases[] = {
    {"base", [] { return std::make_unique<TaviErrorException>(E_no_response_yet); }, 1, "TaviErrorException", "", "",
     "TaviErrorException(errorCode=E_no_response_yet)", "E_no_response_yet"},
    {"c-string", [] { return std::make_unique<TaviErrorExceptionCString>(E_malformatted_request, "Bad."); }, -177,
     "TaviErrorExceptionCString", "Bad.", "",
     "TaviErrorExceptionCString(errorCode=E_malformatted_request, message=Bad.)", "E_malformatted_request: Bad."},
    {"string", [] { return std::make_unique<TaviErrorExceptionString>(0x1234, "m", "d"); }, 0x1234,
     "TaviErrorExceptionString", "m", "d",
     "TaviErrorExceptionString(errorCode=(unknown error code 0x1234), message=m, data=d)",
     "(unknown error code 0x1234): m (data=d)"},
    {"negative unnamed", [] { return std::make_unique<TaviErrorExceptionString>(-5, "", ""); }, -5,
     "TaviErrorExceptionString", "", "", "TaviErrorExceptionString(errorCode=(unknown error code -0x0005))",
     "(unknown error code -0x0005)"},
    {"encoding", [] { return std::make_unique<TaviErrorU64JsonEncodingError>("Out of data."); }, -176,
     "TaviErrorU64JsonEncodingError", "Out of data.", "",
     "TaviErrorU64JsonEncodingError(errorCode=E_u64json_encoding_error, message=Out of data.)",
     "E_u64json_encoding_error: Out of data."},
    {"type mismatch with member",
     [] { return std::make_unique<TaviErrorTypeMismatch>("Value is not a string.", "instName"); }, 0xEF10,
     "TaviErrorTypeMismatch", "Value is not a string.", "{name:\"instName\"}",
     "TaviErrorTypeMismatch(errorCode=E_type_mismatch, message=Value is not a string., data={name:\"instName\"})",
     "E_type_mismatch: Value is not a string. (data={name:\"instName\"})"},
    {"type mismatch without member", [] { return std::make_unique<TaviErrorTypeMismatch>("Expected array.", ""); },
     0xEF10, "TaviErrorTypeMismatch", "Expected array.", "",
     "TaviErrorTypeMismatch(errorCode=E_type_mismatch, message=Expected array.)", "E_type_mismatch: Expected array."},
    {"type mismatch other code",
     [] { return std::make_unique<TaviErrorTypeMismatch>("x", "a", E_argument_type_mismatch); }, 0xE12C,
     "TaviErrorTypeMismatch", "x", "{name:\"a\"}",
     "TaviErrorTypeMismatch(errorCode=E_argument_type_mismatch, message=x, data={name:\"a\"})",
     "E_argument_type_mismatch: x (data={name:\"a\"})"},
    {"internal", [] { return std::make_unique<TaviInternalError>("boom"); }, 0xEF00, "TaviInternalError", "boom", "",
     "TaviInternalError(errorCode=E_internal_error, message=boom)", "E_internal_error: boom"},
    {"unknown member by key", [] { return std::make_unique<TaviErrorUnknownMember>(TaviU64JsonKey("rscId")); }, 0xEF11,
     "TaviErrorUnknownMember", "Unknown object member.", "{name:\"rscId\"}",
     "TaviErrorUnknownMember(errorCode=E_unknown_member, message=Unknown object member., data={name:\"rscId\"})",
     "E_unknown_member: Unknown object member. (data={name:\"rscId\"})"},
    {"unknown member by name", [] { return std::make_unique<TaviErrorUnknownMember>(std::string("a\"b\tc\x01")); },
     0xEF11, "TaviErrorUnknownMember", "Unknown object member.", "{name:\"a\\\"b\\tc\\u0001\"}",
     "TaviErrorUnknownMember(errorCode=E_unknown_member, message=Unknown object member., "
     "data={name:\"a\\\"b\\tc\\u0001\"})",
     "E_unknown_member: Unknown object member. (data={name:\"a\\\"b\\tc\\u0001\"})"},
    {"json parse", [] { return std::make_unique<TaviErrorJsonParseError>("syntax"); }, 0xEF12,
     "TaviErrorJsonParseError", "syntax", "", "TaviErrorJsonParseError(errorCode=E_json_parse_error, message=syntax)",
     "E_json_parse_error: syntax"},
};

TEST(TaviErrorException, Texts)
{
    for (ExceptionCase const& c : kCases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<TaviErrorException> e = c.make();
        EXPECT_EQ(c.code, e->getErrorCode());
        EXPECT_STREQ(c.className, e->getClassName());
        EXPECT_EQ(c.message, e->getMessage());
        EXPECT_EQ(c.data, e->getData());
        // No row sets a call description, so it must be empty whichever constructor was used.
        EXPECT_EQ("", e->getCallDescription());
        EXPECT_STREQ(c.what, e->what());
        EXPECT_EQ(c.full, e->getFullDescription());
    }
}

// The base class has no message to set and the C string class keeps the one from its constructor,
// so setMessage can be called on both but changes nothing. Code that needs to alter the message
// later must use a class that stores it, as the copy test below does with TaviErrorTypeMismatch.
TEST(TaviErrorException, BaseAndCStringIgnoreSetMessage)
{
    TaviErrorException base(E_ok);
    base.setMessage("ignored");
    EXPECT_EQ("", base.getMessage());
    TaviErrorExceptionCString cstring(E_ok, "fixed");
    cstring.setMessage("ignored");
    EXPECT_EQ("fixed", cstring.getMessage());
}

TEST(TaviErrorException, KeyDataUsesAtMost23Characters)
{
    TaviErrorExceptionString e(E_ok, "", "");
    // The key holds only the first 23 characters, so the name ends at "w", the 23rd letter.
    e.setMemberNameData(TaviU64JsonKey("abcdefghijklmnopqrstuvwxyz1234"));  // 30 characters
    EXPECT_EQ("{name:\"abcdefghijklmnopqrstuvw\"}", e.getData());
    // Passing the name as a string avoids the key and keeps all 30 characters. The new data
    // replaces the earlier data instead of being appended to it.
    e.setMemberNameDataFromString("abcdefghijklmnopqrstuvwxyz1234");
    EXPECT_EQ("{name:\"abcdefghijklmnopqrstuvwxyz1234\"}", e.getData());
}

TEST(TaviErrorException, CopyHasItsOwnCachedText)
{
    TaviErrorTypeMismatch original("first", "a");
    // Calling what() before the copy is made matters: the original's text already exists at that
    // point, so a copy that took over the cached text or its pointer would show up below.
    char const* originalWhat = original.what();
    TaviErrorTypeMismatch copy(original);
    // The setters run on the copy after what() was called on the original, and the copy's text
    // must reflect both changes. The data was not set again and is still the copied {name:"a"}.
    copy.setErrorCode(E_argument_type_mismatch);
    copy.setMessage("second");
    EXPECT_STREQ("TaviErrorTypeMismatch(errorCode=E_argument_type_mismatch, message=second, data={name:\"a\"})",
                 copy.what());
    // The pointer from the first what() call must still show the old text, so changing the copy
    // may not write into the original's buffer.
    EXPECT_STREQ("TaviErrorTypeMismatch(errorCode=E_type_mismatch, message=first, data={name:\"a\"})", originalWhat);
    EXPECT_NE(originalWhat, copy.what());
}

TEST(TaviErrorException, RethrownCopyKeepsClassAndCode)
{
    try {
        try {
            throw TaviErrorUnknownMember(TaviU64JsonKey("name"));
        } catch (TaviErrorUnknownMember const& e) {
            // The caught exception is const, so the changes are made on a copy. The copy is
            // declared with the derived class because throw uses the static type of its operand; a
            // copy declared as the base class would lose the derived part.
            TaviErrorUnknownMember changed(e);
            changed.setErrorCode(E_missing_mandatory_argument);
            changed.setMessage("Missing mandatory argument.");
            throw changed;
        }
    } catch (TaviErrorException const& e) {
        // Catching by reference to the base keeps the derived object, so the class name survives
        // the rethrow. Code and message are the new ones, and the data still names the member from
        // the first throw.
        EXPECT_STREQ("TaviErrorUnknownMember", e.getClassName());
        EXPECT_EQ("E_missing_mandatory_argument: Missing mandatory argument. (data={name:\"name\"})",
                  e.getFullDescription());
    }
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
