// Instantiation parameter values of plug-ins from their text.
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/server/TaviInstantiationParameter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
namespace tavi_instantiation_parameter_test {

struct IntegerCase
{
    char const* text;
    bool isUnsigned;
    int code;
    std::vector<uint64_t> words;
};

TEST(TaviInstantiationParameter, ParsesIntegersOfAnyWidth)
{
    const IntegerCase cases[] = {
        {"-1", false, 0, {0xFFFFFFFFFFFFFFFFull}},
        {"-2147483648", false, 0, {0xFFFFFFFF80000000ull}},
        {"-9223372036854775808", false, 0, {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull}},
        {"-0", false, 0, {0}},
        {"+7", true, 0, {7}},
        {"-1", true, E_invalid_numeric_value, {}},
        {"0x1_0", true, E_invalid_numeric_value, {}},
        {" 0x10 ", true, 0, {16}},
        {"010", true, 0, {8}},
        {"08", true, E_invalid_numeric_value, {}},
        {"0b101", true, 0, {5}},
        {"4k", true, 0, {4096}},
        {"1K", true, 0, {1024}},
        {"3p", true, 0, {3ull << 50}},
        {"1t", true, 0, {1ull << 40}},
        {"0x4k", true, E_invalid_numeric_value, {}},
        {"k", true, E_invalid_numeric_value, {}},
        {"18446744073709551616", true, 0, {0, 1}},
        {"0xFFFFFFFFFFFFFFFFF", true, 0, {0xFFFFFFFFFFFFFFFFull, 0xF}},
        {"4294967296", true, 0, {0x100000000ull}},
        {"", true, 0, {0}},
        {"  ", true, 0, {0}},
        {"0x", true, 0, {0}},
        {"12 3", true, E_invalid_numeric_value, {}},
    };
    for (IntegerCase const& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint64_t> words{42};
        EXPECT_EQ(c.code, parseIntegerWords(c.text, c.isUnsigned, words));
        if (c.code == 0) {
            EXPECT_EQ(c.words, words);
        }
    }
}

TaviResourceInfo parameter(char const* type)
{
    TaviResourceInfo info;
    info.name = "size";
    info.type = type;
    return info;
}

TEST(TaviInstantiationParameter, ConvertsByTheParametersType)
{
    TaviInstantiationParameterValue result;
    EXPECT_EQ(0, convertInstantiationParameter(result, "-1", parameter("numericSigned")));
    EXPECT_EQ("size", result.name);
    EXPECT_EQ((std::vector<uint64_t>{0xFFFFFFFFFFFFFFFFull}), result.value.getAsU64Array());

    EXPECT_EQ(0, convertInstantiationParameter(result, "2.5", parameter("numericFp")));
    EXPECT_EQ((std::vector<uint64_t>{0x4004000000000000ull}), result.value.getAsU64Array());
    EXPECT_EQ(E_invalid_numeric_value, convertInstantiationParameter(result, "2.5x", parameter("numericFp")));
    EXPECT_EQ((std::vector<uint64_t>{0x4004000000000000ull}), result.value.getAsU64Array());

    EXPECT_EQ(0, convertInstantiationParameter(result, " 12 ", parameter("string")));
    EXPECT_EQ(TaviValue::String, result.value.getType());
    EXPECT_EQ(" 12 ", result.value.toString());

    EXPECT_EQ(E_invalid_numeric_value, convertInstantiationParameter(result, "-3", parameter("")));
    EXPECT_EQ(" 12 ", result.value.toString());
    TaviResourceInfo other = parameter("numeric");
    other.name = "count";
    EXPECT_EQ(E_invalid_numeric_value, convertInstantiationParameter(result, "x", other));
    EXPECT_EQ("count", result.name);
}

TEST(TaviInstantiationParameter, AnEnumerationSymbolWinsOverTheType)
{
    TaviResourceInfo info = parameter("numericSigned");
    info.enums.push_back({TaviValue::makeU64(3), "-1", "three, named -1"});
    info.enums.push_back({TaviValue::makeString("fast mode"), "fast", ""});
    TaviInstantiationParameterValue result;
    EXPECT_EQ(0, convertInstantiationParameter(result, "-1", info));
    EXPECT_EQ((std::vector<uint64_t>{3}), result.value.getAsU64Array());
    EXPECT_EQ(0, convertInstantiationParameter(result, "fast", info));
    EXPECT_EQ(TaviValue::String, result.value.getType());
    EXPECT_EQ("fast mode", result.value.toString());
    EXPECT_EQ(0, convertInstantiationParameter(result, "-2", info));
    EXPECT_EQ((std::vector<uint64_t>{0xFFFFFFFFFFFFFFFEull}), result.value.getAsU64Array());
}

}  // namespace tavi_instantiation_parameter_test
}  // namespace q0lyn
}  // namespace tavi
