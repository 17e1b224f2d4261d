// The lines of the memory-system components that are not cores (TLBs, walk
// caches, caches, bus loggers, atomic filters) and of a core's accesses just
// outside itself, each to the byte, with the attach rules of each class.
// Components are component traces of our own whose sources are table rows,
// as the stand-in's models declare theirs; an object writes its step to a
// file under the label of the core it was found below ("cpu0 ").
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PirnComponentParts.h"
#include "plugins/text_trace/PirnComponents.h"
#include "plugins/text_trace/TraceStream.h"
#include "stand-ins/zentra/TraceTables.h"

#include "DorvikTestSupport.h"
#include "PellamCore.h"
#include "PellamReader.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test_pirn_components {

using namespace dorvik_test;
using namespace pellam_test;
using dorvik::TraceStream;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The element value is what the cache type test puts into the CACHE_INFO state dump: there 1 makes
// instructionCache() true, while 0 and 2 leave it false.
constexpr TraceEnumElement kCacheInfoTypes[] = {{0, "DataCache"}, {1, "InstructionCache"}, {2, "UnifiedCache"}};
// The bus operations a logger's ACE field names (value 9 is left out).
constexpr TraceEnumElement kAce[] = {{0, "Default"}, {1, "ReadNoSnoop"}, {2, "CleanShared"}, {3, "WriteNoSnoop"}};

/// The fields of the stand-in's source `name`, with ASID and VMID 32 bits
/// wide, so that an ASID of -2 can be reported.
std::vector<TraceFieldRow> widened(char const* name)
{
    // Stays empty when no source has that name, so a row built from the result would then declare
    // a source without fields. The search stops at the first source that matches.
    std::vector<TraceFieldRow> fields;
    for (std::size_t index = 0; index < zentra_standin::traceSourceCount(); ++index) {
        TraceSourceRow const& row = zentra_standin::traceSources()[index];
        if (std::strcmp(row.name, name) != 0)
            continue;
        // The rows are copied so that the widening below changes this vector and leaves the shared
        // table as it is. Each matching row is then replaced whole by what u32() builds, so only
        // its name is carried over.
        fields.assign(row.fields, row.fields + row.fieldCount);
        for (TraceFieldRow& field : fields) {
            if (std::strcmp(field.name, "ASID") == 0 || std::strcmp(field.name, "VMID") == 0)
                field = u32(field.name);
        }
        break;
    }
    return fields;
}

// These four vectors have to stay above the row tables that use them. Objects at namespace scope
// in one file are initialised in the order of their definition, and the tables take data() and
// size() from the vectors at that moment. They are const because a later change of size could move
// the fields the rows point to.
std::vector<TraceFieldRow> const kTlbFill = widened("MMU_TLB_FILL");
std::vector<TraceFieldRow> const kTlbEvict = widened("MMU_TLB_EVICT");
std::vector<TraceFieldRow> const kWalkCacheFill = widened("WALK_CACHE_FILL");
std::vector<TraceFieldRow> const kWalkCacheEvict = widened("WALK_CACHE_EVICT");
constexpr TraceFieldRow kCacheInfo[] = {named("CACHE_TYPE", 1, kCacheInfoTypes)};
// Shared by the fill, eviction, clean and invalidate sources. SET is 32 bits wide so that a test
// can fire 0x1ff and see that the line keeps ff.
constexpr TraceFieldRow kCacheLine[] = {u64("PADDR"), flag("NS"), u32("SET"), u32("WAY")};
// ENTRY_INDEX has its full 32 bits because the entry tests fire 0xffffffff and 0xfffeffff, which
// print alike but are two entries.
constexpr TraceFieldRow kAlloc[] = {u64("NS_ADDR"), u32("ENTRY_INDEX"), u16("MEMORY_ATTRIBUTES"), u8("PAS")};
constexpr TraceFieldRow kInvalid[] = {u32("ENTRY_INDEX")};
constexpr TraceFieldRow kDirty[] = {u32("ENTRY_INDEX"), u8("STATUS")};
// STORE_VALUE as a byte array, `data` as a number: both forms are read.
constexpr TraceFieldRow kSlaveAtomic[] = {u32("MASTER"),        u64("PADDR"),        flag("NS"),
                                          u32("OPERATION"),     u8("ACCESS_RESULT"), u64("OPERAND_VALUE"),
                                          u64("COMPARE_VALUE"), u64("LOAD_VALUE"),   bytes("STORE_VALUE", 16)};
// The same kind of event as ATOMIC_SLAVE_ACCESS under other field names. The value printed is
// `data`, a 64-bit number, so the line shows a size of 8: data 5 prints as MU8 with
// 00000000_00000005.
constexpr TraceFieldRow kFarAtomic[] = {
    u32("master_id"),     u64("trans_begin_address"), flag("ns"), u8("atomic_operation"),
    u64("incoming_data"), u64("prior_data"),          u64("data")};
// ACE as a plain number with elements, as the bus logger declares it.
constexpr TraceFieldRow kBusAccess[] = {
    u64("PADDR"),     u8("ACCESS_SIZE"), u16("NUMBER_OF_BEATS"),
    u32("MASTER_ID"), u32("ATTR"),       {"ACE", kUnsigned, 1, 1, kAce, sizeof kAce / sizeof kAce[0]},
    u8("RESPONSE"),   u32("USER_FLAGS"), bytes("DATA")};
// One layout serves reads and writes. The direction is not a field; it comes from the source that
// fired and from the `write` flag the part was made with.
constexpr TraceFieldRow kMemoryAccess[] = {u8("CORE"), u8("SIZE"),  u64("ADDR"), flag("NSDESC"), bytes("DATA"),
                                           u8("LOCK"), u8("TRANS"), u8("PRIV"),  u8("RESPONSE")};

// Takes the field count from the array type, so a table can grow without a count to keep in step.
// The row keeps a pointer to the array, which therefore has to outlive it; the tables passed here
// have static storage.
template <std::size_t N>
constexpr TraceSourceRow row(char const* name, TraceFieldRow const (&fields)[N])
{
    return {name, 0, fields, N};
}

// The overload for field lists built at run time. The row points into the vector's storage, so a
// temporary vector must not be passed.
TraceSourceRow row(char const* name, std::vector<TraceFieldRow> const& fields)
{
    return {name, 0, fields.data(), fields.size()};
}

// Const but not constexpr, since the vectors behind these rows are filled only at run time.
TraceSourceRow const kTlbRows[] = {row("MMU_TLB_FILL", kTlbFill), row("MMU_TLB_EVICT", kTlbEvict)};
TraceSourceRow const kWalkCacheRows[] = {row("WALK_CACHE_FILL", kWalkCacheFill),
                                         row("WALK_CACHE_EVICT", kWalkCacheEvict)};
// CACHE_INFO is here for its state dump, from which the cache type is read; no test fires it. The
// other four are the line sources, which gives a plain cache its 4 subscriptions.
TraceSourceRow const kCacheRows[] = {row("CACHE_INFO", kCacheInfo), row("CACHE_LINE_FILL", kCacheLine),
                                     row("CACHE_LINE_EVICTION", kCacheLine), row("CACHE_LINE_CLEAN", kCacheLine),
                                     row("CACHE_LINE_INVALIDATE", kCacheLine)};
// The first four rows are the entry sources and the last two the atomic ones. The subscription
// counts expected further down rest on this split: 6 for all, 4 without atomics and 2 for atomics
// alone.
TraceSourceRow const kPVCacheRows[] = {row("ALLOC_LINEFILL", kAlloc),
                                       row("ALLOC_WRITE", kAlloc),
                                       row("ENTRY_BECOMES_INVALID", kInvalid),
                                       row("ENTRY_SET_DIRTY", kDirty),
                                       row("ATOMIC_SLAVE_ACCESS", kSlaveAtomic),
                                       row("entry_after_far_atomic", kFarAtomic)};
// The two start sources carry no fields, since only the moment they fire matters. A logger that is
// the debug access port subscribes to all four rows, another one to the first two.
TraceSourceRow const kLoggerRows[] = {row("READ_ACCESS", kBusAccess),
                                      row("WRITE_ACCESS", kBusAccess),
                                      {"READ_ACCESS_START", 0, nullptr, 0},
                                      {"WRITE_ACCESS_START", 0, nullptr, 0}};
// Uses the same source name and fields as the PVCache table, so both classes are tested on the
// same form of record.
TraceSourceRow const kFilterRows[] = {row("ATOMIC_SLAVE_ACCESS", kSlaveAtomic)};
TraceSourceRow const kMemoryAccessRows[] = {row("MEMORY_READ_ACCESS", kMemoryAccess),
                                            row("MEMORY_WRITE_ACCESS", kMemoryAccess)};

/// The objects of the tests write to one file; each step is written at time
/// 1234 in "clk".
struct Output
{
    /// Writes and resets `object`'s step and returns the file so far.
    std::string step(Dorvik::PerComponent& object)
    {
        // The step has to be written before the parts are reset, as the reset discards what the
        // events left there. The flush comes before the read because readFile() opens the file by
        // its path and would miss text still buffered in the stream. The result is the whole file,
        // not just this step, so a second call also returns the earlier lines.
        object.writeStep(1234, "clk");
        object.resetParts();
        stream->flush();
        return readFile(path);
    }

    // Has to be the first member: the path, the plug-in and the stream below are all built from
    // it. Members are destroyed in reverse order, so the stream and the plug-in are gone before
    // the directory object is.
    zg_test::TempDir dir;
    std::string path = dir.path() + "/components.log";
    // The plug-in gets a file of its own, so that `path` holds nothing but the lines of the
    // objects under test.
    Instance plugin = instantiate({text(0, dir.path() + "/plugin.log")});
    std::shared_ptr<TraceStream> stream = TraceStream::openFile(path);
};

/// An object of class `Object` for `component`, below core "cpu0", enabled.
template <class Object>
std::unique_ptr<Object> made(Output& output, TestComponent& component, std::string const& name,
                             std::string const& core = "cpu0")
{
    // The caller attaches the sources it needs and then calls enable() before it fires an event.
    // The tests declare the output and the component ahead of the object, so the object is
    // destroyed first, while both still exist.
    auto object = std::make_unique<Object>(*output.plugin, &component, core, name, output.stream);
    return object;
}

// TLB and walk-cache lines.

struct TlbCase
{
    char const* what;
    // Picks the source to fire. Both sources are attached in every case, so a line from the wrong
    // one would show up as a difference.
    bool evict;
    // Handed to setFourState(). With it the address suffix follows PAS, as in PAS 3 giving _RL.
    bool fourState;
    std::vector<Field> fields;
    // The complete file, line end included, because each case starts with a fresh Output.
    char const* expected;
};

std::vector<Field> withFill(std::vector<Field> fields)
{
    // A valid fill that prints the line of the first case when nothing is overridden. The cases
    // show how the values read: cache type 2 is WriteBack and 1 WriteThrough. With RA and WA both
    // 1 the policy ends in WriteAllocate, with RA 0 it becomes NonReadAllocateWriteAllocate, and
    // with WA 0 NonWriteAllocate.
    std::vector<Field> all = {{"PAGESIZE", 12},
                              {"VBASE", 0x400000},
                              {"PBASE", 0x80400000},
                              {"ASID", 0x1f},
                              {"NS", 1},
                              {"REGIME_EL", 1},
                              {"nG", 1},
                              {"NSDesc", 1},
                              {"SECURITY_STATE", 1},
                              {"PAS", 1},
                              {"OUTERCACHE_TYPE", 2},
                              {"OUTERCACHE_RA", 1},
                              {"OUTERCACHE_WA", 1},
                              {"INNERCACHE_TYPE", 2},
                              {"INNERCACHE_RA", 1},
                              {"INNERCACHE_WA", 1},
                              {"SH", 3}};
    // The overrides must go behind the defaults, because the last field of a name wins. With
    // {"PAS", 3} the list holds PAS twice, first 1 and then 3, and the line shows _RL. Put in
    // front, the override would be lost without any error.
    all.insert(all.end(), fields.begin(), fields.end());
    return all;
}

TEST(PirnComponents, TlbLines)
{
    // Later fields of the same name win (fireSource takes the last).
    TlbCase const cases[] = {
        {"the fill of the example", false, false, withFill({}),
         "1234 clk cpu0 TLB FILL tlb 4K 0x00400000_NS EL1_ns vmid=0, nG asid=1f:0x0080400000_NS Normal "
         "InnerShareable Inner=WriteBackWriteAllocate Outer=WriteBackWriteAllocate xn=0 pxn=0 ContiguousHint=0 "
         "xs=0 Assured=0 AMEC=0\n"},
        {"device memory, flags set, no allocation", false, false,
         withFill({{"MEMTYPE", 1}, {"XN", 1}, {"PXN", 1}, {"X16HINT", 1}, {"XS", 1}, {"ASSURED", 1}, {"AMEC", 1}}),
         "1234 clk cpu0 TLB FILL tlb 4K 0x00400000_NS EL1_ns vmid=0, nG asid=1f:0x0080400000_NS Device-nGnRnE "
         "xn=1 pxn=1 ContiguousHint=1 xs=1 Assured=1 AMEC=1\n"},
        {"inner without read allocation, outer without write allocation", false, false,
         withFill({{"INNERCACHE_RA", 0}, {"OUTERCACHE_WA", 0}, {"OUTERCACHE_TYPE", 1}}),
         "1234 clk cpu0 TLB FILL tlb 4K 0x00400000_NS EL1_ns vmid=0, nG asid=1f:0x0080400000_NS Normal "
         "InnerShareable Inner=WriteBackNonReadAllocateWriteAllocate Outer=WriteThroughNonWriteAllocate xn=0 pxn=0 "
         "ContiguousHint=0 xs=0 Assured=0 AMEC=0\n"},
        {"four states: the address space names the state", false, true,
         withFill({{"PAS", 3}, {"SECURITY_STATE", 3}, {"REGIME_EL", 2}}),
         "1234 clk cpu0 TLB FILL tlb 4K 0x00400000_RL EL2_rl, nG asid=1f:0x0080400000_RL Normal InnerShareable "
         "Inner=WriteBackWriteAllocate Outer=WriteBackWriteAllocate xn=0 pxn=0 ContiguousHint=0 xs=0 Assured=0 "
         "AMEC=0\n"},
        {"an ASID of -2 prints none",
         true,
         false,
         {{"PAGESIZE", 12}, {"VBASE", 0x400000}, {"ASID", 0xfffffffe}, {"nG", 1}, {"REGIME_EL", 1}},
         "1234 clk cpu0 TLB EVICT tlb 4K 0x00400000 EL1_s vmid=0\n"},
        {"an ASID of 0 prints",
         true,
         false,
         {{"PAGESIZE", 12}, {"VBASE", 0x400000}, {"nG", 1}, {"REGIME_EL", 3}},
         "1234 clk cpu0 TLB EVICT tlb 4K 0x00400000 EL3_s, nG asid=0\n"},
        {"regime 5 is an error",
         true,
         false,
         {{"PAGESIZE", 12}, {"VBASE", 0x400000}, {"REGIME_EL", 5}, {"SECURITY_STATE", 1}, {"NS", 1}},
         "1234 clk cpu0 TLB EVICT tlb 4K 0x00400000_NS EL5_ns error\n"},
        {"state 4",
         true,
         false,
         {{"PAGESIZE", 12}, {"VBASE", 0x400000}, {"REGIME_EL", 1}, {"SECURITY_STATE", 4}, {"VMID", 0xab}},
         "1234 clk cpu0 TLB EVICT tlb 4K 0x00400000 EL1_(Error) vmid=ab\n"},
        {"page size 53",
         true,
         false,
         {{"PAGESIZE", 53}, {"VBASE", 0x400000}},
         "1234 clk cpu0 TLB EVICT tlb ?? 0x00400000\n"},
        {"regime 0, non-secure, hypervisor",
         true,
         false,
         {{"PAGESIZE", 21}, {"VBASE", 0x400000}, {"NS", 1}, {"Hyp", 1}},
         "1234 clk cpu0 TLB EVICT tlb 2M 0x00400000_NS hyp\n"},
        {"regime 0, non-secure guest",
         true,
         false,
         {{"PAGESIZE", 30}, {"VBASE", 0x40000000}, {"NS", 1}, {"VMID", 7}},
         "1234 clk cpu0 TLB EVICT tlb 1G 0x40000000_NS vmid=7\n"},
        {"an eviction above 4 GB shows the low 32 bits",
         true,
         false,
         {{"PAGESIZE", 12}, {"VBASE", 0x123400400000}},
         "1234 clk cpu0 TLB EVICT tlb 4K 0x00400000\n"},
        {"a fill above 4 GB shows every digit", false, false, withFill({{"VBASE", 0x123400400000}, {"MEMTYPE", 1}}),
         "1234 clk cpu0 TLB FILL tlb 4K 0x123400400000_NS EL1_ns vmid=0, nG asid=1f:0x0080400000_NS Device-nGnRnE "
         "xn=0 pxn=0 ContiguousHint=0 xs=0 Assured=0 AMEC=0\n"},
    };
    for (TlbCase const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Output output;
        TestComponent tlb("TLB", kTlbRows);
        auto object = made<DorvikPirn::PerComponentTLB>(output, tlb, "tlb");
        ASSERT_TRUE(object->attachTlbFill());
        ASSERT_TRUE(object->attachTlbEvict());
        // Set before enable(), so the object knows how many states it has by the time the first
        // event arrives.
        object->setFourState(testCase.fourState);
        ASSERT_TRUE(object->enable());
        // Addresses are cut differently by the two sources: VBASE 0x123400400000 shows as
        // 0x00400000 in an eviction and with all its digits in a fill.
        tlb.fire(testCase.evict ? "MMU_TLB_EVICT" : "MMU_TLB_FILL", testCase.fields);
        EXPECT_EQ(output.step(*object), testCase.expected);
    }
}

TEST(PirnComponents, ALongComponentNameIsWrittenWhole)
{
    Output output;
    TestComponent tlb("TLB", kTlbRows);
    // Far longer than the names in the other tests, so that a line buffer of fixed size would cut
    // the name or the fields after it. The expected text therefore checks the end of the line as
    // well.
    std::string const name(300, 'n');
    auto object = made<DorvikPirn::PerComponentTLB>(output, tlb, name);
    ASSERT_TRUE(object->attachTlbFill());
    ASSERT_TRUE(object->enable());
    // MEMTYPE 1 prints Device-nGnRnE and leaves out the shareability and the Inner and Outer
    // policies, which keeps the expected text short.
    tlb.fire("MMU_TLB_FILL", withFill({{"MEMTYPE", 1}}));
    EXPECT_EQ(output.step(*object), "1234 clk cpu0 TLB FILL " + name +
                                        " 4K 0x00400000_NS EL1_ns vmid=0, nG asid=1f:0x0080400000_NS Device-nGnRnE "
                                        "xn=0 pxn=0 ContiguousHint=0 xs=0 Assured=0 AMEC=0\n");
}

TEST(PirnComponents, WalkCacheLines)
{
    struct Case
    {
        char const* what;
        // Name of the source to fire, which also decides between the FILL and the EVICT form of
        // the line.
        char const* source;
        std::vector<Field> fields;
        char const* expected;
    };
    // The two addresses take their _NS from different fields: the virtual one from NS, the table's
    // from NSTable. The second case sets NS alone, so only the first address has the suffix. There
    // Hyp also puts "hyp" in the place of the vmid. The two spaces before aptable belong to the
    // format.
    Case const cases[] = {
        {"the fill of the example",
         "WALK_CACHE_FILL",
         {{"PAGESIZE", 12},
          {"VBASE", 0x400000},
          {"LEVEL", 3},
          {"PADDR", 0x80010000},
          {"ASID", 0x1f},
          {"NS", 1},
          {"NSTable", 1}},
         "1234 clk cpu0 WALKCACHE FILL wc 4K 0x00400000_NS vmid=0, asid=1f:0x0080010000_NS  aptable=0 xntable=0 "
         "pxntable=0 assured=0\n"},
        {"table flags; assured prints 1 for any value",
         "WALK_CACHE_FILL",
         {{"PAGESIZE", 12},
          {"VBASE", 0x400000},
          {"PADDR", 0x80010000},
          {"APTable", 2},
          {"XNTable", 1},
          {"PXNTable", 1},
          {"ASSURED", 1},
          {"NS", 1},
          {"Hyp", 1}},
         "1234 clk cpu0 WALKCACHE FILL wc 4K 0x00400000_NS hyp, asid=0:0x0080010000  aptable=2 xntable=1 "
         "pxntable=1 assured=1\n"},
        {"a secure entry shows neither _NS nor a VMID, but its ASID",
         "WALK_CACHE_EVICT",
         {{"PAGESIZE", 12}, {"VBASE", 0x400000}, {"ASID", 5}, {"VMID", 9}, {"REGIME_EL", 1}},
         "1234 clk cpu0 WALKCACHE EVICT wc 4K 0x00400000, asid=5\n"},
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Output output;
        TestComponent walkCache("WALKCACHE", kWalkCacheRows);
        auto object = made<DorvikPirn::PerComponentWalkCache>(output, walkCache, "wc");
        ASSERT_TRUE(object->attachWalkCacheFill());
        ASSERT_TRUE(object->attachWalkCacheEvict());
        ASSERT_TRUE(object->enable());
        // Only one event is fired per case although both sources are attached, so the expected
        // text is a single line.
        walkCache.fire(testCase.source, testCase.fields);
        EXPECT_EQ(output.step(*object), testCase.expected);
    }
}

// Cache lines.

TEST(PirnComponents, CacheLines)
{
    Output output;
    TestComponent cache("PIPTCache", kCacheRows);
    auto object = made<DorvikPirn::PerComponentCache>(output, cache, "l2");
    ASSERT_TRUE(object->attachCacheLineFill());
    ASSERT_TRUE(object->attachCacheLineEviction());
    ASSERT_TRUE(object->attachCacheLineClean());
    ASSERT_TRUE(object->attachCacheLineInvalidate());
    // Nothing may be fired before this call if its line is to be seen; the attaches above only
    // choose the sources.
    ASSERT_TRUE(object->enable());
    EXPECT_FALSE(object->instructionCache()) << "without a state dump the type is unknown: a data cache";
    // Four events go into one step, and the lines come out in the order of firing. SET 0x3f and
    // WAY 7 print as 3f.07, two hex digits each.
    cache.fire("CACHE_LINE_FILL", {{"PADDR", 0x80001040}, {"NS", 1}, {"SET", 0x3f}, {"WAY", 7}});
    // Only the low 8 bits of the set show.
    cache.fire("CACHE_LINE_EVICTION", {{"PADDR", 0x80001040}, {"SET", 0x1ff}, {"WAY", 0xa}});
    // 0x1000000000000 is 2 to the power 48 and no longer fits in 12 hex digits, so the address is
    // written with 16. The next event has the largest address that still fits, 0xffffffffffff, and
    // stays at 12.
    cache.fire("CACHE_LINE_CLEAN", {{"PADDR", 0x1000000000000}, {"SET", 1}});
    cache.fire("CACHE_LINE_INVALIDATE", {{"PADDR", 0xffffffffffff}, {"NS", 1}});
    // The second line has no _NS because its event leaves NS out, and a field left out reads as 0.
    EXPECT_EQ(output.step(*object), "1234 clk cpu0 CACHE l2 LINE 3f.07 FILL 0x000080001040_NS\n"
                                    "1234 clk cpu0 CACHE l2 LINE ff.0a EVICT 0x000080001040\n"
                                    "1234 clk cpu0 CACHE l2 LINE 01.00 CLEAN 0x0001000000000000\n"
                                    "1234 clk cpu0 CACHE l2 LINE 00.00 INVAL 0xffffffffffff_NS\n");
}

TEST(PirnComponents, AnInstructionCacheIsKnownByItsDumpedType)
{
    struct Case
    {
        char const* what;
        // Value of CACHE_TYPE in the dumped state.
        uint64_t dumped;
        bool instruction;
    };
    Case const cases[] = {{"an instruction cache", 1, true}, {"a data cache", 0, false}, {"a unified cache", 2, false}};
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Output output;
        TestComponent cache("PIPTCache", kCacheRows);
        TraceValue const state[] = {TraceValue{testCase.dumped}};
        // The state has to be in place before the object attaches. The type is not part of any
        // line event, and nothing is fired in this test, so the dump is the only place it can come
        // from.
        cache.source("CACHE_INFO")->setState(state);
        auto object = made<DorvikPirn::PerComponentCache>(output, cache, "l1icache");
        // Attaching one line source is enough for the type to be known; CACHE_INFO needs no attach
        // call of its own here.
        ASSERT_TRUE(object->attachCacheLineFill());
        EXPECT_EQ(object->instructionCache(), testCase.instruction);
    }
}

TEST(PirnComponents, EntryTableLines)
{
    struct Case
    {
        char const* what;
        bool fourState;
        // Source names with their fields, fired in this order. The order matters because entry
        // events carry only an index, and the address printed for them is the one an earlier
        // allocation left under that index.
        std::vector<std::pair<char const*, std::vector<Field>>> events;
        char const* expected;
    };
    // An allocation stores its address and state for the entry, and an invalidation prints them
    // and then forgets them. So entry 0x1234 prints 0x80002000 for ALLOC, DIRTY and INVAL, and 0
    // for the DIRTY after that. A STATUS of 0 prints CLEAN, any other value used here DIRTY.
    Case const cases[] = {
        {"the allocation of the example",
         false,
         {{"ALLOC_LINEFILL", {{"NS_ADDR", 0x80001040}, {"ENTRY_INDEX", 5}, {"PAS", 1}}}},
         "1234 clk cpu0 CACHE llram LINE 0005 ALLOC 0x000080001040_NS\n"},
        {"an entry never allocated invalidates as address 0",
         false,
         {{"ENTRY_BECOMES_INVALID", {{"ENTRY_INDEX", 9}}}},
         "1234 clk cpu0 CACHE llram LINE 0009 INVAL 0x000000000000\n"},
        {"invalid, then dirty: address 0",
         false,
         {{"ALLOC_WRITE", {{"NS_ADDR", 0x80002000}, {"ENTRY_INDEX", 0x1234}, {"PAS", 1}}},
          {"ENTRY_SET_DIRTY", {{"ENTRY_INDEX", 0x1234}, {"STATUS", 1}}},
          {"ENTRY_BECOMES_INVALID", {{"ENTRY_INDEX", 0x1234}}},
          {"ENTRY_SET_DIRTY", {{"ENTRY_INDEX", 0x1234}, {"STATUS", 1}}},
          {"ENTRY_SET_DIRTY", {{"ENTRY_INDEX", 0x1234}}}},
         "1234 clk cpu0 CACHE llram LINE 1234 ALLOC 0x000080002000_NS\n"
         "1234 clk cpu0 CACHE llram LINE 1234 DIRTY 0x000080002000_NS\n"
         "1234 clk cpu0 CACHE llram LINE 1234 INVAL 0x000080002000_NS\n"
         "1234 clk cpu0 CACHE llram LINE 1234 DIRTY 0x000000000000\n"
         "1234 clk cpu0 CACHE llram LINE 1234 CLEAN 0x000000000000\n"},
        {"four states; bit 63 repeats bit 62",
         true,
         {{"ALLOC_LINEFILL", {{"NS_ADDR", 0x4000000080001040}, {"ENTRY_INDEX", 1}, {"PAS", 3}}},
          {"ALLOC_LINEFILL", {{"NS_ADDR", 0x8000000080001040}, {"ENTRY_INDEX", 2}}},
          {"ALLOC_LINEFILL", {{"NS_ADDR", 0x80001040}, {"ENTRY_INDEX", 3}, {"PAS", 4}}},
          {"ENTRY_SET_DIRTY", {{"ENTRY_INDEX", 7}}}},
         "1234 clk cpu0 CACHE llram LINE 0001 ALLOC 0xc000000080001040_RL\n"
         "1234 clk cpu0 CACHE llram LINE 0002 ALLOC 0x000080001040_S\n"
         "1234 clk cpu0 CACHE llram LINE 0003 ALLOC 0x000080001040_(Error)\n"
         "1234 clk cpu0 CACHE llram LINE 0007 CLEAN 0x000000000000_S\n"},
        {"two states: any address space but 0 is non-secure",
         false,
         {{"ALLOC_LINEFILL", {{"NS_ADDR", 0x80001040}, {"ENTRY_INDEX", 1}, {"PAS", 3}}}},
         "1234 clk cpu0 CACHE llram LINE 0001 ALLOC 0x000080001040_NS\n"},
        {"the largest index takes one entry and shows its low 16 bits",
         false,
         {{"ALLOC_LINEFILL", {{"NS_ADDR", 0x80001040}, {"ENTRY_INDEX", 0xffffffff}}},
          {"ENTRY_SET_DIRTY", {{"ENTRY_INDEX", 0xffffffff}, {"STATUS", 2}}},
          {"ENTRY_SET_DIRTY", {{"ENTRY_INDEX", 0xfffeffff}, {"STATUS", 2}}}},
         "1234 clk cpu0 CACHE llram LINE ffff ALLOC 0x000080001040\n"
         "1234 clk cpu0 CACHE llram LINE ffff DIRTY 0x000080001040\n"
         "1234 clk cpu0 CACHE llram LINE ffff DIRTY 0x000000000000\n"},
    };
    // In the four-state case bit 62 decides about bit 63. 0x4000000080001040 has bit 62 set and
    // prints as 0xc000000080001040; 0x8000000080001040 has it clear, so bit 63 is dropped and
    // 0x80001040 remains. An entry without an allocation prints _S there, as state 0 has a suffix
    // with four states but none with two.
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Output output;
        TestComponent cache("PVCache", kPVCacheRows);
        auto object = made<DorvikPirn::PerComponentPVCache>(output, cache, "llram");
        ASSERT_TRUE(object->attachPVCacheEntries());
        object->setFourState(testCase.fourState);
        ASSERT_TRUE(object->enable());
        for (auto const& [source, fields] : testCase.events)
            cache.fire(source, fields);
        // Indexes 0xffffffff and 0xfffeffff both show as ffff. That the second prints address 0
        // proves that the lookup uses the full index and only the text is cut.
        EXPECT_EQ(output.step(*object), testCase.expected);
    }
}

TEST(PirnComponents, AMissingEntrySourceFailsTheAttachButLeavesTheOthers)
{
    Output output;
    // The third argument names the sources this component does not offer, although the row table
    // lists them.
    TestComponent cache("PVCache", kPVCacheRows, {"ENTRY_SET_DIRTY"});
    auto object = made<DorvikPirn::PerComponentPVCache>(output, cache, "llram");
    // Capturing has to begin before the attach, which is the call that prints the warning.
    CaptureStderr();
    EXPECT_FALSE(object->attachPVCacheEntries());
    EXPECT_EQ(GetCapturedStderr(), "Warning: Could not find ENTRY_SET_DIRTY source\n");
    // Three of the four entry sources remain subscribed: the attach reports failure but goes on
    // past the source it could not find and does not undo the others.
    EXPECT_EQ(object->registrationCount(), 3U);
    ASSERT_TRUE(object->enable());
    cache.fire("ALLOC_WRITE", {{"NS_ADDR", 0x80001040}, {"ENTRY_INDEX", 5}});
    EXPECT_EQ(output.step(*object), "1234 clk cpu0 CACHE llram LINE 0005 ALLOC 0x000080001040\n");
}

// Bus-logger lines.

TEST(PirnComponents, BusLoggerLines)
{
    // Bytes are in memory order, lowest address first, and the line prints them as one number with
    // the highest byte in front: 78 56 34 12 becomes 12345678.
    std::vector<uint8_t> const data = {0x78, 0x56, 0x34, 0x12};
    // Eight bytes show the grouping: an underscore after every four bytes, counted from the low
    // end, as in 08070605_04030201.
    std::vector<uint8_t> const eight = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case
    {
        char const* what;
        char const* name;
        char const* source;
        std::vector<Field> fields;
        char const* expected;
    };
    Case const cases[] = {
        {"the write of the example",
         "ext_bus",
         "WRITE_ACCESS",
         {{"PADDR", 0x80000010}, {"ATTR", 0xcff}, {"MASTER_ID", 3}, {"DATA", data}},
         "1234 clk cpu0 BW4D_PN  OWRCB_ IWRCB_ 03 000080000010 OK 12345678\n"},
        {"a named logger, instruction, exclusive, realm, shareable",
         "cluster0.bus",
         "READ_ACCESS",
         {{"PADDR", 0x80000010},
          {"ATTR", (1U << 12) | (1U << 17) | (1U << 26) | (1U << 11) | (3U << 8)},
          {"ACE", 1},
          {"RESPONSE", 1},
          {"MASTER_ID", 0x1ff},
          {"DATA", eight}},
         "1234 clk cpu0 cluster0.bus R8IX_RL(ReadNoSnoop)  O____S I____S ff 000080000010 EXOKAY "
         "08070605_04030201\n"},
        {"locked, root, outer-only shareable",
         "sys.ext_bus",
         "READ_ACCESS",
         {{"ATTR", (1U << 20) | (1U << 26) | (1U << 8)}, {"DATA", data}},
         "1234 clk cpu0 BR4DL_RT  O_____ I____S 00 000000000000 OK 12345678\n"},
        {"a read answered SLVERR shows no data",
         "ext_bus",
         "READ_ACCESS",
         {{"PADDR", 0x80000010}, {"RESPONSE", 2}, {"DATA", data}},
         "1234 clk cpu0 BR4D__S  O_____ I_____ 00 000080000010 SLVERR \n"},
        {"a write shows its data whatever the answer",
         "ext_bus",
         "WRITE_ACCESS",
         {{"RESPONSE", 3}, {"ACE", 2}, {"DATA", data}},
         "1234 clk cpu0 BW4D__S(CleanShared)  O_____ I_____ 00 000000000000 DECERR 12345678\n"},
        {"a read of an operation without data",
         "ext_bus",
         "READ_ACCESS",
         {{"ACE", 2}, {"DATA", data}},
         "1234 clk cpu0 BR4D__S(CleanShared)  O_____ I_____ 00 000000000000 OK \n"},
        {"an ACE value the enumeration lacks",
         "ext_bus",
         "READ_ACCESS",
         {{"ACE", 9}, {"DATA", data}},
         "1234 clk cpu0 BR4D__S()  O_____ I_____ 00 000000000000 OK \n"},
        {"RESPONSE 7",
         "ext_bus",
         "WRITE_ACCESS",
         {{"RESPONSE", 7}, {"DATA", data}},
         "1234 clk cpu0 BW4D__S  O_____ I_____ 00 000000000000 ?7?12345678\n"},
        {"a name that merely ends in ext_bus is no external bus",
         "myext_bus",
         "WRITE_ACCESS",
         {},
         "1234 clk cpu0 myext_bus W0D__S  O_____ I_____ 00 000000000000 OK \n"},
    };
    // A name whose last part is exactly ext_bus is shortened to a B in front of the access;
    // another name is written out with a space after it. The digit after R or W is the number of
    // DATA bytes, so the case without fields prints W0. MASTER_ID keeps its low 8 bits: 0x1ff
    // shows as ff.
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Output output;
        TestComponent logger("WendraLogger", kLoggerRows);
        auto object = made<DorvikPirn::PerComponentWendraLogger>(output, logger, testCase.name);
        ASSERT_TRUE(object->attachBusAccesses());
        ASSERT_TRUE(object->enable());
        logger.fire(testCase.source, testCase.fields);
        // A read shows its data only if the answer is OK or EXOKAY and the ACE operation carries
        // data. CleanShared and the unnamed value 9 therefore end after the answer and its space,
        // while a write prints its bytes even after DECERR.
        EXPECT_EQ(output.step(*object), testCase.expected);
    }
}

TEST(PirnComponents, OnlyTheDebugAccessPortWatchesAccessStarts)
{
    struct Case
    {
        char const* name;
        // Two for the accesses themselves, plus two for the access starts if the logger is the
        // debug access port.
        std::size_t registrations;
    };
    // The part after the last dot has to be DAP as a whole. MYDAP and DAPX check that neither a
    // matching end nor a matching beginning is enough.
    Case const cases[] = {{"DAP", 4}, {"cluster0.DAP", 4}, {"cluster0.MYDAP", 2}, {"DAPX", 2}, {"ext_bus", 2}};
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Output output;
        TestComponent logger("WendraLogger", kLoggerRows);
        auto object = made<DorvikPirn::PerComponentWendraLogger>(output, logger, testCase.name);
        ASSERT_TRUE(object->attachBusAccesses());
        // Subscriptions are counted after the attach, so this test does without enable() and
        // events.
        EXPECT_EQ(object->registrationCount(), testCase.registrations);
    }
}

// Atomic-operation lines.

TEST(PirnComponents, AtomicLines)
{
    // Eight bytes with the lowest first, so the value is 1. The length sets the size in the line:
    // these give MU8, the four bytes below MU4.
    std::vector<uint8_t> const one = {1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> const four = {0xef, 0xbe, 0xad, 0xde};
    struct Case
    {
        char const* what;
        // The label does two jobs: it is printed in front of the operation and its number selects
        // the master whose accesses are kept.
        char const* core;
        std::vector<Field> fields;
        char const* expected;
    };
    // Only the low bits of MASTER are compared with the label's number: 0x301 has the low byte 1
    // and is kept by cpu1. The operation names end at 21, and 22 prints as ?22?. A label that is
    // not "cpu" and a number matches no master, not even 0, whereas an empty label switches the
    // filter off.
    Case const cases[] = {
        {"the compare-and-swap of the example",
         "cpu0",
         {{"PADDR", 0x80001000}, {"NS", 1}, {"OPERATION", 9}, {"STORE_VALUE", one}},
         "1234 clk cpu0 MU8_CAS 000080001000_NS 00000000_00000001\n"},
        {"CASd keeps its name",
         "cpu0",
         {{"OPERATION", 10}, {"STORE_VALUE", four}},
         "1234 clk cpu0 MU4_CASd 000000000000 deadbeef\n"},
        {"RCWCASc keeps its name",
         "cpu0",
         {{"OPERATION", 18}, {"STORE_VALUE", four}},
         "1234 clk cpu0 MU4_RCWCASc 000000000000 deadbeef\n"},
        {"the last name",
         "cpu0",
         {{"OPERATION", 21}, {"STORE_VALUE", four}},
         "1234 clk cpu0 MU4_RCWSCASd 000000000000 deadbeef\n"},
        {"an operation without a name",
         "cpu0",
         {{"OPERATION", 22}, {"STORE_VALUE", four}},
         "1234 clk cpu0 MU4_?22? 000000000000 deadbeef\n"},
        {"cpu1 keeps master 1",
         "cpu1",
         {{"MASTER", 0x301}, {"OPERATION", 0}, {"STORE_VALUE", four}},
         "1234 clk cpu1 MU4_ADD 000000000000 deadbeef\n"},
        {"cpu1 drops master 2", "cpu1", {{"MASTER", 2}, {"STORE_VALUE", four}}, ""},
        {"cpu12 keeps master 12 only",
         "cpu12",
         {{"MASTER", 12}, {"OPERATION", 8}, {"STORE_VALUE", four}},
         "1234 clk cpu12 MU4_SWP 000000000000 deadbeef\n"},
        {"a label of another form drops every master", "core0", {{"MASTER", 0}, {"STORE_VALUE", four}}, ""},
        {"an empty label keeps every master",
         "",
         {{"MASTER", 7}, {"OPERATION", 3}, {"STORE_VALUE", four}},
         "1234 clk MU4_ORR 000000000000 deadbeef\n"},
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Output output;
        TestComponent filter("AtomicOpBusFilter", kFilterRows);
        auto object = made<DorvikPirn::PerComponentAtomicOpBusFilter>(output, filter, "filter", testCase.core);
        ASSERT_TRUE(object->attachAtomicAccesses());
        ASSERT_TRUE(object->enable());
        filter.fire("ATOMIC_SLAVE_ACCESS", testCase.fields);
        // For a dropped access the expected text is empty: a step without lines writes nothing at
        // all, not even the time.
        EXPECT_EQ(output.step(*object), testCase.expected);
    }
}

TEST(PirnComponents, ACacheFarAtomicsAreNotFilteredItsSlaveAccessesAre)
{
    Output output;
    TestComponent cache("PVCache", kPVCacheRows);
    // Label cpu1 makes the filter visible, because both kinds of access below are fired with
    // master 2.
    auto object = made<DorvikPirn::PerComponentPVCache>(output, cache, "llram", "cpu1");
    ASSERT_TRUE(object->attachPVCacheAtomics());
    ASSERT_TRUE(object->enable());
    std::vector<uint8_t> const four = {4, 3, 2, 1};
    // Dropped, as master 2 does not belong to cpu1. The next access has master 1 and gets through.
    cache.fire("ATOMIC_SLAVE_ACCESS", {{"MASTER", 2}, {"STORE_VALUE", four}});
    cache.fire("ATOMIC_SLAVE_ACCESS", {{"MASTER", 1}, {"OPERATION", 1}, {"STORE_VALUE", four}});
    // Fired with master 2 as well and still printed, since far atomics pass by the master check.
    // This is the line that would vanish if both sources shared the filter.
    cache.fire(
        "entry_after_far_atomic",
        {{"master_id", 2}, {"trans_begin_address", 0x80001000}, {"ns", 1}, {"atomic_operation", 9}, {"data", 5}});
    EXPECT_EQ(output.step(*object), "1234 clk cpu1 MU4_BIC 000000000000 01020304\n"
                                    "1234 clk cpu1 MU8_CAS 000080001000_NS 00000000_00000005\n");
}

// Memory-access lines.

/// Addresses as 8 digits, as a core without an MMU part writes them.
class EightDigitOwner final : public dorvik::LineOwner
{
public:
    void formatAddress(zg::TextBuffer& text, uint64_t address, bool /*dataAccess*/, unsigned /*accessSize*/) override
    {
        // The cast keeps the low 32 bits, so 0x1280000010 is written as 80000010. The kind of
        // access and its size make no difference here.
        text.appendHex32(static_cast<uint32_t>(address));
    }
    void formatValue(zg::TextBuffer& text, uint64_t value) override { text.appendHex64(value); }
    uint32_t lastCpsr() const override { return 0; }
};

/// A memory-access part bound to one source of `component`.
class BoundAccessPart
{
public:
    // The bindings are made from `part`, and `part` takes a reference to `owner`, so the members
    // have to be declared in the order owner, part, bindings. The initialiser list cannot change
    // that order.
    BoundAccessPart(Dorvik& plugin, TestComponent& component, bool write)
        : part(plugin, owner, "cpu0", write), bindings(dorvik::memoryAccessBindings(part))
    {
        char const* const name = write ? "MEMORY_WRITE_ACCESS" : "MEMORY_READ_ACCESS";
        // attachSource() hands back the event class through its pointer argument, and the
        // registration below uses it. EXPECT is used because the ASSERT macros return from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(Dorvik::attachSource(&component, name, bindings.data(), false, &eventClass, nullptr));
        EXPECT_EQ(eventClass->RegisterCallback(&onRecord, &part), vexal::VOKA_STATUS_OK);
    }
    // Removes the same pair of function and user pointer that was registered, so the component
    // cannot call into a part that no longer exists. The component has to outlive this object for
    // that.
    ~BoundAccessPart() { (void)eventClass->UnregisterCallback(&onRecord, &part); }
    // The callback holds the address of this object's own `part`. A copy would not be registered
    // itself and its destructor would unregister the original's pair.
    BoundAccessPart(BoundAccessPart const&) = delete;
    BoundAccessPart& operator=(BoundAccessPart const&) = delete;

    std::string lines()
    {
        zg::TextBuffer text(100);
        part.format(text, 1234, "clk");
        part.reset();
        // The text is copied into a string because the view refers to the local buffer, which ends
        // with this function.
        return std::string(text.view());
    }

    // Declared before `part`, which is given a reference to it.
    EightDigitOwner owner;
    dorvik::MemoryAccessPart part;
    std::array<Dorvik::FieldBinding, 10> bindings;
    RUVO::v1::EventClass* eventClass = nullptr;

private:
    // Static, since a registration takes a plain function pointer; the user pointer carries the
    // part instead of `this`.
    static void onRecord(void* user, RUVO::v1::EventClass* /*eventClass*/, void const* record)
    {
        static_cast<dorvik::MemoryAccessPart*>(user)->fill(record);
    }
};

TEST(PirnComponents, MemoryAccessLines)
{
    std::vector<uint8_t> const data = {0x78, 0x56, 0x34, 0x12};
    struct Case
    {
        char const* what;
        bool write;
        std::vector<Field> fields;
        char const* expected;
    };
    // RESPONSE 1 is a success and adds nothing, 0 adds (ABORTED), 2 (FAILED) and 5 (UNKNOWN). LOCK
    // 1, 2 and 3 print X, L and a question mark. SIZE is printed as given but limits the bytes
    // shown: 2 of the 4 bytes give 5678, while 200 still shows only the 4 there are.
    Case const cases[] = {
        {"the read of the example",
         false,
         {{"SIZE", 4}, {"ADDR", 0x80000010}, {"LOCK", 1}, {"RESPONSE", 1}, {"DATA", data}},
         "1234 clk cpu0 MR4X 80000010 12345678\n"},
        {"an aborted read shows no data",
         false,
         {{"SIZE", 4}, {"ADDR", 0x80000010}, {"DATA", data}},
         "1234 clk cpu0 MR4 80000010 (ABORTED)\n"},
        {"an aborted write shows its data",
         true,
         {{"SIZE", 4}, {"ADDR", 0x80000010}, {"LOCK", 2}, {"DATA", data}},
         "1234 clk cpu0 MW4L 80000010 12345678 (ABORTED)\n"},
        {"a failed translated write",
         true,
         {{"SIZE", 2}, {"ADDR", 0x80000010}, {"TRANS", 1}, {"RESPONSE", 2}, {"DATA", data}},
         "1234 clk cpu0 MW2T 80000010 5678 (FAILED)\n"},
        {"lock 3 and an unknown answer",
         true,
         {{"SIZE", 4}, {"LOCK", 3}, {"TRANS", 1}, {"RESPONSE", 5}, {"DATA", data}},
         "1234 clk cpu0 MW4? 00000000 12345678 (UNKNOWN)\n"},
        {"an address above 4 GB shows its low 32 bits",
         false,
         {{"SIZE", 4}, {"ADDR", 0x1280000010}, {"RESPONSE", 1}, {"DATA", data}},
         "1234 clk cpu0 MR4 80000010 12345678\n"},
        {"SIZE beyond the record's bytes shows the bytes it holds",
         true,
         {{"SIZE", 200}, {"ADDR", 0x80000010}, {"RESPONSE", 1}, {"DATA", data}},
         "1234 clk cpu0 MW200 80000010 12345678\n"},
        {"no bytes at all", false, {{"SIZE", 8}, {"RESPONSE", 1}}, "1234 clk cpu0 MR8 00000000 \n"},
    };
    // Collects the lines of all cases, so that the reader below gets them as one trace.
    std::string written;
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Output output;
        TestComponent core("core", kMemoryAccessRows);
        // Declared after `core`, so that it is destroyed first and can still unregister from the
        // component.
        BoundAccessPart bound(*output.plugin, core, testCase.write);
        core.fire(testCase.write ? "MEMORY_WRITE_ACCESS" : "MEMORY_READ_ACCESS", testCase.fields);
        std::string const lines = bound.lines();
        EXPECT_EQ(lines, testCase.expected);
        written += lines;
    }
    // Every form, cut data and unknown answers included, read by a reader
    // sharing no code with the plug-in, told that the trace holds memory
    // accesses.
    zg_test::TempDir dir;
    auto const [status, said] = pellam_test::readWithReader(dir.write("access.log", written), "--memory-accesses");
    EXPECT_EQ(status, 0) << said << written;
    // Each case writes one line, so the reader's count has to equal the number of cases. A new
    // case that writes none or more than one breaks this comparison.
    EXPECT_EQ(said, "M " + std::to_string(std::size(cases)) + "\n") << written;
}

// A reader sharing no code with the plug-in reads every line kind of the
// components, with and without core labels.
TEST(PirnComponents, AnIndependentReaderReadsEveryComponentLine)
{
    for (char const* core : {"cpu0", ""}) {
        SCOPED_TRACE(core);
        Output output;
        TestComponent tlb("TLB", kTlbRows);
        TestComponent walkCache("WALKCACHE", kWalkCacheRows);
        TestComponent cache("PIPTCache", kCacheRows);
        TestComponent pvCache("PVCache", kPVCacheRows);
        TestComponent external("WendraLogger", kLoggerRows);
        TestComponent named("WendraLogger", kLoggerRows);
        auto tlbObject = made<DorvikPirn::PerComponentTLB>(output, tlb, "tlb", core);
        auto walkCacheObject = made<DorvikPirn::PerComponentWalkCache>(output, walkCache, "wc", core);
        auto cacheObject = made<DorvikPirn::PerComponentCache>(output, cache, "l2", core);
        auto pvCacheObject = made<DorvikPirn::PerComponentPVCache>(output, pvCache, "llram", core);
        auto externalObject = made<DorvikPirn::PerComponentWendraLogger>(output, external, "ext_bus", core);
        auto namedObject = made<DorvikPirn::PerComponentWendraLogger>(output, named, "cluster0.bus", core);
        // The chain stops at the first call that fails, and enable() comes last because it has to
        // follow the attaches.
        ASSERT_TRUE(tlbObject->attachTlbFill() && tlbObject->attachTlbEvict() && tlbObject->enable());
        ASSERT_TRUE(walkCacheObject->attachWalkCacheFill() && walkCacheObject->attachWalkCacheEvict() &&
                    walkCacheObject->enable());
        ASSERT_TRUE(cacheObject->attachCacheLineFill() && cacheObject->enable());
        ASSERT_TRUE(pvCacheObject->attachPVCacheEntries() && pvCacheObject->attachPVCacheAtomics() &&
                    pvCacheObject->enable());
        ASSERT_TRUE(externalObject->attachBusAccesses() && externalObject->enable());
        ASSERT_TRUE(namedObject->attachBusAccesses() && namedObject->enable());
        // Nine bytes, one more than two groups of four, so the reader also meets a group that is
        // not full.
        std::vector<uint8_t> const data = {0x78, 0x56, 0x34, 0x12, 1, 2, 3, 4, 5};
        tlb.fire("MMU_TLB_FILL", withFill({}));
        tlb.fire("MMU_TLB_EVICT", {{"PAGESIZE", 53}, {"VBASE", 0x400000}, {"REGIME_EL", 5}, {"SECURITY_STATE", 4}});
        walkCache.fire("WALK_CACHE_FILL", {{"PAGESIZE", 12}, {"NS", 1}, {"NSTable", 1}});
        walkCache.fire("WALK_CACHE_EVICT", {{"PAGESIZE", 21}, {"NS", 1}, {"Hyp", 1}});
        cache.fire("CACHE_LINE_FILL", {{"PADDR", 0x1000000000000}, {"NS", 1}, {"SET", 0x1ff}});
        pvCache.fire("ALLOC_WRITE", {{"NS_ADDR", 0x80001040}, {"ENTRY_INDEX", 0xffffffff}, {"PAS", 1}});
        pvCache.fire("entry_after_far_atomic", {{"atomic_operation", 9}, {"data", 1}});
        external.fire("WRITE_ACCESS", {{"ATTR", 0xcff}, {"RESPONSE", 7}, {"DATA", data}});
        named.fire("READ_ACCESS", {{"ACE", 9}, {"DATA", data}});
        // The list type is spelled out because the pointers are of different classes and a plain
        // braced list would have no common type. The six objects share one stream, so their steps
        // follow each other in one file.
        for (Dorvik::PerComponent* object :
             std::initializer_list<Dorvik::PerComponent*>{tlbObject.get(), walkCacheObject.get(), cacheObject.get(),
                                                          pvCacheObject.get(), externalObject.get(), namedObject.get()})
            (void)output.step(*object);
        auto const [status, said] = pellam_test::readWithReader(output.path);
        EXPECT_EQ(status, 0) << said;
        // One count per kind of line, in alphabetical order. BUS 2 is one line from each logger,
        // CACHE 2 the l2 fill and the llram allocation, and MU 1 the far atomic, which comes from
        // the PVCache but is not counted as a cache line.
        EXPECT_EQ(said, "BUS 2\nCACHE 2\nMU 1\nTLB 2\nWALKCACHE 2\n") << readFile(output.path);
    }
}

// The kind table's attach rules.

struct DeletePirn
{
    // The plug-in is given up through Release() and not with delete, so the smart pointers in this
    // file need this deleter.
    void operator()(DorvikPirn* instance) const { instance->Release(); }
};
using PirnInstance = std::unique_ptr<DorvikPirn, DeletePirn>;

/// The objects of the level made by its kind table, writing to one file.
struct KindOutput
{
    explicit KindOutput(std::vector<vexal::VOKAParameterValue_t> values)
    {
        // Appended before data() and size() are taken below, because push_back() may move the
        // values. The vector is taken by value so that it can be extended here.
        values.push_back(text(0, dir.path() + "/plugin.log"));
        plugin.reset(new DorvikPirn("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
    }

    // Makes the object through the kind table and so tests the table's choice of class; the tests
    // above name the classes themselves.
    std::unique_ptr<Dorvik::PerComponent> make(DorvikPirn::Kind kind, TestComponent& component, std::string const& name)
    {
        return dorvik::pirnComponentOperations(kind).make(*plugin,
                                                          DorvikPirn::ComponentSite{&component, core, name, stream});
    }
    bool attach(DorvikPirn::Kind kind, Dorvik::PerComponent& object, bool atomicsOnly)
    {
        // False means that a required source was not found. A kind whose option is off still
        // attaches with success, just without subscriptions.
        return dorvik::pirnComponentOperations(kind).attach(*plugin, object, atomicsOnly);
    }

    zg_test::TempDir dir;
    std::string const core = "cpu0";
    PirnInstance plugin;
    // Initialised before the constructor body creates the plug-in, and a separate file from the
    // plug-in's own.
    std::shared_ptr<TraceStream> stream = TraceStream::openFile(dir.path() + "/components.log");
};

TEST(PirnComponents, EachKindAttachesItsSourcesUnderTheOptions)
{
    using Kind = DorvikPirn::Kind;
    struct Case
    {
        char const* what;
        Kind kind;
        char const* type;
        // Options by parameter number. As the case names tell, 101 is trace_mmu, 102 trace_cache
        // and 107 trace_atomic; a case without values runs with the defaults.
        std::vector<vexal::VOKAParameterValue_t> values;
        // Set for a PVCache that is met again below a further core. Only its two atomic sources
        // are then attached, so its entry lines are not written once per core.
        bool atomicsOnly;
        bool attached;
        std::size_t subscriptions;
    };
    // The two options of a PVCache act on their own: from 6 subscriptions, trace_cache off leaves
    // the 2 atomic ones and trace_atomic off the 4 entry ones.
    Case const cases[] = {
        {"a TLB", Kind::TLB, "TLB", {}, false, true, 2},
        {"a TLB without trace_mmu", Kind::TLB, "TLB", {value(101, 0)}, false, true, 0},
        {"a walk cache", Kind::WalkCache, "WALKCACHE", {}, false, true, 2},
        {"a cache", Kind::PIPTCache, "PIPTCache", {}, false, true, 4},
        {"a cache without trace_cache", Kind::PIPTCache, "PIPTCache", {value(102, 0)}, false, true, 0},
        {"a PVCache", Kind::PVCache, "PVCache", {}, false, true, 6},
        {"a PVCache on a further core", Kind::PVCache, "PVCache", {}, true, true, 2},
        {"a PVCache without trace_cache", Kind::PVCache, "PVCache", {value(102, 0)}, false, true, 2},
        {"a PVCache without trace_atomic", Kind::PVCache, "PVCache", {value(107, 0)}, false, true, 4},
        {"a bus logger", Kind::WendraLogger, "WendraLogger", {}, false, true, 2},
        {"an atomic filter", Kind::AtomicOpBusFilter, "AtomicOpBusFilter", {}, false, true, 1},
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        KindOutput output(testCase.values);
        TestComponent* component = nullptr;
        TestComponent tlb("TLB", kTlbRows);
        TestComponent walkCache("WALKCACHE", kWalkCacheRows);
        TestComponent cache("PIPTCache", kCacheRows);
        TestComponent pvCache("PVCache", kPVCacheRows);
        TestComponent logger("WendraLogger", kLoggerRows);
        TestComponent filter("AtomicOpBusFilter", kFilterRows);
        for (TestComponent* candidate : {&tlb, &walkCache, &cache, &pvCache, &logger, &filter}) {
            // Compares the text of the type, as two equal type names need not be the same pointer.
            if (std::strcmp(candidate->GetComponentType(), testCase.type) == 0)
                component = candidate;
        }
        // Stops at a case whose type fits none of the components, before the pointer is used.
        ASSERT_NE(component, nullptr);
        std::unique_ptr<Dorvik::PerComponent> object = output.make(testCase.kind, *component, "unit");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(output.attach(testCase.kind, *object, testCase.atomicsOnly), testCase.attached);
        EXPECT_EQ(object->registrationCount(), testCase.subscriptions);
    }
}

TEST(PirnComponents, AMissingRequiredSourceFailsTheAttachWithAWarning)
{
    using Kind = DorvikPirn::Kind;
    struct Case
    {
        Kind kind;
        char const* missing;
    };
    Case const cases[] = {{Kind::TLB, "MMU_TLB_EVICT"},          {Kind::WalkCache, "WALK_CACHE_FILL"},
                          {Kind::PIPTCache, "CACHE_LINE_CLEAN"}, {Kind::PVCache, "entry_after_far_atomic"},
                          {Kind::WendraLogger, "WRITE_ACCESS"},  {Kind::AtomicOpBusFilter, "ATOMIC_SLAVE_ACCESS"}};
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.missing);
        KindOutput output({});
        // Given to all six components. Only the one that declares a source of this name is changed
        // by it.
        std::set<std::string> const without = {testCase.missing};
        TestComponent tlb("TLB", kTlbRows, without);
        TestComponent walkCache("WALKCACHE", kWalkCacheRows, without);
        TestComponent cache("PIPTCache", kCacheRows, without);
        TestComponent pvCache("PVCache", kPVCacheRows, without);
        TestComponent logger("WendraLogger", kLoggerRows, without);
        TestComponent filter("AtomicOpBusFilter", kFilterRows, without);
        // Indexed by the numeric value of Kind, so the order has to follow the enumeration, with
        // an unused slot for value 0. A kind added or moved there needs the same change here.
        TestComponent* const byKind[] = {nullptr, &tlb, &walkCache, &cache, &pvCache, &logger, &filter};
        std::unique_ptr<Dorvik::PerComponent> object =
            output.make(testCase.kind, *byKind[static_cast<int>(testCase.kind)], "unit");
        CaptureStderr();
        EXPECT_FALSE(output.attach(testCase.kind, *object, false));
        // Compared as a whole, so the attach has to print exactly one warning, for the source left
        // out.
        EXPECT_EQ(GetCapturedStderr(), std::string("Warning: Could not find ") + testCase.missing + " source\n");
    }
}

// Registration: the objects below a core, written with its steps.

/// DorvikPirn with this unit's kinds in its kind table.
class PirnWithComponents final : public DorvikPirn
{
public:
    using DorvikPirn::DorvikPirn;

private:
    // A null result means that no object is made for this component: either admits() turns down
    // its kind or name, or the kind has no make operation.
    std::unique_ptr<PerComponent> createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                     std::string const& coreShortName,
                                                     std::string const& componentShortName,
                                                     std::shared_ptr<TraceStream> const& stream,
                                                     char const* type) override
    {
        Kind const kind = kindOf(type);
        KindOperations const& operations = dorvik::pirnComponentOperations(kind);
        if (!admits(kind, componentShortName) || operations.make == nullptr)
            return nullptr;
        return operations.make(*this, ComponentSite{trace, coreShortName, componentShortName, stream});
    }
    // Uses the type again to find the operations that made the object, so both steps have to get
    // the same type. A kind without an attach operation counts as a failure.
    bool attachComponent(PerComponent& component, char const* type, bool atomicsOnly) override
    {
        KindOperations const& operations = dorvik::pirnComponentOperations(kindOf(type));
        return operations.attach != nullptr && operations.attach(*this, component, atomicsOnly);
    }
    void noteComponentKind(PerComponent& component, PerComponent& core, char const* type) override
    {
        KindOperations const& operations = dorvik::pirnComponentOperations(kindOf(type));
        // Optional in the table: only kinds that supply it are told what the core's rme() says.
        if (operations.noteRme != nullptr)
            operations.noteRme(component, core.rme());
    }
};

/// One core without MMU ("sys.cpu0") and the given components, traced to a
/// file; the core's own memory-system sources are not asked for.
struct Registered
{
    // Registration runs inside the constructor. A test therefore has to prepare state dumps and
    // start capturing stderr before it creates this object.
    Registered(std::vector<std::pair<std::string, vexal::Plexon*>> const& components,
               std::vector<vexal::VOKAParameterValue_t> values = {})
        : simulation({{"sys.cpu0", &core}}, components)
    {
        values.push_back(text(0, path));
        values.push_back(value(7, 0));   // trace_cp15
        values.push_back(value(11, 0));  // trace_events
        plugin.reset(new PirnWithComponents("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
        testing::internal::CaptureStdout();
        // The result is stored and not asserted, because one test expects the registration to
        // fail. Standard output is captured around the call to keep its text out of the test log.
        result = plugin->RegisterSimulation(&simulation.registry);
        (void)testing::internal::GetCapturedStdout();
    }

    /// The file as written so far.
    std::string written()
    {
        // Needs a living plug-in, so it can be called before finish() but not after it.
        plugin->stream()->flush();
        return readFile(path);
    }
    std::string finish()
    {
        // Giving up the plug-in makes it write what is still pending and close its file, so the
        // text read next is complete.
        plugin.reset();
        return readFile(path);
    }

    zg_test::TempDir dir;
    std::string path = dir.path() + "/trace.log";
    // Declared before the simulation, whose initialiser takes the core's address.
    TestCore core{CoreShape{0, true, false, false, 0, 1, {}}};
    PellamSimulation simulation;
    PirnInstance plugin;
    // Starts as an error, so that only a registration that really returned a success reads as one.
    vexal::VOKAReturn_t result = vexal::VOKA_STATUS_GeneralError;
};

// One instruction record for the step tests. It produces the " clk IT " line whose place they look
// for.
std::vector<Field> const kInstruction = {{"PC", 0x8000}, {"OPCODE", 0xe3a00001}, {"DISASS", "MOV r0,#1"}};

TEST(PirnComponents, TheDebugAccessPortWritesEveryPendingStepWhenAnAccessStarts)
{
    struct Case
    {
        char const* what;
        char const* path;
        std::vector<vexal::VOKAParameterValue_t> values;
        // Whether the start of an access alone writes the pending step.
        bool flushed;
    };
    Case const cases[] = {
        {"the debug access port", "sys.cpu0.DAP", {}, true},
        {"another logger", "sys.cpu0.ext_bus", {value(10, 1)}, false},
    };
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        TestComponent logger("WendraLogger", kLoggerRows);
        Registered traced({{testCase.path, &logger}}, testCase.values);
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
        // These two events leave an instruction step open: without INST_END its lines are held
        // back and the file stays empty.
        traced.core.fire("INST_START");
        traced.core.fire("INST", kInstruction);
        uint64_t const counted = traced.plugin->instructionCounter();
        logger.fire("READ_ACCESS_START");
        // At this point only the instruction is pending, so any text in the file comes from the
        // flush on the access start.
        EXPECT_EQ(traced.written().empty(), !testCase.flushed);
        // The flush counts one instruction, as every flush does.
        EXPECT_EQ(traced.plugin->instructionCounter(), counted + (testCase.flushed ? 1 : 0));
        std::vector<uint8_t> const data = {0x78, 0x56, 0x34, 0x12};
        logger.fire("READ_ACCESS", {{"PADDR", 0x80000010}, {"DATA", data}});
        traced.core.fire("INST_END");
        std::string const lines = traced.finish();
        // The part both cases have in common. The port's line puts its name DAP and a space before
        // it, the ext_bus line just a B.
        std::string const access = "R4D__S  O_____ I_____ 00 000080000010 OK 12345678\n";
        EXPECT_NE(lines.find(" clk IT "), std::string::npos) << lines;
        EXPECT_NE(lines.find(testCase.flushed ? " clk DAP " + access : " clk B" + access), std::string::npos) << lines;
        // Looks up the bus line under either prefix: find() returns npos if " clk D" does not
        // occur, which is not below the size, and then " clk B" is used. In both cases the
        // instruction has to come first.
        EXPECT_LT(lines.find(" clk IT "),
                  lines.find(" clk D") < lines.size() ? lines.find(" clk D") : lines.find(" clk B"));
    }
}

TEST(PirnComponents, AnInstructionCacheLineFollowsEveryPendingStep)
{
    struct Case
    {
        char const* what;
        uint64_t cacheType;
        bool flushed;
    };
    Case const cases[] = {{"an instruction cache", 1, true}, {"a data cache", 0, false}};
    for (Case const& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        TestComponent cache("PIPTCache", kCacheRows);
        TraceValue const state[] = {TraceValue{testCase.cacheType}};
        // Set before registration, which is when the cache is attached and its type read.
        cache.source("CACHE_INFO")->setState(state);
        Registered traced({{"sys.cpu0.l1cache", &cache}});
        ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
        traced.core.fire("INST_START");
        traced.core.fire("INST", kInstruction);
        // For an instruction cache this event first writes the pending instruction and only then
        // records its own line. That is why the file then has the IT line but no CACHE line yet.
        cache.fire("CACHE_LINE_FILL", {{"PADDR", 0x8000}, {"SET", 2}, {"WAY", 1}});
        std::string const early = traced.written();
        EXPECT_EQ(early.find(" clk IT ") != std::string::npos, testCase.flushed) << early;
        EXPECT_EQ(early.find("CACHE"), std::string::npos) << early;
        // A second fill with nothing new from the core checks that the first cache line is neither
        // lost nor overtaken.
        cache.fire("CACHE_LINE_FILL", {{"PADDR", 0x8040}, {"SET", 3}, {"WAY", 1}});
        traced.core.fire("INST_END");
        std::string const lines = traced.finish();
        std::size_t const first = lines.find("CACHE l1cache LINE 02.01 FILL 0x000000008000\n");
        ASSERT_NE(first, std::string::npos) << lines;
        // The search starts at the first cache line, so it also proves the order of the two.
        EXPECT_NE(lines.find("CACHE l1cache LINE 03.01 FILL 0x000000008040\n", first), std::string::npos) << lines;
        EXPECT_LT(lines.find(" clk IT "), first);
    }
}

TEST(PirnComponents, UnbufferedEachLineIsWrittenAfterItsEvent)
{
    TestComponent cache("PIPTCache", kCacheRows);
    // Parameter 20 turns buffering off. No instruction is fired here, so the lines can only come
    // from the cache events themselves.
    Registered traced({{"sys.cpu0.l2", &cache}}, {value(20, 1)});
    ASSERT_EQ(traced.result, vexal::VOKA_STATUS_OK);
    cache.fire("CACHE_LINE_FILL", {{"PADDR", 0x80001040}, {"NS", 1}, {"SET", 0x3f}, {"WAY", 7}});
    // Only the flush in written() lies between event and check. The time is 0 and there is no core
    // label, as the simulation has a single core.
    EXPECT_EQ(traced.written(), "0 clk CACHE l2 LINE 3f.07 FILL 0x000080001040_NS\n");
    cache.fire("CACHE_LINE_EVICTION", {{"PADDR", 0x80001040}, {"SET", 0x3f}, {"WAY", 7}});
    EXPECT_EQ(traced.written(), "0 clk CACHE l2 LINE 3f.07 FILL 0x000080001040_NS\n"
                                "0 clk CACHE l2 LINE 3f.07 EVICT 0x000080001040\n");
}

TEST(PirnComponents, RegistrationFailsOnAComponentMissingARequiredSource)
{
    TestComponent cache("PVCache", kPVCacheRows, {"ENTRY_SET_DIRTY"});
    // Has to come before the next line, whose constructor registers the simulation and thereby
    // prints the warning.
    CaptureStderr();
    Registered traced({{"sys.cpu0.llram", &cache}});
    EXPECT_EQ(GetCapturedStderr(), "Warning: Could not find ENTRY_SET_DIRTY source\n");
    // One component that cannot attach makes the whole registration fail, though the core itself
    // has what it needs.
    EXPECT_NE(traced.result, vexal::VOKA_STATUS_OK);
}

}  // namespace test_pirn_components
