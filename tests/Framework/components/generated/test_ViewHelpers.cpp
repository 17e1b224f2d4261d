#include "Framework/components/generated/ValueFormatters.h"
#include "Framework/components/generated/ViewCallables.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace test_view_helpers {

using namespace Meridan_NMS;

TEST(ValueFormattersTest, Hex64IsLowerCaseWithoutLeadingZeros)
{
    struct Case
    {
        std::uint64_t value;
        char const* text;
    };
    Case const cases[] = {
        {255, "0xff"}, {0, "0x0"}, {0x10, "0x10"}, {0xABCDEF, "0xabcdef"}, {~0ull, "0xffffffffffffffff"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "previous text";
        EXPECT_EQ(&formatHex64(nullptr, out, &c.value), &out);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ValueFormattersTest, Decimal32IsSigned)
{
    struct Case
    {
        std::int32_t value;
        char const* text;
    };
    Case const cases[] = {
        {-5, "-5"},
        {0, "0"},
        {42, "42"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "previous text";
        EXPECT_EQ(&formatDecimal32(nullptr, out, &c.value), &out);
        EXPECT_EQ(out, c.text);
    }
}

// ---- Callable records ----

struct Seen
{
    std::uint32_t id = 0;
    void const* pointer = nullptr;
    bool flag = false;
    int calls = 0;
};
Seen seen;

zg::AccessFuncResult intGet(std::uint32_t id, std::int64_t* value)
{
    seen = {id, value, false, seen.calls + 1};
    *value = -9;
    return 5;
}

zg::AccessFuncResult stringRead(std::uint32_t id, std::string& text, bool doSideEffects)
{
    seen = {id, &text, doSideEffects, seen.calls + 1};
    text = "read";
    return 0;
}

zg::AccessFuncResult byteWrite(void* handle, std::uint8_t* bytes, bool doSideEffects)
{
    seen = {static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)), bytes, doSideEffects, seen.calls + 1};
    return 7;
}

TEST(ViewCallablesTest, AMadeCallableCallsThePlainFunctionWithTheSlotsArguments)
{
    seen = Seen();
    zg::VOKAFunction<zg::ParameterIntGetFunction> get;
    EXPECT_EQ(&makeFunctionCallable2(get, &intGet), &get);
    std::int64_t value = 0;
    EXPECT_EQ(get.function(get.object, 0x10000000u, &value), 5u);
    EXPECT_EQ(seen.id, 0x10000000u);
    EXPECT_EQ(seen.pointer, &value);
    EXPECT_EQ(value, -9);

    zg::VOKAFunction<zg::RegisterStringReadFunction> read;
    makeFunctionCallable3(read, &stringRead);
    std::string text;
    for (bool flag : {true, false}) {
        EXPECT_EQ(read.function(read.object, 3, text, flag), 0u);
        EXPECT_EQ(seen.id, 3u);
        EXPECT_EQ(seen.pointer, &text);
        EXPECT_EQ(seen.flag, flag);
    }
    EXPECT_EQ(text, "read");

    zg::VOKAFunction<zg::RegisterByteFunction> write;
    makeFunctionCallable3R(write, &byteWrite);
    std::uint8_t bytes[4] = {};
    EXPECT_EQ(write.function(write.object, reinterpret_cast<void*>(std::uintptr_t{0x44}), bytes, true), 7u);
    EXPECT_EQ(seen.id, 0x44u);
    EXPECT_EQ(seen.pointer, bytes);
    EXPECT_TRUE(seen.flag);
    EXPECT_EQ(seen.calls, 4);
}

TEST(ViewCallablesTest, ANullFunctionMakesTheEmptyRecord)
{
    int object = 0;
    zg::VOKAFunction<zg::ParameterIntGetFunction> get{&object, nullptr};
    makeFunctionCallable2(get, nullptr);
    zg::VOKAFunction<zg::RegisterWideFunction> wide{&object, nullptr};
    makeFunctionCallable3(wide, nullptr);
    zg::VOKAFunction<zg::RegisterByteFunction> bytes{&object, nullptr};
    makeFunctionCallable3R(bytes, nullptr);
    EXPECT_EQ(get.object, nullptr);
    EXPECT_FALSE(get);
    EXPECT_EQ(wide.object, nullptr);
    EXPECT_FALSE(wide);
    EXPECT_EQ(bytes.object, nullptr);
    EXPECT_FALSE(bytes);
}

// A member of a second base sits at an offset inside the object; the
// delegate must hand the member that part, not the object's start.
struct Padding
{
    virtual ~Padding() = default;
    std::uint64_t padding[3] = {};
};
struct Registers
{
    virtual ~Registers() = default;
    zg::AccessFuncResult read(std::uint32_t id, std::uint64_t* words, bool)
    {
        words[0] = value + id;
        return 0;
    }
    std::uint64_t value = 100;
};
struct Device : Padding, Registers
{};

TEST(ViewCallablesTest, AMemberDelegateCallsTheMemberOnTheRightPartOfTheObject)
{
    Device device;
    device.value = 500;
    zg::VOKAFunction<zg::RegisterWideFunction> record;
    EXPECT_EQ(&zg::makeMemberDelegate<&Registers::read>(record, &device), &record);
    EXPECT_EQ(record.object, static_cast<void*>(static_cast<Registers*>(&device)));
    std::uint64_t words[1] = {};
    EXPECT_EQ(record.function(record.object, 2, words, false), 0u);
    EXPECT_EQ(words[0], 502u);
}

}  // namespace test_view_helpers
