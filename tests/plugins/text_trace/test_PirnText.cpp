// The value texts of the memory-system lines, and the eleven options of the
// memory-system level as the instantiation values set them.
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PellamParts.h"
#include "plugins/text_trace/PirnText.h"

#include "DorvikTestSupport.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_pirn_text {

using dorvik_test::value;

// Runs one append call on a new buffer and returns what it wrote, so each expected text is the
// whole output, separators and leading spaces included. Expected texts are far longer than 4
// characters, so the constructor argument is no limit on the result. The returned string owns its
// characters and does not depend on the local buffer.
std::string render(std::function<void(zg::TextBuffer&)> const& write)
{
    zg::TextBuffer text(4);
    write(text);
    return std::string(text.view());
}

TEST(PirnText, ValueTexts)
{
    // The lambdas in the table capture these arrays by reference, so they have to outlive the loop
    // that calls them. The first and last bytes of each array differ, which makes a wrong byte
    // order visible.
    unsigned char const eight[] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    unsigned char const six[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    unsigned char const sixteen[] = {0x0f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xf0};
    struct Case
    {
        char const* what;
        // A generic lambda fits here because std::function fixes its auto parameter as
        // zg::TextBuffer.
        std::function<void(zg::TextBuffer&)> write;
        char const* expected;
    };
    // Addresses take 12 digits up to 2^48 - 1 and jump straight to 16 above that. With four
    // states, values 0 to 3 have their own suffix and larger ones give "_(Error)"; without, only 1
    // prints anything in these rows. Data bytes run from the last to the first, with an underscore
    // after every four bytes counted from the left, so six bytes give "66554433_2211". A size is
    // an exponent of two: 12 is 2^12 bytes, or 4K, and 52 is 2^(52-50), or 4P, while 9 and 53 fall
    // outside the named range.
    Case const cases[] = {
        {"the highest 12-digit address", [](auto& t) { dorvik::appendAddress(t, 0xffffffffffffULL); }, "ffffffffffff"},
        {"2^48 takes 16 digits", [](auto& t) { dorvik::appendAddress(t, 0x1000000000000ULL); }, "0001000000000000"},
        {"0x before an address", [](auto& t) { dorvik::appendAddress0x(t, 0x80002000); }, "0x000080002000"},
        {"0x before a wide address", [](auto& t) { dorvik::appendAddress0x(t, ~0ULL); }, "0xffffffffffffffff"},
        {"non-secure address", [](auto& t) { dorvik::appendAddressNS(t, 0x80001040, true); }, "000080001040_NS"},
        {"secure address", [](auto& t) { dorvik::appendAddressNS(t, 0x80001040, false); }, "000080001040"},
        {"state 3 with four states", [](auto& t) { dorvik::appendSecurityState(t, 3, true); }, "_RL"},
        {"state 3 without", [](auto& t) { dorvik::appendSecurityState(t, 3, false); }, ""},
        {"state 1 with four states", [](auto& t) { dorvik::appendSecurityState(t, 1, true); }, "_NS"},
        {"state 1 without", [](auto& t) { dorvik::appendSecurityState(t, 1, false); }, "_NS"},
        {"state 0 with four states", [](auto& t) { dorvik::appendSecurityState(t, 0, true); }, "_S"},
        {"state 0 without", [](auto& t) { dorvik::appendSecurityState(t, 0, false); }, ""},
        {"state 2 with four states", [](auto& t) { dorvik::appendSecurityState(t, 2, true); }, "_RT"},
        {"state 4 with four states", [](auto& t) { dorvik::appendSecurityState(t, 4, true); }, "_(Error)"},
        {"a huge state with four states", [](auto& t) { dorvik::appendSecurityState(t, ~0ULL, true); }, "_(Error)"},
        {"eight data bytes, last first", [&](auto& t) { dorvik::appendDataBytes(t, eight, 8); }, "00000000_00000001"},
        {"six data bytes", [&](auto& t) { dorvik::appendDataBytes(t, six, 6); }, "66554433_2211"},
        {"profiling groups of eight", [&](auto& t) { dorvik::appendDataBytes(t, sixteen, 16, 8); },
         "f00e0d0c0b0a0908_070605040302010f"},
        {"no data bytes", [&](auto& t) { dorvik::appendDataBytes(t, eight, 0); }, ""},
        {"size 9", [](auto& t) { dorvik::appendSizeText(t, 9); }, "??"},
        {"size 10", [](auto& t) { dorvik::appendSizeText(t, 10); }, "1K"},
        {"size 12", [](auto& t) { dorvik::appendSizeText(t, 12); }, "4K"},
        {"size 21", [](auto& t) { dorvik::appendSizeText(t, 21); }, "2M"},
        {"size 30", [](auto& t) { dorvik::appendSizeText(t, 30); }, "1G"},
        {"size 52", [](auto& t) { dorvik::appendSizeText(t, 52); }, "4P"},
        {"size 53", [](auto& t) { dorvik::appendSizeText(t, 53); }, "??"},
        {"size of a huge count", [](auto& t) { dorvik::appendSizeText(t, ~0ULL); }, "??"},
        {"page size 12", [](auto& t) { dorvik::appendPageSize(t, 12); }, " PGS=4KB"},
        {"page size 14", [](auto& t) { dorvik::appendPageSize(t, 14); }, " PGS=16KB"},
        {"page size 16", [](auto& t) { dorvik::appendPageSize(t, 16); }, " PGS=64KB"},
        {"page size 21", [](auto& t) { dorvik::appendPageSize(t, 21); }, ""},
        {"0x and one byte", [](auto& t) { t.appendHex0x8(0x7); }, "0x07"},
        {"0x and 32 bits", [](auto& t) { t.appendHex0x32(0xab); }, "0x000000ab"},
        {"0x and 64 bits", [](auto& t) { t.appendHex0x64(0xab); }, "0x00000000000000ab"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(render(c.write), c.expected);
    }
}

// The attribute tables as a source declares them: "Normal" need not be the
// value 0, and a value without an element prints "(UNK)".
class PirnMemoryAttributes : public testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so a test may replace a table without
    // affecting the others. The gaps are deliberate inputs: type 5, cache 7 and shareability 1
    // have no element and exercise the "(UNK)" path.
    PirnMemoryAttributes()
    {
        memType_.names = {{0, "Device-nGnRnE"}, {3, "Normal"}};
        cacheType_.names = {{0, "NC"}, {1, "WT"}, {2, "WB"}};
        shareability_.names = {{0, "NSH"}, {2, "OSH"}, {3, "ISH"}};
    }

    std::string attributes(dorvik::MemoryAttributeNames const& names, dorvik::MemoryAttributes const& bytes)
    {
        return render([&](zg::TextBuffer& text) { names.append(text, bytes); });
    }

    // MemoryAttributeNames receives pointers to these tables, so they are fixture members that
    // live as long as the test body.
    dorvik::EnumNames memType_, cacheType_, shareability_;
};

TEST_F(PirnMemoryAttributes, NamesTheTypeAndOnlyNormalMemoryGetsItsCaches)
{
    // The cache table is passed twice because the inner and outer caches draw on the same names
    // here.
    dorvik::MemoryAttributeNames const names(&memType_, &cacheType_, &cacheType_, &shareability_);
    // The value of normal memory is found by the element's name, not assumed: "Normal" sits at 3
    // in this table.
    EXPECT_EQ(names.normal(), 3U);
    struct Case
    {
        char const* what;
        dorvik::MemoryAttributes bytes;
        char const* expected;
    };
    // The bytes are, in order: type, outer cache, outer read and write allocation, inner cache,
    // inner read and write allocation, shareability. In {3, 1, 0, 0, 2, 0, 0, 2} the outer cache
    // is 1, WT, the inner cache is 2, WB, and the shareability is 2, OSH. The text puts the inner
    // cache first although its bytes come later. A set read allocation prints nothing and a clear
    // one prints "NonReadAllocate", whereas write allocation is spelt out both ways. NC drops both
    // words, but an unnamed cache value keeps them.
    Case const cases[] = {
        {"device memory", {0, 2, 1, 1, 2, 1, 1, 3}, "Device-nGnRnE"},
        {"normal, allocating both ways",
         {3, 2, 1, 1, 2, 1, 1, 3},
         "Normal ISH Inner=WBWriteAllocate Outer=WBWriteAllocate"},
        {"normal, allocating on no side",
         {3, 1, 0, 0, 2, 0, 0, 2},
         "Normal OSH Inner=WBNonReadAllocateNonWriteAllocate Outer=WTNonReadAllocateNonWriteAllocate"},
        {"non-cacheable takes no allocation words", {3, 0, 1, 0, 0, 0, 1, 0}, "Normal NSH Inner=NC Outer=NC"},
        {"unnamed values",
         {3, 9, 1, 0, 7, 0, 1, 1},
         "Normal (UNK) Inner=(UNK)NonReadAllocateWriteAllocate "
         "Outer=(UNK)NonWriteAllocate"},
        {"an unnamed memory type", {5, 2, 1, 1, 2, 1, 1, 3}, "(UNK)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(attributes(names, c.bytes), c.expected);
    }
}

TEST_F(PirnMemoryAttributes, WithoutANormalElementNoTypeGetsItsCaches)
{
    // The search for "Normal" is case-sensitive, so "normal" is not found and normal() falls back
    // to 255. Value 3 still prints its name, but no shareability or caches follow it.
    memType_.names = {{0, "Device"}, {3, "normal"}};
    dorvik::MemoryAttributeNames const names(&memType_, &cacheType_, &cacheType_, &shareability_);
    EXPECT_EQ(names.normal(), 255U);
    EXPECT_EQ(attributes(names, {3, 2, 1, 1, 2, 1, 1, 3}), "normal");
    // 255 itself is then the one value decoded as normal memory.
    EXPECT_EQ(attributes(names, {255, 2, 1, 1, 2, 1, 1, 3}), "(UNK) ISH Inner=WBWriteAllocate Outer=WBWriteAllocate");
    // With no tables attached, type 0 has no name either and ends as a bare "(UNK)".
    dorvik::MemoryAttributeNames const none;
    EXPECT_EQ(attributes(none, {0, 0, 0, 0, 0, 0, 0, 0}), "(UNK)");
}

// Each test file declares this deleter in a namespace of its own, so the equal names do not clash
// when the files are linked together.
struct DeletePirn
{
    void operator()(DorvikPirn* instance) const { instance->Release(); }
};

TEST(PirnOptions, InstantiationSetsTheElevenOptions)
{
    using Options = DorvikPirn::Options;
    struct Case
    {
        char const* what;
        std::vector<vexal::VOKAParameterValue_t> values;
        // A pointer to member lets each row pick the one option it checks, so a single loop serves
        // options of different names.
        bool Options::*option;
        bool expected;
    };
    // Any value other than 0 switches an option on, 2 and -1 included. Values are applied in
    // order: 110 first gets 0 and then -1, so trace_gpt ends up on. The rows with 100 and 112 use
    // the neighbours of the range 101 to 111 and expect the defaults to stay, once for an option
    // that starts on and once for one that starts off.
    Case const cases[] = {
        {"trace_mmu is on by default", {}, &Options::traceMmu, true},
        {"trace_memory is off by default", {}, &Options::traceMemory, false},
        {"trace_loads_store_memtype is off by default", {}, &Options::traceLoadsStoreMemtype, false},
        {"trace_hdbss is on by default", {}, &Options::traceHdbss, true},
        {"105 with the value 2 switches trace_memory on", {value(105, 2)}, &Options::traceMemory, true},
        {"101 with 0 switches trace_mmu off", {value(101, 0)}, &Options::traceMmu, false},
        {"the last value wins", {value(110, 0), value(110, -1)}, &Options::traceGpt, true},
        {"111 switches trace_hdbss", {value(111, 0)}, &Options::traceHdbss, false},
        {"100 is not an option of this level", {value(100, 0), value(112, 0)}, &Options::traceMmu, true},
        {"112 is not either", {value(100, 1), value(112, 1)}, &Options::traceMemory, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DorvikPirn, DeletePirn> const instance(
            new DorvikPirn("TRACE.test", static_cast<uint32_t>(c.values.size()), c.values.data()));
        EXPECT_EQ(instance->options().*c.option, c.expected);
        // Holds for each row, including those that pass 100 as 0 and as 1, so none of these values
        // turns the simulation event lines off.
        EXPECT_TRUE(instance->simulationEventLines());
    }
}

TEST(PirnOptions, ElevenOptionsOnlyFromTheirIds)
{
    // Covers ids 90 to 129 in rising order, with 0 for 101 to 111 and 1 for the rest. Because the
    // last value wins, an id from 112 up that reached an option would switch it on again after its
    // 0. Options that are on by default, such as trace_mmu, also show that their 0 arrived.
    std::vector<vexal::VOKAParameterValue_t> values;
    for (uint32_t id = 90; id < 130; ++id)
        values.push_back(value(id, id >= 101 && id <= 111 ? 0 : 1));
    std::unique_ptr<DorvikPirn, DeletePirn> const instance(
        new DorvikPirn("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
    DorvikPirn::Options const& o = instance->options();
    // The members are listed by hand, so a new option is checked here only once it is added to
    // this list and its id to the zero range above.
    for (bool const on : {o.traceMmu, o.traceCache, o.traceDap, o.traceLoadsStoreMemtype, o.traceMemory, o.traceSpe,
                          o.traceAtomic, o.traceBte, o.traceEte, o.traceGpt, o.traceHdbss})
        EXPECT_FALSE(on);
}

}  // namespace test_pirn_text
