#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"

#include "tests/support/DoubleBits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

Words parse(std::string const& text)
{
    TaviU64JsonWriter writer;
    jsonTextToU64Json(text, writer);
    return writer.toVector();
}

// The message of the parse error that text raises ("" when it parses).
std::string parseError(std::string const& text)
{
    try {
        parse(text);
    } catch (TaviErrorJsonParseError const& e) {
        EXPECT_EQ(e.getErrorCode(), E_json_parse_error);
        return e.getMessage();
    }
    return "";
}

std::string toText(Words const& words, int style = 0)
{
    std::string out;
    EXPECT_EQ(appendU64JsonWordsAsJsonText(style, words.data(), words.size(), out), 0) << out;
    return out;
}

TEST(TaviJsonTextParserTest, Scalars)
{
    struct Case
    {
        char const* text;
        Words words;
    };
    const Case cases[] = {
        {"true", {0xCF00000000000000ull}},
        {" false ", {0xCE00000000000000ull}},
        {"null", {0xCD00000000000000ull}},
        {"5", {5}},
        {"+5", {5}},
        {"-5", {0x1FFFFFFFFFFFFFFBull}},
        {"-0", {0}},
        {"010", {8}},
        {"0x10", {16}},
        {"0x1e3", {483}},
        {"1e3", {0xCA00000000000000ull, bitsOf(1000.0)}},
        {"2.5", {0xCA00000000000000ull, bitsOf(2.5)}},
        {"0x1p3", {0xCA00000000000000ull, bitsOf(8.0)}},
        {"4.9406564584124654e-324", {0xCA00000000000000ull, 1}},
        {"18446744073709551615", {0xFFFFFFFFFFFFFFFFull}},
        {"1152921504606846976", {0xC000000000000000ull, 0x1000000000000000ull}},
        {"-9223372036854775808", {0xC100000000000000ull, 0x8000000000000000ull}},
        {"NaN", {0xCA00000000000000ull, bitsOf(std::numeric_limits<double>::quiet_NaN())}},
        {"Infinity", {0xCA00000000000000ull, bitsOf(std::numeric_limits<double>::infinity())}},
        {"-Infinity", {0xCA00000000000000ull, bitsOf(-std::numeric_limits<double>::infinity())}},
        {"\"instId\"", {0x20644974736E6906ull}},
        {"'instId'", {0x20644974736E6906ull}},
        {"\"\"", {0x2000000000000000ull}},
        {R"("\u00e9")", {0x2000000000A9C302ull}},
        {R"("\"\'\/\\\b\f\n")", {0xCC00000000000007ull, 0x000A0C085C2F2722ull}},
        {R"("\r\t\v")", {0x200000000B090D03ull}},
        {"\"a\x01\xff\"", {0x20000000FF016103ull}},
        {R"({"__TaviU64H":1,"__Tavi64L":2})", {0x100000002ull}},
        {R"({"__TaviS64H":4294967295,"__Tavi64L":4294967295})", {0x1FFFFFFFFFFFFFFFull}},
        {R"({ __Tavi64L : 7 , "other": 9, __TaviU64H:0 })", {7}},
        {R"({"__TaviU64H":010,"__Tavi64L":2})", {0xA00000002ull}},
        // An octal reading would stop at the 8; the number object reads decimals.
        {R"({"__TaviU64H":08,"__Tavi64L":2})", {0x800000002ull}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text), c.words);
    }
    // The long form and a surrogate half, which takes three bytes of its own.
    const Words longString = parse(R"("abcdef\u0009x")");
    EXPECT_EQ(longString, (Words{0xCC00000000000008ull, 0x7809666564636261ull}));
    EXPECT_EQ(parse(R"("\ud800")"), (Words{0x2000000080A0ED03ull}));
    EXPECT_EQ(parse(R"("\u20ac")"), (Words{0x20000000AC82E203ull}));
}

TEST(TaviJsonTextParserTest, Arrays)
{
    EXPECT_EQ(parse("[1, 2, 3]"), (Words{0x8000000000000003ull, 1, 2, 3}));
    EXPECT_EQ(parse("[1,2,]"), (Words{0x8000000000000002ull, 1, 2}));
    EXPECT_EQ(parse("[0x10,010,+4]"), (Words{0x8000000000000003ull, 16, 8, 4}));
    EXPECT_EQ(parse("[18446744073709551615]"), (Words{0x8000000000000001ull, 0xFFFFFFFFFFFFFFFFull}));
    EXPECT_EQ(parse("[1, -2]"), (Words{0xA000000000000004ull, 2, 1, 0x1FFFFFFFFFFFFFFEull}));
    EXPECT_EQ(parse("[1.5]"), (Words{0xA000000000000004ull, 1, 0xCA00000000000000ull, bitsOf(1.5)}));
    EXPECT_EQ(parse("[]"), (Words{0xA000000000000002ull, 0}));
    EXPECT_EQ(parse("[ ]"), (Words{0xA000000000000002ull, 0}));
    EXPECT_EQ(parse("[1 ,2]"), (Words{0xA000000000000004ull, 2, 1, 2}));
    EXPECT_EQ(parse("[1,\"a\",]"), (Words{0xA000000000000004ull, 2, 1, 0x2000000000006101ull}));
    EXPECT_EQ(parse("[[1],[]]"), (Words{0xA000000000000006ull, 2, 0x8000000000000001ull, 1, 0xA000000000000002ull, 0}));

    // Reading stops right after the closing bracket of a U64Array.
    TaviU64JsonWriter writer;
    char const* text = "[ 1,2] tail";
    char const* end = parseJsonValue(text, writer);
    EXPECT_STREQ(end, "tail");
    EXPECT_EQ(writer.toVector(), (Words{0x8000000000000002ull, 1, 2}));
}

TEST(TaviJsonTextParserTest, Objects)
{
    EXPECT_EQ(parse("{}"), (Words{0xB000000000000002ull, 0}));
    EXPECT_EQ(parse(R"({"a":1, b : "x" ,})"), (Words{0xB000000000000006ull, 2, 0x2000000000006101ull, 1,
                                                     0x2000000000006201ull, 0x2000000000007801ull}));
    // Not number objects: one half, a repeated half, a trailing comma, a
    // value that is no plain decimal.
    for (char const* text : {R"({"__TaviU64H":1})", R"({"__TaviU64H":1,"__TaviS64H":1,"__Tavi64L":2})",
                             R"({"__TaviU64H":1,"__Tavi64L":2,})", R"({"__TaviU64H":0x1,"__Tavi64L":2})",
                             R"({"__TaviU64H":4294967296,"__Tavi64L":2})"}) {
        SCOPED_TRACE(text);
        const Words w = parse(text);
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0] >> 56, 0xB0u);
    }
    EXPECT_EQ(parseError(R"({"__TaviU64H":08})"), "syntax error in object: expected , or } after value at '8}'");
}

TEST(TaviJsonTextParserTest, RequestsAndNotifications)
{
    const Words request = {0xE020000000000008ull, 5, 0, 0x2000000000006D01ull, 0xB000000000000004ull, 1,
                           0x20644974736E6906ull, 0};
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","method":"m","id":5})"), request);
    EXPECT_EQ(parse(R"({"jsonrpc": "2.0", "method": "m", "id": 5})"), request);
    EXPECT_EQ(parse(R"({ id : 5 , method:'m', jsonrpc:"2.0" })"), request);

    Words notification = request;
    notification[0] = 0xE120000000000008ull;
    notification[1] = 0;
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","method":"m"})"), notification);

    // The destination comes from params.instId, which stays the first member
    // and is not repeated.
    const Words expected = {0xE02000000000000Aull,
                            0x500000007ull,
                            3,
                            0x2000000000006D01ull,
                            0xB000000000000006ull,
                            2,
                            0x20644974736E6906ull,
                            3,
                            0x2000000000006101ull,
                            0xCF00000000000000ull};
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":21474836487,"method":"m","params":{"a":true,"instId":3}})"), expected);
    EXPECT_EQ(
        parse(R"({"jsonrpc":"2.0","id":{"__TaviU64H":5,"__Tavi64L":7},"method":"m","params":{"instId":3,"a":true}})"),
        expected);
    // A negative id is read with the unsigned conversion.
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","method":"m","id":-1})")[1], 0xFFFFFFFFFFFFFFFFull);
}

TEST(TaviJsonTextParserTest, Responses)
{
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":4294967303,"result":true})"),
              (Words{0xE220000000000005ull, 0x100000007ull, 1, 0, 0xCF00000000000000ull}));
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":2,"result":null})"),
              (Words{0xE220000000000005ull, 2, 0, 0, 0xCD00000000000000ull}));
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":12,"error":{"code":-176,"message":"bad"}})"),
              (Words{0xE220000000000005ull, 12, 0, 0xFFFFFFFFFFFFFF50ull, 0x2000000064616203ull}));
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":12,"error":{"data":[1],"message":"bad","code":57639}})"),
              (Words{0xE220000000000007ull, 12, 0, 0xE127, 0x2000000064616203ull, 0x8000000000000001ull, 1}));
    // The low 32 bits of the code, sign-extended.
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":1,"error":{"code":0x1FFFFFFFF,"message":""}})")[3], 0xFFFFFFFFFFFFFFFFull);
    // Several payloads: the last member sets the kind, the first one the value.
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":1,"params":7,"result":5})"), (Words{0xE220000000000005ull, 1, 0, 0, 7}));
}

// Objects that are not messages are read as general objects.
TEST(TaviJsonTextParserTest, NearMessagesAreObjects)
{
    char const* const texts[] = {
        R"({"jsonrpc":"2.0","id":"5","result":true})",
        R"({"jsonrpc":"2.0","id":5.5,"result":true})",
        R"({"jsonrpc":"2.0","id":null,"result":true})",
        R"({"jsonrpc":"2.0","id":{"__TaviS64H":0,"__Tavi64L":5},"result":true})",
        R"({"jsonrpc":"1.0","id":5,"result":true})",
        R"({"jsonrpc":2.0,"id":5,"result":true})",
        R"({"id":5,"result":true})",
        R"({"jsonrpc":"2.0","id":5})",
        R"({"jsonrpc":"2.0","result":true})",
        R"({"jsonrpc":"2.0","params":{}})",
        R"({"jsonrpc":"2.0","method":5})",
        R"({"jsonrpc":"2.0","method":"m","extra":1})",
        R"({"jsonrpc":"2.0","method":"m",})",
    };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        const Words w = parse(text);
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0] >> 56, 0xB0u);
    }
}

// A response's code 0 means success, so an error whose code is 0 in its low
// 32 bits cannot be a response: it stays the object it was written as, instead
// of arriving as a result.
TEST(TaviJsonTextParserTest, ErrorsWithCodeZeroStayObjects)
{
    char const* const texts[] = {
        R"({"jsonrpc":"2.0","id":12,"error":{"code":0,"message":"bad"}})",
        R"({"jsonrpc":"2.0","id":12,"error":{"data":[1],"message":"bad","code":0}})",
        R"({"jsonrpc":"2.0","id":12,"error":{"code":4294967296,"message":"bad","data":{"a":1}}})",
    };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        const Words w = parse(text);
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0] >> 56, 0xB0u);
        for (int style = 0; style < 5; ++style) {
            std::string out;
            EXPECT_EQ(appendU64JsonWordsAsJsonText(style, w.data(), w.size(), out), 0) << out;
            EXPECT_EQ(out.find("result"), std::string::npos) << out;
        }
        EXPECT_EQ(toText(w), text);
    }
    // Any other code keeps the error a response.
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","id":12,"error":{"code":1,"message":"bad"}})")[0] >> 56, 0xE2u);
}

TEST(TaviJsonTextParserTest, MalformedMessageMembers)
{
    try {
        parse(R"({"jsonrpc":"2.0","method":"m","params":[1]})");
        ADD_FAILURE();
    } catch (TaviErrorTypeMismatch const& e) {
        EXPECT_EQ(e.getMessage(), "Expected object.");
    }
    try {
        parse(R"({"jsonrpc":"2.0","method":"m","params":{"instId":"x"}})");
        ADD_FAILURE();
    } catch (TaviErrorTypeMismatch const& e) {
        EXPECT_EQ(e.getData(), "{name:\"instId\"}");
    }
    try {
        parse(R"({"jsonrpc":"2.0","id":1,"error":{"message":"x"}})");
        ADD_FAILURE();
    } catch (TaviErrorUnknownMember const& e) {
        EXPECT_EQ(e.getErrorCode(), E_unknown_member);
        EXPECT_EQ(e.getData(), "{name:\"code\"}");
    }
    try {
        parse(R"({"jsonrpc":"2.0","id":1,"error":{"code":1,"message":7}})");
        ADD_FAILURE();
    } catch (TaviErrorTypeMismatch const& e) {
        EXPECT_EQ(e.getData(), "{name:\"message\"}");
    }
    EXPECT_THROW(parse(R"({"jsonrpc":"2.0","id":1,"error":"text"})"), TaviErrorTypeMismatch);
}

TEST(TaviJsonTextParserTest, SyntaxErrors)
{
    struct Case
    {
        char const* text;
        char const* message;
    };
    const Case cases[] = {
        {"", "unexpected end of string or missing JSON value"},
        {"  ", "unexpected end of string or missing JSON value"},
        {"true x", "unexpected text after end of JSON value ('x')"},
        {"08", "unexpected text after end of JSON value ('8')"},
        {"tru", "syntax error at 'tru', expected JSON value"},
        {"@", "syntax error at '@', expected JSON value"},
        {"-x", "syntax error at '-x' in integer"},
        {"-.5", "syntax error at '-.5' in integer"},
        {"18446744073709551616", "integer value out of range at '18446744073709551616' (must be representable as "
                                 "uint64_t or int64_t)"},
        {"-9223372036854775809", "integer value out of range at '-9223372036854775809' (must be representable as "
                                 "uint64_t or int64_t)"},
        {"1e400", "floating point value out of range at '1e400' (must be representable as double)"},
        {"1e-400", "floating point value out of range at '1e-400' (must be representable as double)"},
        {"\"abc", "syntax error in string: missing closing quote (unexpected end of string)"},
        {"\"abc\\", "syntax error in string: missing closing quote (unexpected end of string)"},
        {"\"\\u12", "syntax error in string: unexpected end of string in \\u espace"},
        {"\"\\u12g4\"", "syntax error in string: syntax error in \\u espace '12g4'"},
        {"\"\\q\"", "syntax error in string: unknown escape sequence '\\q'"},
        {"[1 2]", "syntax error in array: expected , or ] after value at '2]'"},
        {"[1,\"a\", ]", "syntax error at ']', expected JSON value"},
        {"[1,,2]", "syntax error at ',2]', expected JSON value"},
        {"[1", "syntax error in array: expected , or ] after value at ''"},
        {"[", "unexpected end of string or missing JSON value"},
        {"{'a':1}", "unexpected char in object at ''a':1}', expected member name"},
        {"{1:1}", "unexpected char in object at '1:1}', expected member name"},
        {"{\"a\" 1}", "syntax error in object: expected colon after member name at '1}'"},
        {"{\"a\":1 \"b\":2}", "syntax error in object: expected , or } after value at '\"b\":2}'"},
        {"{\"a\":1", "syntax error in object: expected , or } after value at ''"},
        {"{\"a\":", "unexpected end of string or missing JSON value"},
        {"NaX", "syntax error at 'NaX', expected JSON value"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseError(c.text), c.message);
    }
}

// A text of known length does not end at a NUL byte inside it.
TEST(TaviJsonTextParserTest, NulInsideTextIsNotItsEnd)
{
    EXPECT_EQ(parseError(std::string("{}\0{}", 5)),
              std::string("unexpected text after end of JSON value ('\0{}')", 47));
    TaviU64JsonWriter writer;
    EXPECT_NO_THROW(jsonTextToU64Json(std::string("{}\0{}", 5).c_str(), writer));
}

// Every proper prefix of a message is refused with a parse error.
TEST(TaviJsonTextParserTest, TruncatedTextIsRefused)
{
    const std::string text = R"({"jsonrpc":"2.0","id":7,"method":"resource_read","params":{"instId":3,"rscIds":[1,2],)"
                             R"("name":'x\u00e9',"f":-1.5e3,"o":{"__TaviU64H":1,"__Tavi64L":2},"n":null}})";
    ASSERT_EQ(parse(text)[0] >> 56, 0xE0u);
    for (size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_NE(parseError(text.substr(0, length)), "");
    }
}

// Nesting is bounded; inputs that are slow for a reader that re-reads
// objects or scans ahead for every array finish here in one pass.
TEST(TaviJsonTextParserTest, HostileNesting)
{
    auto const nested = [](int levels, char const* open, char const* inner, char const* close) {
        std::string text;
        for (int i = 0; i < levels; ++i) {
            text += open;
        }
        text += inner;
        for (int i = 0; i < levels; ++i) {
            text += close;
        }
        return text;
    };
    EXPECT_EQ(parse(nested(512, "[", "", "]")).size(), 1024u);
    const std::string tooDeep = nested(513, "[", "", "]");
    EXPECT_EQ(parseError(tooDeep), "arrays and objects nested too deeply at '" + tooDeep.substr(512) + "'");
    EXPECT_NE(parseError(nested(100000, "{\"a\":", "1", "}")).find("nested too deeply"), std::string::npos);
    EXPECT_NE(parseError(nested(100000, "[", "", "]")).find("nested too deeply"), std::string::npos);

    // Deep objects that could be messages or number objects at every level.
    const Words deepObjects = parse(nested(500, "{\"id\":1,\"__Tavi64L\":2,\"params\":", "{}", "}"));
    EXPECT_EQ(deepObjects[0] >> 56, 0xB0u);
    // Messages nested in the params of messages, 250 deep.
    const Words deepMessages =
        parse(nested(250, "{\"jsonrpc\":\"2.0\",\"method\":\"m\",\"params\":{\"p\":", "1", "}}"));
    EXPECT_EQ(deepMessages[0] >> 56, 0xE1u);
    EXPECT_EQ(toText(deepMessages).size(), nested(250,
                                                  "{\"jsonrpc\":\"2.0\",\"method\":\"m\",\"params\":"
                                                  "{\"instId\":0,\"p\":",
                                                  "1", "}}")
                                               .size());

    // Many arrays side by side: no scan ahead to a closing bracket per array.
    std::string wide = "[";
    for (int i = 0; i < 200000; ++i) {
        wide += "[1,\"]\"],";
    }
    wide += "0]";
    const Words wideWords = parse(wide);
    EXPECT_EQ(wideWords[1], 200001u);
}

// JSON text to words and back for every kind of value and message: style 0
// text reads back to the same words, and those print as the same text.
TEST(TaviJsonTextParserTest, RoundTripEveryKind)
{
    char const* const texts[] = {
        "null",
        "true",
        "false",
        "0",
        "4096",
        "18446744073709551615",
        "-1",
        "-9223372036854775808",
        "0.1",
        "1e+20",
        "-0.0",
        "1000.0",
        "0.30000000000000004",
        "5e-324",
        "1.7976931348623157e+308",
        "NaN",
        "Infinity",
        "-Infinity",
        R"("")",
        R"("abcdefg")",
        R"("tab\there \"quoted\" back\\slash \u0001 café € 😀")",
        "[1,2,18446744073709551615]",
        "[]",
        R"([1,"a",[true,null],{}])",
        "{}",
        R"({"a":{"b":[0.5,-2]},"c":"d"})",
        R"({"__u8a":[14627691589699371010,65290]})",
        R"({"jsonrpc":"2.0","id":7,"method":"instanceRegistry_getList","params":{"instId":3,"prefix":"cpu"}})",
        R"({"jsonrpc":"2.0","method":"event_notify","params":{"instId":0,"data":[1,2]}})",
        R"({"jsonrpc":"2.0","id":4294967303,"result":{"x":-5}})",
        R"({"jsonrpc":"2.0","id":12,"error":{"code":57639,"message":"unknown function"}})",
        R"({"jsonrpc":"2.0","id":12,"error":{"code":-176,"message":"bad","data":{"name":"instId"}}})",
        R"([{"jsonrpc":"2.0","method":"a","params":{"instId":1,"m":{"jsonrpc":"2.0","id":1,"result":null}}}])",
    };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        const Words words = parse(text);
        const std::string back = toText(words);
        EXPECT_EQ(back, text);
        EXPECT_EQ(parse(back), words);
    }
    // Style 1 (large integers as number objects) reads back to the same values.
    for (char const* text : {"18446744073709551615", "-9223372036854775808", "-2147483648",
                             R"({"jsonrpc":"2.0","id":21474836492,"method":"m","params":{"instId":5}})",
                             R"({"jsonrpc":"2.0","id":21474836492,"error":{"code":-176,"message":""}})"}) {
        SCOPED_TRACE(text);
        const Words words = parse(text);
        EXPECT_EQ(parse(toText(words, 1)), words);
        EXPECT_EQ(parse(toText(words, 2)), words);
    }
    const Words nan = parse("NaN");
    double x;
    std::memcpy(&x, &nan[1], sizeof x);
    EXPECT_TRUE(std::isnan(x));
}

// Text in UTF-8 travels as it is; \u escapes become UTF-8; bytes that are
// not UTF-8 can only be written as escapes of single bytes.
TEST(TaviJsonTextParserTest, NonAsciiStrings)
{
    const Words escaped = parse(R"("caf\u00e9")");
    EXPECT_EQ(escaped, parse("\"caf\xC3\xA9\""));
    EXPECT_EQ(toText(escaped), "\"caf\xC3\xA9\"");
    EXPECT_EQ(toText(escaped, 3), "\"caf\\u00c3\\u00a9\"");
    const Words invalid = parse("\"\xFF\xC3(\xED\xA0\x80\"");
    EXPECT_EQ(toText(invalid), R"("\u00ff\u00c3(\u00ed\u00a0\u0080")");
}

// The String a text parses to, as bytes.
std::string stringOf(Words const& words)
{
    TaviU64JsonReader reader(words.data(), words.size());
    return reader.readString();
}

// A \u escape of a high surrogate directly followed by the escape of a low
// one is one character beyond the basic plane: four bytes of UTF-8, printed
// as they are. Lone halves stay three bytes each, which are no UTF-8 and
// print as escapes of single bytes.
TEST(TaviJsonTextParserTest, SurrogatePairsBecomeOneCharacter)
{
    struct Case
    {
        char const* text;
        char const* bytes;
        char const* printed;
    };
    const Case cases[] = {
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {R"("\ud83d\ude00 x")", "\xF0\x9F\x98\x80 x", "\"\xF0\x9F\x98\x80 x\""},
        {R"("a\uD83D\uDE00b")",
         "a\xF0\x9F\x98\x80"
         "b",
         "\"a\xF0\x9F\x98\x80"
         "b\""},
        {R"("ab\ud83D\uDe00")", "ab\xF0\x9F\x98\x80", "\"ab\xF0\x9F\x98\x80\""},
        {R"('\ud83d\ude00')", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {R"("\ud800\udc00\udbff\udfff")", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""},
        {R"("\ud83d\ude00\ud83d\ude01")", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", "\"\xF0\x9F\x98\x80\xF0\x9F\x98\x81\""},
        // Lone halves, as before.
        {R"("\ud83d")", "\xED\xA0\xBD", R"("\u00ed\u00a0\u00bd")"},
        {R"("a\ude00")", "a\xED\xB8\x80", R"("a\u00ed\u00b8\u0080")"},
        {R"("\ude00\ud83d")", "\xED\xB8\x80\xED\xA0\xBD", R"("\u00ed\u00b8\u0080\u00ed\u00a0\u00bd")"},
        {R"("\ud83dx")", "\xED\xA0\xBDx", R"("\u00ed\u00a0\u00bdx")"},
        {R"("\ud83d\n")", "\xED\xA0\xBD\n", R"("\u00ed\u00a0\u00bd\n")"},
        {R"("\ud83d\u0041")",
         "\xED\xA0\xBD"
         "A",
         R"("\u00ed\u00a0\u00bdA")"},
        {R"("\ud83d\u00e9")", "\xED\xA0\xBD\xC3\xA9", "\"\\u00ed\\u00a0\\u00bd\xC3\xA9\""},
        // Pairs beside lone halves.
        {R"("\ud83d\ud83d\ude00")", "\xED\xA0\xBD\xF0\x9F\x98\x80", "\"\\u00ed\\u00a0\\u00bd\xF0\x9F\x98\x80\""},
        {R"("\ud83d\ude00\ude00")", "\xF0\x9F\x98\x80\xED\xB8\x80", "\"\xF0\x9F\x98\x80\\u00ed\\u00b8\\u0080\""},
        {R"("\ud83d\\ude00")", "\xED\xA0\xBD\\ude00", R"("\u00ed\u00a0\u00bd\\ude00")"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        const Words words = parse(c.text);
        EXPECT_EQ(stringOf(words), c.bytes);
        const std::string printed = toText(words);
        EXPECT_EQ(printed, c.printed);
        if (printed.find("\\u00") == std::string::npos) {
            EXPECT_EQ(parse(printed), words);
        }
    }
}

TEST(TaviJsonTextParserTest, SurrogatePairsInNamesAndMessages)
{
    struct Case
    {
        char const* text;
        char const* printed;
    };
    const Case cases[] = {
        {R"({"\ud83d\ude00":"\uD83D\uDE00"})", "{\"\xF0\x9F\x98\x80\":\"\xF0\x9F\x98\x80\"}"},
        {R"({"k\ud83d\ude00":1,"\ud83d":2})", "{\"k\xF0\x9F\x98\x80\":1,\"\\u00ed\\u00a0\\u00bd\":2}"},
        {R"({"jsonrpc":"2.0","id":1,"method":"\ud83d\ude00","params":{"\ud83d\ude00x":"\ud83d\ude00"}})",
         "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xF0\x9F\x98\x80\",\"params\":{\"instId\":0,"
         "\"\xF0\x9F\x98\x80x\":\"\xF0\x9F\x98\x80\"}}"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        const Words words = parse(c.text);
        const std::string printed = toText(words);
        EXPECT_EQ(printed, c.printed);
        if (printed.find("\\u00") == std::string::npos) {
            EXPECT_EQ(parse(printed), words);
        }
    }
}

// An escape after a lone high half is read on its own, with its own errors.
TEST(TaviJsonTextParserTest, BrokenEscapeAfterHighSurrogate)
{
    EXPECT_EQ(parseError(R"("\ud83d\u12)"), "syntax error in string: unexpected end of string in \\u espace");
    EXPECT_EQ(parseError(R"("\ud83d\uzz00")"), "syntax error in string: syntax error in \\u espace 'zz00'");
    EXPECT_EQ(parseError(R"("\ud83d\ude0")"), "syntax error in string: syntax error in \\u espace 'de0\"'");
    EXPECT_EQ(parseError(R"("\ud83d\)"), "syntax error in string: missing closing quote (unexpected end of string)");
}

// Runs a shell command with `input` on its standard input; its exit status,
// or -1 when it could not be started or did not exit.
int runWithInput(std::string const& command, std::string const& input)
{
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr)
        return -1;
    std::fwrite(input.data(), 1, input.size(), pipe);
    int const status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Python's json module writes every character beyond the basic plane as a
// surrogate pair of escapes; it reads our text of such values back as the
// same characters, in the plain and the indented style.
TEST(TaviJsonTextParserTest, PythonReadsBackWhatItWrote)
{
    constexpr int kCommandNotFound = 127;
    const std::string value =
        R"({"\U0001F600 x": ["\U0001F600 x", "a\U00010000b\U0010FFFF", "caf\u00e9 \u20ac"], "k": "\U0001F600"})";
    FILE* pipe = popen(("python3 -c 'import json; print(json.dumps(" + value + "))' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string dumped;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        dumped.append(buffer, n);
    int const status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCommandNotFound) {
        GTEST_SKIP() << "python3 is not available";
    }
    ASSERT_NE(dumped.find(R"(\ud83d\ude00 x)"), std::string::npos) << dumped;

    const Words words = parse(dumped);
    // The texts of both styles, each ended by a NUL byte, which JSON text never holds.
    std::string texts;
    for (int style : {0, 2}) {
        texts += toText(words, style);
        texts += '\0';
    }
    EXPECT_EQ(0, runWithInput("python3 -c 'import json, sys\n"
                              "texts = sys.stdin.buffer.read().split(b\"\\0\")[:-1]\n"
                              "ok = len(texts) == 2 and all(json.loads(t.decode(\"utf-8\")) == " +
                                  value +
                                  " for t in texts)\n"
                                  "sys.exit(0 if ok else 1)'",
                              texts))
        << texts;
}

TEST(TaviJsonTextParserTest, WrappedByteArrayPaddingInMessages)
{
    // A payload value in wrapped byte-array form is stored as a protocol value:
    // bytes past its count are cleared.
    const Words w = parse(R"({"jsonrpc":"2.0","id":1,"result":{"__u8a":[14627691589699371009,65290]}})");
    ASSERT_EQ(w.size(), 4u + 6u);
    EXPECT_EQ(w[8], 0xCB00000000000001ull);
    EXPECT_EQ(w[9], 0x0Aull);
    // Outside messages the words are kept as written.
    EXPECT_EQ(parse(R"({"__u8a":[14627691589699371009,65290]})").back(), 0xFF0Aull);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
