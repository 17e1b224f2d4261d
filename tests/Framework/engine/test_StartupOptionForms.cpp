// The value forms of the engine's start-up settings "break", "start" and
// "dump", and of their numbers and seconds.

#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/StartupOptions.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(StartupOptionForms, Breakpoints)
{
    struct Case
    {
        char const* text;
        char const* error;
        char const* instance;
        bool threadCondition;
        std::uint32_t threadId;
        char const* space;
        std::uint64_t address;
    } const cases[] = {
        {"0x8000", "", "", false, 0, "", 0x8000},
        {"top.cpu=0x8000", "", "top.cpu", false, 0, "", 0x8000},
        {"top.cpu=3:Secure@4096", "", "top.cpu", true, 3, "Secure", 4096},
        {"2:0x10", "", "", true, 2, "", 0x10},
        {"Memory@010", "", "", false, 0, "Memory", 8},
        {"=0x10", "empty instance", "", false, 0, "", 0},
        {"top.cpu=@0x10", "empty memory space", "", false, 0, "", 0},
        {"x:0x10", "bad thread id", "", false, 0, "", 0},
        {"4294967296:0x10", "bad thread id", "", false, 0, "", 0},
        {"top.cpu=", "bad address", "", false, 0, "", 0},
        {"0x10zz", "bad address", "", false, 0, "", 0},
        {"-5", "bad address", "", false, 0, "", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        qor::BreakpointRequest request;
        request.address = 0xDEAD;
        EXPECT_EQ(qor::parseBreakSpec(c.text, &request), c.error);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(request.instance, c.instance);
            EXPECT_EQ(request.threadCondition, c.threadCondition);
            EXPECT_EQ(request.threadId, c.threadId);
            EXPECT_EQ(request.memorySpace, c.space);
            EXPECT_EQ(request.address, c.address);
        } else {
            EXPECT_EQ(request.address, 0xDEADu);
        }
    }
}

TEST(StartupOptionForms, StartAddresses)
{
    struct Case
    {
        char const* text;
        char const* error;
        char const* instance;
        std::uint64_t address;
    } const cases[] = {
        {"0x80000000", "", "", 0x80000000},  {"top.cluster.cpu1=0x100", "", "top.cluster.cpu1", 0x100},
        {"=0x100", "empty instance", "", 0}, {"top.cpu=0x", "bad address", "", 0},
        {"", "bad address", "", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        qor::StartPCRequest request;
        EXPECT_EQ(qor::parseStartSpec(c.text, &request), c.error);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(request.instance, c.instance);
            EXPECT_EQ(request.address, c.address);
        }
    }
}

TEST(StartupOptionForms, Dumps)
{
    struct Case
    {
        char const* text;
        char const* error;
        char const* instance;
        char const* file;
        char const* space;
        std::uint64_t address;
        std::uint64_t size;
    } const cases[] = {
        {"ram.bin@0x0,0x100", "", "", "ram.bin", "", 0, 0x100},
        {"top.cpu=out/ram.bin@Memory:0x20,16", "", "top.cpu", "out/ram.bin", "Memory", 0x20, 16},
        {"a@b.bin@0x10,4", "", "", "a@b.bin", "", 0x10, 4},
        {"ram.bin", "expected FILE@ADDRESS,SIZE", "", "", "", 0, 0},
        {"ram.bin@0x10", "expected ADDRESS,SIZE", "", "", "", 0, 0},
        {"ram.bin@0x10,0", "bad size", "", "", "", 0, 0},
        {"ram.bin@0x10,", "bad size", "", "", "", 0, 0},
        {"@0x10,4", "empty file name", "", "", "", 0, 0},
        {"top.cpu=@0x10,4", "empty file name", "", "", "", 0, 0},
        {"=ram.bin@0x10,4", "empty instance", "", "", "", 0, 0},
        {"ram.bin@:0x10,4", "empty memory space", "", "", "", 0, 0},
        {"ram.bin@Memory:,4", "bad address", "", "", "", 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        qor::MemoryDumpRequest request;
        EXPECT_EQ(qor::parseDumpSpec(c.text, &request), c.error);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(request.instance, c.instance);
            EXPECT_EQ(request.file, c.file);
            EXPECT_EQ(request.memorySpace, c.space);
            EXPECT_EQ(request.address, c.address);
            EXPECT_EQ(request.size, c.size);
        }
    }
}

TEST(StartupOptionForms, NumbersAndSeconds)
{
    struct NumberCase
    {
        char const* text;
        bool valid;
        std::uint64_t value;
    } const numbers[] = {
        {"0", true, 0},
        {"1000", true, 1000},
        {"0x10", true, 16},
        {"010", true, 8},
        {"18446744073709551615", true, 18446744073709551615ull},
        {"18446744073709551616", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {" 1", false, 0},
        {"1k", false, 0},
    };
    for (auto const& c : numbers) {
        SCOPED_TRACE(c.text);
        std::uint64_t value = 0;
        EXPECT_EQ(qor::parseNumber(c.text, &value).empty(), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
    struct SecondsCase
    {
        char const* text;
        bool valid;
        double value;
    } const seconds[] = {
        {"1", true, 1.0}, {"0.25", true, 0.25}, {".5", true, 0.5}, {"0", true, 0.0},  {"-1", false, 0},
        {"", false, 0},   {"1s", false, 0},     {"inf", false, 0}, {"nan", false, 0}, {"1e400", false, 0},
    };
    for (auto const& c : seconds) {
        SCOPED_TRACE(c.text);
        double value = -7;
        EXPECT_EQ(qor::parseSeconds(c.text, &value).empty(), c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
