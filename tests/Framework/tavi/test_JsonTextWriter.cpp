#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"

#include "tests/support/DoubleBits.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace {

using Words = std::vector<uint64_t>;

// Appends a string in the short form (the tests use printable names only).
void addString(Words& w, std::string const& s)
{
    const size_t first = w.size();
    w.resize(first + s.size() / 8 + 1, 0);
    w[first] = 0x2000000000000000ull | s.size();
    std::memcpy(reinterpret_cast<char*>(&w[first]) + 1, s.data(), s.size());
}

std::string text(Words const& w, int style)
{
    std::string out;
    appendU64JsonWordsAsJsonText(style, w.data(), w.size(), out);
    return out;
}

// {"n":4096,"s":-1,"u":U64Array[1,2^32+2],"a":[false,null,0.5]}
Words fixture()
{
    Words w = {0xB000000000000011ull, 4};
    addString(w, "n");
    w.push_back(4096);
    addString(w, "s");
    w.push_back(0x1FFFFFFFFFFFFFFFull);
    addString(w, "u");
    w.insert(w.end(), {0x8000000000000002ull, 1, 0x100000002ull});
    addString(w, "a");
    w.insert(w.end(), {0xA000000000000006ull, 3, 0xCE00000000000000ull, 0xCD00000000000000ull, 0xCA00000000000000ull,
                       bitsOf(0.5)});
    return w;
}

TEST(JsonTextWriterTest, FiveStylesOfOneValue)
{
    const Words w = fixture();
    ASSERT_EQ(w.size(), 17u);
    char const* const expected[] = {
        R"({"n":4096,"s":-1,"u":[1,4294967298],"a":[false,null,0.5]})",
        R"({"n":4096,"s":-1,"u":[1,{"__TaviU64H":1,"__Tavi64L":2}],"a":[false,null,0.5]})",
        "{\n"
        "    \"n\": 4096,\n"
        "    \"s\": -1,\n"
        "    \"u\": [\n"
        "        1,\n"
        "        4294967298\n"
        "    ],\n"
        "    \"a\": [\n"
        "        false,\n"
        "        null,\n"
        "        0.5\n"
        "    ]\n"
        "}",
        "{n:4096 /*0x1000u*/, s:-1 /*0xffffffffffffffff*/, u:[0x1, 0x100000002], a:[false, null, 0.5]}",
        "{\n"
        "    n: 4096 /*0x1000u*/,\n"
        "    s: -1 /*0xffffffffffffffff*/,\n"
        "    u: [\n"
        "        0x1,\n"
        "        0x100000002\n"
        "    ],\n"
        "    a: [\n"
        "        false,\n"
        "        null,\n"
        "        0.5\n"
        "    ]\n"
        "}",
    };
    for (int style = 0; style < 5; ++style) {
        SCOPED_TRACE(style);
        std::string out;
        EXPECT_EQ(appendU64JsonWordsAsJsonText(style, w.data(), w.size(), out), 0);
        EXPECT_EQ(out, expected[style]);
        std::ostringstream stream;
        stream << std::hex;
        stream.width(30);
        EXPECT_EQ(writeU64JsonAsJsonText(style, w.data(), stream), 0);
        EXPECT_EQ(stream.str(), expected[style]);
    }
    EXPECT_EQ(u64JsonToJsonString(w.data(), 3), expected[3]);
}

TEST(JsonTextWriterTest, NumberForms)
{
    struct Case
    {
        Words words;
        char const* styles[5];
    };
    const Case cases[] = {
        {{0x100000002ull},
         {"4294967298", R"({"__TaviU64H":1,"__Tavi64L":2})", "4294967298", "4294967298 /*0x100000002u*/",
          "4294967298 /*0x100000002u*/"}},
        {{0xFFFFFFFFull},
         {"4294967295", "4294967295", "4294967295", "4294967295 /*0xffffffffu*/", "4294967295 /*0xffffffffu*/"}},
        {{9}, {"9", "9", "9", "9", "9"}},
        {{0xC000000000000000ull, 0x1000000000000000ull},
         {"1152921504606846976", R"({"__TaviU64H":268435456,"__Tavi64L":0})", "1152921504606846976",
          "1152921504606846976 /*0x1000000000000000u*/", "1152921504606846976 /*0x1000000000000000u*/"}},
        {{0xFFFFFFFFFFFFFFFFull},
         {"18446744073709551615", R"({"__TaviU64H":4294967295,"__Tavi64L":4294967295})", "18446744073709551615",
          "18446744073709551615 /*0xffffffffffffffffu*/", "18446744073709551615 /*0xffffffffffffffffu*/"}},
        {{0x1FFFFFFF80000001ull},
         {"-2147483647", "-2147483647", "-2147483647", "-2147483647 /*0xffffffff80000001*/",
          "-2147483647 /*0xffffffff80000001*/"}},
        {{0x1FFFFFFF80000000ull},
         {"-2147483648", R"({"__TaviS64H":4294967295,"__Tavi64L":2147483648})", "-2147483648",
          "-2147483648 /*0xffffffff80000000*/", "-2147483648 /*0xffffffff80000000*/"}},
        {{0xC100000000000000ull, 0xFFFFFFFF00000000ull},
         {"-4294967296", R"({"__TaviS64H":4294967295,"__Tavi64L":0})", "-4294967296",
          "-4294967296 /*0xffffffff00000000*/", "-4294967296 /*0xffffffff00000000*/"}},
        {{0xC100000000000000ull, 0x8000000000000000ull},
         {"-9223372036854775808", R"({"__TaviS64H":2147483648,"__Tavi64L":0})", "-9223372036854775808",
          "-9223372036854775808 /*0x8000000000000000*/", "-9223372036854775808 /*0x8000000000000000*/"}},
        {{0xCA00000000000000ull, bitsOf(0.1)}, {"0.1", "0.1", "0.1", "0.1", "0.1"}},
        {{0xCA00000000000000ull, bitsOf(1e20)}, {"1e+20", "1e+20", "1e+20", "1e+20", "1e+20"}},
        {{0xCA00000000000000ull, bitsOf(3.14159265)}, {"3.14159265", "3.14159265", "3.14159265", "3.14159", "3.14159"}},
        {{0xCA00000000000000ull, bitsOf(1000.0)}, {"1000.0", "1000.0", "1000.0", "1000", "1000"}},
        {{0xCA00000000000000ull, bitsOf(-0.0)}, {"-0.0", "-0.0", "-0.0", "-0", "-0"}},
        {{0xCA00000000000000ull, bitsOf(0.1 + 0.2)},
         {"0.30000000000000004", "0.30000000000000004", "0.30000000000000004", "0.3", "0.3"}},
        {{0xCA00000000000000ull, bitsOf(std::numeric_limits<double>::quiet_NaN())},
         {"NaN", "NaN", "NaN", "NaN", "NaN"}},
        {{0xCA00000000000000ull, bitsOf(-std::numeric_limits<double>::infinity())},
         {"-Infinity", "-Infinity", "-Infinity", "-Infinity", "-Infinity"}},
        {{0xCA00000000000000ull, bitsOf(std::numeric_limits<double>::infinity())},
         {"Infinity", "Infinity", "Infinity", "Infinity", "Infinity"}},
    };
    for (Case const& c : cases) {
        for (int style = 0; style < 5; ++style) {
            SCOPED_TRACE(std::string(c.styles[0]) + " style " + std::to_string(style));
            EXPECT_EQ(text(c.words, style), c.styles[style]);
        }
    }
}

TEST(JsonTextWriterTest, StringsAndKeys)
{
    Words w = {0, 1};
    addString(w, "k\"1");
    addString(w, "v\t\xC3\xA9");
    w[0] = 0xB000000000000000ull | w.size();
    // UTF-8 stays as it is in JSON text; the annotated styles show bytes.
    EXPECT_EQ(text(w, 0), "{\"k\\\"1\":\"v\\t\xC3\xA9\"}");
    EXPECT_EQ(text(w, 3), R"({k\"1:"v\t\u00c3\u00a9"})");

    // Long form, 9 characters.
    Words longString = {0xCC00000000000009ull, 0x6867666564636261ull, 0x69};
    EXPECT_EQ(text(longString, 0), "\"abcdefghi\"");
    EXPECT_EQ(text({0x2000000000000000ull}, 4), "\"\"");
}

TEST(JsonTextWriterTest, ByteArraysAndReservedForms)
{
    const Words bytes = {0xCB00000000000002ull, 0xFF0A};
    EXPECT_EQ(text(bytes, 0), "{__u8a:[14627691589699371010,65290]}");
    EXPECT_EQ(text(bytes, 1), R"({__u8a:[{"__TaviU64H":3405774848,"__Tavi64L":2},65290]})");
    EXPECT_EQ(text(bytes, 3), "/*ByteArray[0A FF]*/{__u8a:[0xcb00000000000002, 0xff0a]}");
    EXPECT_EQ(text(bytes, 4), "/*ByteArray[0A FF]*/{\n"
                              "    __u8a: [\n"
                              "        0xcb00000000000002,\n"
                              "        0xff0a\n"
                              "    ]\n"
                              "}");
    EXPECT_EQ(text({0xCB00000000000000ull}, 3), "/*ByteArray[]*/{__u8a:[0xcb00000000000000]}");

    EXPECT_EQ(text({0xA100000000000003ull, 7, 7}, 3), "[/*Reserved 0xa1 enconding*/]");
    EXPECT_EQ(text({0xA100000000000003ull, 7, 7}, 0), "[]");
    EXPECT_EQ(text({0xB200000000000002ull, 7}, 3), "{/*Reserved 0xb2 enconding*/}");
    EXPECT_EQ(text({0x8100000000000001ull, 5}, 4), "[\n/*Reserved 0x81 enconding*/]");
    EXPECT_EQ(text({0x9000000000000009ull, 1, 2}, 3), "[/*Reserved 0x90 enconding*/]");
}

TEST(JsonTextWriterTest, EmptyContainersIndented)
{
    const Words nested = {0xA000000000000006ull, 2, 0xA000000000000002ull, 0, 0xB000000000000002ull, 0};
    EXPECT_EQ(text(nested, 2), "[\n    [\n    ],\n    {\n    }\n]");
    EXPECT_EQ(text(nested, 0), "[[],{}]");
    EXPECT_EQ(text(nested, 3), "[[], {}]");
    EXPECT_EQ(text({0x8000000000000000ull}, 2), "[\n]");
}

// Request id 7 to instance 3: instanceRegistry_getList(instId:3).
Words getListRequest(uint64_t header, uint64_t id)
{
    Words w = {header, id, 3};
    addString(w, "instanceRegistry_getList");
    Words params = {0xB000000000000004ull, 1, 0x20644974736E6906ull, 3};
    w.insert(w.end(), params.begin(), params.end());
    w[0] |= w.size();
    return w;
}

Words errorResponse(int32_t code, bool withData)
{
    Words w = {0xE220000000000000ull, 0x500000000000000Cull, 5, static_cast<uint64_t>(int64_t{code})};
    addString(w, "bad");
    if (withData) {
        w.push_back(0xCF00000000000000ull);
    }
    w[0] |= w.size();
    return w;
}

TEST(JsonTextWriterTest, Messages)
{
    const Words request = getListRequest(0xE020000000000000ull, 7);
    ASSERT_EQ(request.size(), 11u);
    EXPECT_EQ(text(request, 0),
              R"({"jsonrpc":"2.0","id":7,"method":"instanceRegistry_getList","params":{"instId":3}})");
    EXPECT_EQ(text(request, 3), R"({jsonrpc:"2.0", id:7, method:"instanceRegistry_getList", params:{instId:3}})");
    EXPECT_EQ(text(request, 4), "{\n"
                                "    jsonrpc: \"2.0\",\n"
                                "    id: 7,\n"
                                "    method: \"instanceRegistry_getList\",\n"
                                "    params: {\n"
                                "        instId: 3\n"
                                "    }\n"
                                "}");

    const Words withCaller = getListRequest(0xE020000000000000ull, (5ull << 32) | 12);
    EXPECT_EQ(text(withCaller, 1),
              R"({"jsonrpc":"2.0","id":{"__TaviU64H":5,"__Tavi64L":12},"method":"instanceRegistry_getList",)"
              R"("params":{"instId":3}})");
    EXPECT_EQ(text(withCaller, 3), "{jsonrpc:\"2.0\", id:21474836492 /*0x50000000cu*/, "
                                   "method:\"instanceRegistry_getList\", params:{instId:3}}");

    const Words notification = getListRequest(0xE120000000000000ull, 0);
    EXPECT_EQ(text(notification, 0), R"({"jsonrpc":"2.0","method":"instanceRegistry_getList","params":{"instId":3}})");

    const Words result = {0xE220000000000005ull, 0x100000007ull, 1, 0, 0xCF00000000000000ull};
    EXPECT_EQ(text(result, 0), R"({"jsonrpc":"2.0","id":4294967303,"result":true})");
    EXPECT_EQ(text(result, 1), R"({"jsonrpc":"2.0","id":{"__TaviU64H":1,"__Tavi64L":7},"result":true})");

    EXPECT_EQ(text(errorResponse(0xE127, false), 3),
              "{jsonrpc:\"2.0\", id:5764607523034234892 /*0x500000000000000cu*/, "
              "error:{code:57639 /*E_unknown_function_name*/, message:\"bad\"}}");
    EXPECT_EQ(text(errorResponse(0xE127, true), 0),
              R"({"jsonrpc":"2.0","id":5764607523034234892,"error":{"code":57639,"message":"bad","data":true}})");
    EXPECT_EQ(text(errorResponse(-176, true), 4), "{\n"
                                                  "    jsonrpc: \"2.0\",\n"
                                                  "    id: 5764607523034234892 /*0x500000000000000cu*/,\n"
                                                  "    error: {\n"
                                                  "        code: -176 /*E_u64json_encoding_error*/,\n"
                                                  "        message: \"bad\",\n"
                                                  "        data: true\n"
                                                  "    }\n"
                                                  "}");
    EXPECT_NE(text(errorResponse(0xE15A, false), 3).find("{code:57690 /*(unknown error code 0xe15a)*/, "),
              std::string::npos);
}

// Each malformed input writes its text where the walk stopped and fails.
TEST(JsonTextWriterTest, MalformedWordsReportInline)
{
    struct Case
    {
        Words words;
        int style;
        char const* text;
    };
    const Case cases[] = {
        {{}, 0, "(encoding error: no JSON data)"},
        {{5, 6}, 0, "5(encoding error: not all data consumed)"},
        {{0xC500000000000000ull}, 0, "(encoding error: unknown MSB8 in uint64_t 0xC500000000000000)"},
        {{0xD000000000000001ull}, 0, "(encoding error: unknown MSB4 in uint64_t 0xD000000000000001)"},
        {{0x2000000000000009ull}, 0, "(encoding error: string too long)"},
        {{0xCC00000000000009ull, 0}, 0, "(encoding error: missing data for string)"},
        {{0x8000000000000002ull, 1}, 0, "(encoding error: array/0x8x-encoding too long)"},
        {{0x9000000000000009ull, 1}, 0, "(encoding error: missing data for 0x9x-encoding)"},
        {{0xA000000000000004ull, 1, 1}, 0, "(encoding error: array/0xax-encoding too long)"},
        {{0xA000000000000001ull}, 0, "(encoding error: array/0xax-encoding too long)"},
        {{0xB000000000000005ull, 1, 0}, 0, "(encoding error: object/0xbx-encoding too long)"},
        {{0xC000000000000000ull}, 0, "(encoding error: missing data for U64)"},
        {{0xC100000000000000ull}, 0, "(encoding error: missing data for S64)"},
        {{0xCA00000000000000ull}, 0, "(encoding error: missing data for double)"},
        {{0xCB00000000000009ull, 0}, 0, "(encoding error: missing data for ByteArray)"},
        // An array whose count claims more elements than its length holds.
        {{0xA000000000000003ull, 2, 1, 7}, 0, "[1,(encoding error: no JSON data)"},
        {{0xA000000000000003ull, 1, 1, 7}, 0, "[1](encoding error: not all data consumed)"},
        {{0xA000000000000004ull, 1, 1, 7}, 0, "[1(encoding error: not all data consumed)"},
        {{5}, 7, "(encoding error: invalid JSON format)"},
        {{0xE020000000000004ull, 0, 0}, 0, "{(encoding error: message too long)"},
        {{0xE021000000000004ull, 0, 0, 0x2000000000000000ull}, 0, "{(encoding error: invalid jsonrpc version)"},
        {{0xE320000000000005ull, 0, 0, 0, 0}, 0, R"({"jsonrpc":"2.0","id":0(encoding error: invalid message type))"},
        {{0xE020000000000003ull, 0, 0}, 0, R"({"jsonrpc":"2.0","id":0(encoding error: message too long))"},
        {{0xE220000000000006ull, 0, 0, 0, 0xCF00000000000000ull, 0xCF00000000000000ull},
         0,
         R"({"jsonrpc":"2.0","id":0,"result":true(encoding error: incorrect message size))"},
        {{0xE220000000000004ull, 0, 0, 0}, 0, R"({"jsonrpc":"2.0","id":0,"result":(encoding error: no JSON data))"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        EXPECT_EQ(appendU64JsonWordsAsJsonText(c.style, c.words.data(), c.words.size(), out), -176);
        EXPECT_EQ(out, c.text);
    }
}

TEST(JsonTextWriterTest, DeepNestingIsRefused)
{
    Words deep;
    int const levels = 100000;
    for (int i = 0; i < levels; ++i) {
        deep.push_back(0xA000000000000000ull | (2 * (levels - i)));
        deep.push_back(1);
    }
    deep.back() = 0;
    std::string out;
    EXPECT_EQ(appendU64JsonWordsAsJsonText(0, deep.data(), deep.size(), out), -176);
    EXPECT_EQ(out, std::string(512, '[') + "(encoding error: nesting too deep)");

    Words ok(deep.end() - 2 * 512, deep.end());
    for (size_t i = 0; i < ok.size(); i += 2) {
        ok[i] = 0xA000000000000000ull | (ok.size() - i);
    }
    out.clear();
    EXPECT_EQ(appendU64JsonWordsAsJsonText(0, ok.data(), ok.size(), out), 0);
}

TEST(JsonTextWriterTest, FirstWordWithoutSizeThrows)
{
    const Words w = {0xC900000000000000ull};
    std::ostringstream stream;
    EXPECT_THROW(writeU64JsonAsJsonText(0, w.data(), stream), TaviErrorU64JsonEncodingError);
    EXPECT_EQ(stream.str(), "");
    EXPECT_THROW(u64JsonToJsonString(w.data(), 3), TaviErrorU64JsonEncodingError);
    EXPECT_EQ(u64JsonToJsonString(nullptr, 3), "(null)");
}

TEST(JsonTextWriterTest, Dumps)
{
    const Words w = {0xA000000000000003ull, 1, 0x2A};
    std::ostringstream stream;
    writeMessageDump("P:", stream, w.data(), true);
    stream << 255;
    EXPECT_EQ(stream.str(), "P:TaviMessage: [\n    42 /*0x2au*/\n]\n"
                            "P:U64JSON: size=3, data=0xa000000000000003, 0x1, 0x2a\n255");

    std::ostringstream nullDump;
    writeMessageDump("P:", nullDump, nullptr, true);
    writeU64JsonDump("Q:", nullDump, nullptr);
    EXPECT_EQ(nullDump.str(), "P:TaviMessage: (null)\nQ:U64JSON: (null)\n");

    // A message whose header says more than the walk consumes.
    const Words longer = {0xA000000000000004ull, 1, 0x2A, 0};
    std::ostringstream early;
    writeMessageDump("", early, longer.data(), false);
    EXPECT_EQ(early.str(), "TaviMessage: [\n    42 /*0x2au*/(encoding error: not all data consumed)\n");
    const Words zero = {0};
    std::ostringstream zeroDump;
    writeU64JsonDump("", zeroDump, zero.data());
    EXPECT_EQ(zeroDump.str(), "U64JSON: size=1, data=0x0\n");
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
