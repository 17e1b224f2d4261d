// The firewall's trace sources and when they carry events; its debug view's
// register listing, whose accesses are traced like bus accesses.

#include "models/firewall/FirewallTrace.h"

#include "FirewallRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_firewall_trace_detail {

using namespace firewall_test;

// Checks the trace sources by name, text and fields, then the events that register accesses
// produce, first from the bus and then through the debug view. The rig's recorder turns each event
// into a line of text, and a test compares the whole list, so an unexpected extra event fails as
// surely as a missing one. Recording starts with attachAll, which has to come after the rig is
// built and before the access under test.
TEST(FirewallTrace, ElevenSourcesListedByName)
{
    FirewallRig rig;
    std::vector<std::string> const expected = {
        "Ravlen.Info.IgnoredRead",
        "Ravlen.Info.IgnoredWrite",
        "Ravlen.Info.Initialised",
        "Ravlen.Info.ReadFromWriteOnlyRegister",
        "Ravlen.Info.ReadInReset",
        "Ravlen.Info.RegisterRead",
        "Ravlen.Info.RegisterWrite",
        "Ravlen.Info.Resetting",
        "Ravlen.Info.UnalignedAccessRegister",
        "Ravlen.Info.WriteInReset",
        "Ravlen.Info.WriteToReadOnlyRegister",
    };
    EXPECT_EQ(expected, rig.trace->sourceNames());
    RUVO::v1::TraceSource* const unaligned =
        rig.firewall->view().getComponentTrace().GetTraceSource("Ravlen.Info.UnalignedAccessRegister");
    EXPECT_STREQ("Unaligned access to register.\nDISPLAY unaligned %{WRITE:(W|R)} access to  %{NSECURE:(S|NS)} "
                 "%{OFFSET} attempted.",
                 unaligned->GetDescription());
    RUVO::v1::TraceSource* const write =
        rig.firewall->view().getComponentTrace().GetTraceSource("Ravlen.Info.WriteToReadOnlyRegister");
    // A fatal check, because the lines below index into the fields.
    ASSERT_EQ(3u, write->GetNumFields());
    EXPECT_STREQ("DATA", write->GetFieldByIndex(1)->GetName());
    EXPECT_STREQ("The data written to the address", write->GetFieldByIndex(1)->GetDescription());
}

TEST(FirewallTrace, DescribingANamedSourceKeepsItsTexts)
{
    // The name and description are set before declareSource, which must leave them alone and still
    // supply the three fields with their standard descriptions.
    Firewall_ns::FirewallTrace::registerRead_t source;
    source.setName("FW0.Read");
    source.setDescription("Own");
    source.declareSource();
    EXPECT_STREQ("FW0.Read", source.GetName());
    EXPECT_STREQ("Own", source.GetDescription());
    ASSERT_EQ(3u, source.GetNumFields());
    EXPECT_STREQ("Register access offset", source.GetFieldByIndex(0)->GetDescription());
}

// One access on a fresh firewall, the status it returns and the full list of events it leaves.
struct AccessCase
{
    char const* what;
    bool write;
    // Counted from the start of the whole register space, window included. An unaligned event
    // repeats it in full (0x30001), but a register event gives only the offset inside the window:
    // 0x30FB0 is traced as 0xfb0.
    std::uint64_t offset;
    // The access width as a power of two: 0 is one byte, 1 two bytes, 2 four bytes.
    std::int32_t log2Size;
    bool secure;
    // 1 for a completed access, 2 for an aborted one.
    std::uint8_t status;
    std::vector<std::string> events;
};

TEST(FirewallTrace, ProgrammingInterfaceAccesses)
{
    // The first three accesses fail on width or alignment and are traced only as unaligned, with
    // no register event. The last one is aborted too, but its width and alignment are right, so it
    // does reach the register trace.
    AccessCase const cases[] = {
        {"2-byte read", false, 0x0, 1, true, 2, {"Ravlen.Info.UnalignedAccessRegister OFFSET=0x0 WRITE=0 NSECURE=0"}},
        {"4-byte read at 0x2",
         false,
         0x2,
         2,
         true,
         2,
         {"Ravlen.Info.UnalignedAccessRegister OFFSET=0x2 WRITE=0 NSECURE=0"}},
        {"unaligned non-secure write",
         true,
         0x30001,
         0,
         false,
         2,
         {"Ravlen.Info.UnalignedAccessRegister OFFSET=0x30001 WRITE=1 NSECURE=1"}},
        {"read of FC 3's FC_CFG0",
         false,
         0x30FB0,
         2,
         false,
         1,
         {"Ravlen.Info.RegisterRead OFFSET=0xfb0 NSECURE=1 DATA=0x3"}},
        {"a refused write is traced before it is refused",
         true,
         0x4,
         2,
         true,
         2,
         {"Ravlen.Info.RegisterWrite OFFSET=0x4 NSECURE=0 DATA=0x5"}},
    };
    for (AccessCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case keeps the events of one access out of the next comparison.
        FirewallRig rig;
        rig.trace->attachAll();
        rig.program.attributes(c.secure);
        std::uint32_t value = 0;
        // Writes carry the value 5, which is the DATA=0x5 expected in the last case.
        std::uint8_t const status =
            c.write ? rig.program.write(c.offset, 5, c.log2Size) : rig.program.read(c.offset, value, c.log2Size);
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.events, rig.trace->events);
    }
}

// The view lists the register block, then 60 registers per component, each
// with its group's name as its text; a read through it is a secure access of
// the debug path, traced as a register read.
TEST(FirewallTrace, DebugViewListingAndAccess)
{
    FirewallRig rig;
    rig.trace->attachAll();
    Firewall_ns::Firewall_VOKA& view = rig.firewall->view();
    std::uint32_t const total = 74 + 32 * 60;
    // Room for one register more than expected: a surplus entry would push the count past the
    // total instead of being cut off unnoticed.
    std::vector<vexal::VOKARegInfo_t> infos(total + 1);
    std::uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, view.VOKARegGetMap(0xFFFFFFFFu, 0, total + 1, &count, infos.data()));
    ASSERT_EQ(total, count);
    struct Listed
    {
        std::uint32_t index;
        char const* name;
        char const* text;
    };
    // Component k starts at entry 74 + 60 * k. The picks sit on the edges: 73 ends the register
    // block, 74 and 133 are the first and last of FC 0, and 134 is the first of FC 1. Entry 74 + 3
    // * 60 + 56 = 310 is FC 3's FC_CFG0.
    Listed const listed[] = {
        {0, "FW_CTRL", "Register FW0"},
        {2, "FW_BPS", "Register FW0"},
        {3, "FC0_INT_ST", "Register FW0"},
        {35, "FW_INT_ST", "Register FW0"},
        {67, "FC31_INT_MSK", "Register FW0"},
        {73, "AIDR", "Register FW0"},
        {74, "LD_CTRL", "Register FW0"},
        {75, "RGN_SCTRL0", "Register FW0"},
        {133, "FC_CFG3", "Register FW0"},
        {134, "LD_CTRL", "Register FW1"},
        {74 + 3 * 60 + 56, "FC_CFG0", "Register FW3"},
    };
    for (Listed const& l : listed) {
        SCOPED_TRACE(l.index);
        EXPECT_STREQ(l.name, infos[l.index].name);
        EXPECT_STREQ(l.text, infos[l.index].description);
        EXPECT_EQ(32u, infos[l.index].bitsWide);
    }
    std::uint64_t words[1] = {};
    view.RegisterRead(infos[74 + 3 * 60 + 56].regNumber, words, true);
    EXPECT_EQ(3u, words[0]);
    // Compared before the write below, which could add events of its own. The exact match also
    // shows that fetching the listing leaves no event.
    EXPECT_EQ(std::vector<std::string>{"Ravlen.Info.RegisterRead OFFSET=0xfb0 NSECURE=0 DATA=0x3"}, rig.trace->events);
    // Writes have a secure bus write's effects.
    words[0] = 0x20;
    // Makes sure that entry 153 really is FC 1's PE_CTRL before anything is written through its
    // number.
    ASSERT_STREQ("PE_CTRL", infos[74 + 60 + 19].name);
    view.RegisterWrite(infos[74 + 60 + 19].regNumber, words, true);
    EXPECT_EQ(0x1u, rig.read(0x10108));
}

}  // namespace test_firewall_trace_detail
