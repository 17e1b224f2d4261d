// The interrupt router as a composition and software see it: routes before
// and after reset, route lists, the register file with its lockdown rules
// and access check, and every refusal with its record and tamper interrupt.

#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Signal.h"
#include "models/interrupt_router/Interrupt_Router.h"
#include "models/interrupt_router/Interrupt_Router_Factory.h"

#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_interrupt_router_detail {

using Interrupt_Router_NS::Interrupt_Router;

// Byte offsets on the router's bus port. INFO, CFG and LCTRL are windows onto one element of a
// table; the value last written to SEL chooses which, so tests write SEL first unless they mean
// element 0.
constexpr std::uint64_t CTRL = 0x000, LD_CTRL = 0x010, INFO = 0x100, CFG = 0x104, LCTRL = 0x108, SEL = 0x10C,
                        TMP_ST = 0xE90, CAP = 0xFA0, RTR_CFG = 0xFB0;

// A key missing from the map is not set at all, which is how a test gets a router with an absent
// parameter.
zg::Params routerParams(std::map<std::string, std::string> const& values)
{
    zg::Params params;
    for (auto const& entry : values)
        zg::Params::set(params, entry.first, entry.second);
    return params;
}

using Overrides = std::map<std::string, std::string>;

/// An override that leaves the parameter out.
constexpr char const kAbsent[] = "(absent)";

/// A router "top:rtr" made by its factory with the table defaults unless
/// overridden, software's bus master, drivers for its inputs, probes on
/// tamper_interrupt and on the first 64 outputs of the first three ICIs, and
/// a parent that receives its messages.
struct RouterRig
{
    // Everything is connected before the reset is raised, so messages and outputs that the reset
    // causes are seen. With reset false the router stays in its state before the first reset,
    // where other routes apply.
    explicit RouterRig(std::map<std::string, std::string> overrides = {}, bool reset = true)
    {
        std::map<std::string, std::string> values = {
            {"rw_access", "0"},
            {"ro_access", "0"},
            {"num_shd_int", "64"},
            {"num_ici", "3"},
            {"ici_dst", "3,3,3,7,7,7,7,7,7,6,6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
            {"ici_en", "1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
            {"lde_lvl", "2"},
            {"diagnostics", "0"},
        };
        // An override replaces the default of the same name, and the absent marker removes the
        // entry so that the router has to fall back on its own value.
        for (auto const& entry : overrides) {
            if (entry.second == kAbsent)
                values.erase(entry.first);
            else
                values[entry.first] = entry.second;
        }
        auto* const factory = Interrupt_Router_Factory::create();
        router.reset(static_cast<Interrupt_Router*>(factory->instantiate("top:rtr", &context, routerParams(values))));
        factory->dereference();
        zg::Port::connectToWithResult(&parent, router->getPort("$control"));
        parent.message.bind(this, [](void* self, std::string const& text, int severity) {
            // Checked for every message in every test that uses the rig: the router reports with
            // severity 0, refusals included.
            EXPECT_EQ(0, severity);
            static_cast<RouterRig*>(self)->messages.push_back(text);
        });
        bus.connect(router->getPort("wendra_s"));
        // Inputs are connected from the rig's signal to the router's port, and the outputs below
        // the other way round, from the router's port to the probe.
        zg::Port::connectToWithResult(&resetIn, router->getPort("reset_signal"));
        zg::Port::connectToWithResult(&lockdown, router->getPort("lockdown"));
        zg::Port::connectToWithResult(router->getPort("tamper_interrupt"), &tamper.port);
        // Elements from 64 up and ICIs from 3 up have no probe, so a route such as 0xF shows as
        // 0x7 in reached.
        for (std::uint32_t i = 0; i < 3; ++i) {
            for (std::uint32_t j = 0; j < 64; ++j) {
                zg::Port::connectToWithResult(
                    router->getPort("out_interrupts" + std::to_string(i) + "[" + std::to_string(j) + "]"),
                    &outputs[i][j].port);
            }
        }
        // Setting the signal is what performs the reset; the tests raise it again later without
        // clearing it first.
        if (reset)
            resetIn.setValue(zg::Signal::Set);
    }

    /// Drives shared interrupt `index` with `state`.
    void drive(std::uint32_t index, zg::Signal::State state)
    {
        // The driving signal is temporary and is disconnected before it goes out of scope. The
        // outputs keep the level it set, so tests can look at reached after this returns.
        zg::Signal input;
        zg::Port::connectToWithResult(&input, router->getPort("shared_interrupt[" + std::to_string(index) + "]"));
        input.setValue(state);
        input.disconnectAll();
    }
    /// Which of the first three ICIs show element `index` Set, as a bit mask.
    std::uint32_t reached(std::uint32_t index) const
    {
        // Bit i stands for ICI i: an element that is Set on ICIs 1 and 2 but not on 0 gives 0x6.
        std::uint32_t mask = 0;
        for (std::uint32_t i = 0; i < 3; ++i)
            mask |= outputs[i][index].asserted() ? 1u << i : 0u;
        return mask;
    }
    std::uint32_t read(std::uint64_t offset, std::uint32_t master = 0)
    {
        // The identity is set on each access, so an access made as master 5 does not leak into the
        // next one, which is master 0 again by default.
        bus.setMasterId(master);
        return bus.read32(offset);
    }
    /// The status of the write: 1 OK, 2 abort.
    std::uint8_t write(std::uint64_t offset, std::uint32_t value, std::uint32_t master = 0)
    {
        bus.setMasterId(master);
        return bus.write(offset, value);
    }

    zg_test::TestSimulationContext context;
    std::unique_ptr<Interrupt_Router> router;
    zg::ZGControlProtocol parent;
    std::vector<std::string> messages;
    zg_test::TestBusMaster bus;
    zg::Signal resetIn;
    zg::Signal lockdown;
    zg_test::SignalProbe tamper;
    zg_test::SignalProbe outputs[3][64];
};

TEST(InterruptRouter, FactoryDescribesTheRouter)
{
    auto* const factory = Interrupt_Router_Factory::create();
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    EXPECT_STREQ("Interrupt_Router", entry->targetInfo->targetName);
    EXPECT_STREQ("2.0.34", entry->targetInfo->version);
    EXPECT_STREQ("Interrupt_Router Controller IP", entry->targetInfo->description);
    // Fatal because the rows below index the array up to position 7.
    ASSERT_EQ(8u, entry->parameterCount);
    struct Row
    {
        std::uint32_t id;
        char const* name;
        std::int64_t minimum;
        std::int64_t maximum;
        std::int64_t defaultValue;
    };
    // Identifiers start at 1 here, hence the id - 1 when indexing. The parameters that are missing
    // from the rows are the textual ones.
    Row const rows[] = {{1, "rw_access", 0, 32, 0},
                        {3, "num_shd_int", 0, 65536, 1},
                        {4, "num_ici", 2, 16, 3},
                        {7, "lde_lvl", 0, 2, 2},
                        {8, "diagnostics", 0, 4, 0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[row.id - 1];
        EXPECT_EQ(row.id, info.id);
        EXPECT_STREQ(row.name, info.name);
        EXPECT_EQ(row.minimum, info.minValue);
        EXPECT_EQ(row.maximum, info.maxValue);
        EXPECT_EQ(row.defaultValue, info.defaultValue);
    }
    EXPECT_STREQ("3,3,3,7,7,7,7,7,7,6,6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
                 entry->parameterInfos[4].defaultString);
    // Compared character by character, so the runs of blanks and the tabs belong to the expected
    // text.
    EXPECT_STREQ("Lockdown Extension Level \n                         \n\t0x0 - LDE.0 is implemented.       "
                 "                  \n\t0x1 - LDE.1 is implemented.                         \n\t0x2 - LDE.2 is "
                 "implemented.                         \n\tAll other values are Reserved.",
                 entry->parameterInfos[6].description);
    factory->dereference();
}

// Where a shared interrupt goes: every possible ICI before the first reset,
// the lists' AND after it; an input with no output or no binding drives
// nothing.
TEST(InterruptRouter, RoutesFollowTheListsAfterReset)
{
    struct Case
    {
        char const* what;
        bool reset;
        std::uint32_t index;
        std::uint32_t reached;
    };
    // After the reset a route is the possible destinations AND the enabled ones. Interrupt 0 has 3
    // AND 1 = 1 and reaches ICI 0; interrupt 9 has 6 AND 1 = 0 and reaches none. Before the reset
    // the lists play no part: the route is 0xF, of which the three probed ICIs show 0x7.
    Case const cases[] = {
        {"before reset, route 0xF", false, 5, 0x7}, {"interrupt 0: 3 AND 1", true, 0, 0x1},
        {"interrupt 3: 7 AND 1", true, 3, 0x1},     {"interrupt 9: 6 AND 1", true, 9, 0x0},
        {"interrupt 11: 0 AND 0", true, 11, 0x0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        RouterRig rig({}, c.reset);
        rig.drive(c.index, zg::Signal::Set);
        EXPECT_EQ(c.reached, rig.reached(c.index));
        // Looks at all the other elements, so that a signal arriving on a wrong output fails as
        // well as one that is missing.
        for (std::uint32_t j = 0; j < 64; ++j) {
            if (j != c.index) {
                EXPECT_EQ(0u, rig.reached(j)) << j;
            }
        }
        rig.drive(c.index, zg::Signal::Clear);
        EXPECT_EQ(0u, rig.reached(c.index));
    }
    // A route changed by software takes effect at the next change.
    RouterRig rig;
    // Element 4 may go to 7, so writing 6 is kept whole and the next change reaches ICIs 1 and 2
    // but not 0.
    rig.write(SEL, 4);
    EXPECT_EQ(1u, rig.write(CFG, 0x6));
    EXPECT_EQ(0x6u, rig.read(CFG));
    rig.drive(4, zg::Signal::Set);
    EXPECT_EQ(0x6u, rig.reached(4));
    // Only possible destinations can be enabled.
    rig.write(SEL, 9);
    // Element 9 may go to 6, so of 0xFF only 6 is stored; INFO shows that mask of possible
    // destinations.
    rig.write(CFG, 0xFF);
    EXPECT_EQ(0x6u, rig.read(CFG));
    EXPECT_EQ(0x6u, rig.read(INFO));
}

TEST(InterruptRouter, InputsBeyondTheOutputsOrTheCountDriveNothing)
{
    // The enable list holds one number and the destination list 32, so element 70 is covered by
    // neither and keeps 0xF in both, which CFG shows.
    RouterRig rig(Overrides{{"num_shd_int", "100"}, {"ici_en", "1"}});
    rig.write(SEL, 70);
    EXPECT_EQ(0xFu, rig.read(CFG));
    // Input 70 is within the count of 100 but has no output element; driving it must do no harm,
    // and input 63, the last one with an output, must still work afterwards.
    rig.drive(70, zg::Signal::Set);
    rig.drive(63, zg::Signal::Set);
    EXPECT_EQ(0x7u, rig.reached(63));
    RouterRig small(Overrides{{"num_shd_int", "2"}}, false);
    // With a count of 2 the valid inputs are 0 and 1, so 2 is the first one outside and 1 the last
    // one inside.
    small.drive(2, zg::Signal::Set);
    EXPECT_EQ(0u, small.reached(2));
    small.drive(1, zg::Signal::Set);
    EXPECT_EQ(0x7u, small.reached(1));
}

// Route lists: read up to the first text that is not a number; a list
// longer than the tables changes nothing.
TEST(InterruptRouter, RouteListsLoadUpToTheFirstGap)
{
    // Builds exactly as many numbers as the tables hold. Even positions get 65535 and odd ones 2,
    // so the last, 427, can be told from the 0xF of an element that was never loaded.
    std::string list428;
    for (int k = 0; k < 428; ++k)
        list428 += (k == 0 ? "" : ",") + std::to_string(k % 2 == 0 ? 65535 : 2);
    struct Case
    {
        char const* what;
        std::string list;
        std::uint32_t sel;
        std::uint32_t cfg;
        bool warned;
    };
    // A gap ends the reading and the elements after it keep 0xF, so the 4 in "1,2,,4" is never
    // stored. With 429 numbers not even the first 428 are taken, as element 427 still reads 0xF.
    Case const cases[] = {
        {"element 1 of 1,2,,4", "1,2,,4", 1, 0x2, false},
        {"element 2 of 1,2,,4 keeps its value", "1,2,,4", 2, 0xF, false},
        {"blanks before numbers are skipped", " 1, 8", 1, 0x8, false},
        {"a number is stored whole", "65535", 0, 0xFFFF, false},
        {"428 numbers are loaded", list428, 427, 0x2, false},
        {"429 numbers change nothing", list428 + ",1", 427, 0xF, true},
        {"empty list", "", 0, 0xF, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The destination list covers element 0 alone, with all 16 bits, so that the enable value
        // there is not cut down; the other elements keep 0xF, which the small values in the rows
        // fit into.
        RouterRig rig(Overrides{{"num_shd_int", "428"}, {"ici_dst", "65535"}, {"ici_en", c.list}});
        std::vector<std::string> const warning = {
            "Write error: Array size can be max upto the NUM_INTERRUPTS\nThe content of the array is undefined\n"};
        EXPECT_EQ(c.warned ? warning : std::vector<std::string>{}, rig.messages);
        rig.write(SEL, c.sel);
        // CFG reads the stored value, which the list set whole.
        EXPECT_EQ(c.cfg, rig.read(CFG));
    }
}

TEST(InterruptRouter, ConfigurationRegisterShowsTheCountsInUse)
{
    struct Case
    {
        char const* what;
        std::map<std::string, std::string> params;
        std::uint32_t cfg;
        std::vector<std::string> warnings;
    };
    // The upper half holds the ICIs less one, the lower half the interrupts less one: 3 and 11
    // give 0x0002000A. Counts past the limits are clamped, so 65536 interrupts read as 0x1AB =
    // 427, meaning 428, and 20 ICIs as 0xF, meaning 16. No shared interrupts at all read as all
    // ones.
    Case const cases[] = {
        {"no shared interrupts", {{"num_shd_int", "0"}, {"num_ici", "3"}}, 0xFFFFFFFF, {}},
        {"11 interrupts, 3 ICIs", {{"num_shd_int", "11"}, {"num_ici", "3"}}, 0x0002000A, {}},
        {"absent counts", {{"num_shd_int", kAbsent}, {"num_ici", kAbsent}}, 0x00010001, {}},
        {"too many interrupts", {{"num_shd_int", "65536"}}, 0x000201AB, {}},
        {"too many ICIs", {{"num_ici", "20"}}, 0x000F003F, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Capturing starts before the router is built because the notice about a clamped count is
        // printed during construction and does not go to the parent.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::map<std::string, std::string> params = c.params;
        RouterRig rig(params);
        std::string const printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.cfg, rig.read(RTR_CFG));
        EXPECT_EQ(2u, rig.read(CAP));
        // The two clamped rows are recognised by their expected register value, and the others
        // must not print either notice.
        bool const clamped = c.cfg == 0x000201AB || c.cfg == 0x000F003F;
        EXPECT_EQ(clamped, printed.find(c.cfg == 0x000201AB ? "num_shd_int 65536" : "num_ici 20") != std::string::npos)
            << printed;
    }
}

// With num_shd_int clamped, a selection beyond the tables touches nothing.
TEST(InterruptRouter, ASelectionBeyondTheTablesTouchesNothing)
{
    // Only keeps the notice about the clamped count out of the test's output; its text is checked
    // in the test of the configuration register.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RouterRig rig(Overrides{{"num_shd_int", "65536"}});
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // SEL itself stores the number without a check; it is the three windows behind it that answer
    // 0, ignore writes and report.
    rig.write(SEL, 500);
    EXPECT_EQ(500u, rig.read(SEL));
    EXPECT_EQ(0u, rig.read(INFO));
    EXPECT_EQ(0u, rig.read(CFG));
    EXPECT_EQ(0u, rig.read(LCTRL));
    EXPECT_EQ(1u, rig.write(CFG, 0xF));
    EXPECT_EQ(1u, rig.write(LCTRL, 0x80000000));
    // One message for each access above, in the same order: three reads, then two writes.
    std::vector<std::string> const expected = {
        "Read error: shd_int_sel.reg_data > NUM_SHD_INT. shd_int_info[shd_int_sel.reg_data].reg_data fields are "
        "RAZ/WI\n",
        "Read error: shd_int_sel.reg_data > NUM_SHD_INT. shd_int_cfg[shd_int_sel.reg_data].reg_data fields are "
        "RAZ/WI\n",
        "Read error: shd_int_sel.reg_data > NUM_SHD_INT. shd_int_lctrl[shd_int_sel.reg_data].reg_data fields are "
        "RAZ/WI\n",
        "Write error: shd_int_sel.reg_data > NUM_SHD_INT. shd_int_cfg[shd_int_sel.reg_data].reg_data fields are "
        "RAZ/WI\n",
        "Write error: shd_int_sel.reg_data > NUM_SHD_INT. shd_int_lctrl[shd_int_sel.reg_data].reg_data fields are "
        "RAZ/WI\n",
    };
    EXPECT_EQ(expected, rig.messages);
    // An access through such a selection is reported but does not count as a refusal, so nothing
    // is recorded, and the writes above were answered with OK.
    EXPECT_EQ(0u, rig.read(TMP_ST));
    // The last valid element still has its initial value, so the writes made with 500 selected did
    // not end up there.
    rig.write(SEL, 427);
    EXPECT_EQ(0xFu, rig.read(CFG));
    // SEL keeps the low 16 bits: 0x12345 is stored as 0x2345.
    rig.write(SEL, 0x12345);
    EXPECT_EQ(0x2345u, rig.read(SEL));
}

TEST(InterruptRouter, DiagnosticsPrintOneLinePerInterface)
{
    // Without a reset the route is 0xF, which the expected text shows, and two ICIs give two
    // lines.
    RouterRig rig(Overrides{{"diagnostics", "4"}, {"num_ici", "2"}}, false);
    // Started after construction so that only what the drive prints is compared.
    testing::internal::CaptureStdout();
    rig.drive(5, zg::Signal::Set);
    std::string const printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ("Interrupt_Router::setOutInterrupts(): ICI: 0, Interrupt Num: 5, Interrupt Route: 0xf, Signal State: "
              "Set\n"
              "Interrupt_Router::setOutInterrupts(): ICI: 1, Interrupt Num: 5, Interrupt Route: 0xf, Signal State: "
              "Set\n",
              printed);
    // Level 3 is one below the level that prints these lines.
    RouterRig quiet(Overrides{{"diagnostics", "3"}});
    testing::internal::CaptureStdout();
    quiet.drive(9, zg::Signal::Clear);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// Every refusal: its message, its record in INT_RTR_TMP_ST, the tamper
// interrupt and the abort of the write while INT_RTR_CTRL is 1.
TEST(InterruptRouter, RefusedAccessesAreRecordedAndRaiseTamper)
{
    struct Case
    {
        char const* what;
        std::uint32_t lockdownState;  // written to LD_CTRL first
        bool lockdownInput;
        std::uint32_t lctrl;  // written to SHD_INT_LCTRL[0] before the lockdown
        std::uint64_t offset;
        std::uint32_t data;
        std::uint32_t master;
        char const* message;
        std::uint32_t tmpSt;
    };
    // A record is bit 31 plus the offset of the refused access shifted left by two: CFG at 0x104
    // gives 0x80000410, and TMP_ST at 0xE90 gives 0x80003A40. INT_RTR_CTRL is at offset 0, so its
    // record is bit 31 alone, and it is refused without a message.
    Case const cases[] = {
        {"CFG under Full", 3, false, 0, CFG, 0x1, 0,
         "Write error: shd_int_cfg[shd_int_sel.reg_data].reg_data cannot be updated when lockdown state is Full\n",
         0x80000410},
        {"CFG of a locked element", 0, false, 0x80000000, CFG, 0x1, 0,
         "Write error: shd_int_cfg[shd_int_sel.reg_data].reg_data cannot be updated when "
         "shd_int_lctrl[shd_int_sel.reg_data].reg_data.LOCK is set\n",
         0x80000410},
        {"CFG of a locked element under Partial", 2, false, 0x80000000, CFG, 0x1, 0,
         "Write error: shd_int_cfg[shd_int_sel.reg_data].reg_data cannot be updated when "
         "shd_int_lctrl[shd_int_sel.reg_data].reg_data.LOCK is set\n",
         0x80000410},
        {"LCTRL under Full", 3, false, 0, LCTRL, 0x80000000, 0,
         " Cannot update shd_int_lctrl[shd_int_sel.reg_data].reg_data.LOCK when lockdown state is Full\n", 0x80000420},
        {"unlock under Partial", 2, false, 0x80000000, LCTRL, 0x0, 0,
         " Cannot unlock shd_int_lctrl[shd_int_sel.reg_data].reg_data.LOCK when lockdown state is Partial\n",
         0x80000420},
        {"LD_CTRL under Full with LOCK", 3, true, 0, LD_CTRL, 0x0, 0,
         "Write error:ld_ctrl.reg_data.LOCK is not updateable when lockdown state is Partial/Full\n", 0x80000040},
        {"INT_RTR_CTRL under Partial", 2, false, 0, CTRL, 0x0, 0, nullptr, 0x80000000},
        {"TMP_ST written by another master", 0, false, 0, TMP_ST, 0xC0000000, 5,
         "Write error: int_rtr_tmp_st.reg_data cannot be accessed by master with ID:\n5\n", 0x80003A40},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new router for each row: element 0 is selected, the record is empty, and INT_RTR_CTRL
        // has its value of 1 that makes refused writes abort.
        RouterRig rig;
        // The element's lock has to be written before the lockdown state, because under Full this
        // write would itself be refused and recorded.
        rig.write(LCTRL, c.lctrl);
        rig.write(LD_CTRL, c.lockdownState);
        if (c.lockdownInput)
            rig.lockdown.setValue(zg::Signal::Set);
        // The register's value is kept to show below that the refused write changed nothing.
        // TMP_ST is left out because the refusal itself changes it.
        std::uint32_t const before = c.offset == TMP_ST ? 0 : rig.read(c.offset);
        // Drops whatever the preparation reported, so that only the refused access is compared.
        rig.messages.clear();
        ASSERT_FALSE(rig.tamper.asserted());
        EXPECT_EQ(2u, rig.write(c.offset, c.data, c.master));
        std::vector<std::string> const expected =
            c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        EXPECT_EQ(expected, rig.messages);
        // Read as master 0, which may access the record, even in the row where master 5 made the
        // refused write.
        EXPECT_EQ(c.tmpSt, rig.read(TMP_ST));
        EXPECT_TRUE(rig.tamper.asserted());
        if (c.offset != TMP_ST) {
            EXPECT_EQ(before, rig.read(c.offset));
        }
        // A second refusal marks the overflow and keeps the first record.
        rig.write(c.offset, c.data, c.master);
        EXPECT_EQ(c.tmpSt | 0x40000000, rig.read(TMP_ST));
    }
}

TEST(InterruptRouter, TheRecordIsClearedOnlyByTheAccessMaster)
{
    RouterRig rig(Overrides{{"rw_access", "0"}});
    // Under Full the first CFG write makes the record and the second sets the overflow bit 30,
    // which gives 0xC0000410.
    rig.write(LD_CTRL, 3);
    rig.write(CFG, 1);
    rig.write(CFG, 1);
    ASSERT_EQ(0xC0000410u, rig.read(TMP_ST));
    // Another master can neither read nor clear it, and is recorded itself.
    EXPECT_EQ(0u, rig.read(TMP_ST, 5));
    EXPECT_EQ("Read error: int_rtr_tmp_st.reg_data cannot be accessed by master with ID:\n5\n", rig.messages.back());
    // The refused read by master 5 finds the record occupied, so the entry for CFG stays and the
    // overflow bit is already set.
    EXPECT_EQ(0xC0000410u, rig.read(TMP_ST));
    // Writing a 1 to bit 31 clears that bit, and the tamper interrupt falls with it although bit
    // 30 has not been cleared yet.
    EXPECT_EQ(1u, rig.write(TMP_ST, 0x80000000));
    EXPECT_FALSE(rig.tamper.asserted());
    // Bit 30 alone left set: the record reads 0.
    EXPECT_EQ(0u, rig.read(TMP_ST));
    // Clears the leftover overflow bit, so the refusal that follows is recorded as a first one,
    // with bit 30 clear.
    rig.write(TMP_ST, 0x40000000);
    rig.write(TMP_ST, 0x80000000, 5);
    EXPECT_EQ(0x80003A40u, rig.read(TMP_ST));
    EXPECT_TRUE(rig.tamper.asserted());
    // A reset clears the record and the tamper interrupt.
    rig.resetIn.setValue(zg::Signal::Set);
    EXPECT_EQ(0u, rig.read(TMP_ST));
    EXPECT_FALSE(rig.tamper.asserted());
}

TEST(InterruptRouter, WithoutAbortsRefusedWritesAnswerOkAndAreStillRecorded)
{
    RouterRig rig;
    // With 0 in this register a refused write is answered with 1 instead of 2; the record and the
    // tamper interrupt are not affected.
    EXPECT_EQ(1u, rig.write(CTRL, 0));
    rig.write(LD_CTRL, 3);
    EXPECT_EQ(1u, rig.write(CFG, 1));
    EXPECT_EQ(0x80000410u, rig.read(TMP_ST));
    EXPECT_TRUE(rig.tamper.asserted());
    // Under Full (not Partial) INT_RTR_CTRL stays writable.
    EXPECT_EQ(1u, rig.write(CTRL, 0xFFFFFFFF));
    // Only bit 0 is kept from the all-ones write.
    EXPECT_EQ(1u, rig.read(CTRL));
}

// The lockdown state and its LOCK bit, which mirrors the input also after a
// write, so that software cannot leave a lockdown the input holds.
TEST(InterruptRouter, LockdownStateAndInput)
{
    RouterRig rig;
    // State 1 is not taken over and the register stays at 0, though the write is answered with OK.
    EXPECT_EQ(1u, rig.write(LD_CTRL, 1));
    EXPECT_EQ(0u, rig.read(LD_CTRL));
    // 7 includes bit 2, the LOCK bit, which software cannot set: what remains is 3, Full. Once the
    // input is raised the same register reads 3 + 4 = 7.
    rig.write(LD_CTRL, 7);
    EXPECT_EQ(3u, rig.read(LD_CTRL));
    rig.lockdown.setValue(zg::Signal::Set);
    EXPECT_EQ(7u, rig.read(LD_CTRL));
    rig.lockdown.setValue(zg::Signal::Clear);
    EXPECT_EQ(3u, rig.read(LD_CTRL));
    // With the input clear, software may step down from Full to Partial.
    rig.write(LD_CTRL, 2);
    EXPECT_EQ(2u, rig.read(LD_CTRL));

    RouterRig held;
    // The input alone sets LOCK without locking anything down. State 0 with LOCK can still be
    // raised to Full, but from there the write of 0 is aborted.
    held.lockdown.setValue(zg::Signal::Set);
    EXPECT_EQ(4u, held.read(LD_CTRL));
    EXPECT_EQ(1u, held.write(LD_CTRL, 3));
    EXPECT_EQ(7u, held.read(LD_CTRL));
    EXPECT_EQ(2u, held.write(LD_CTRL, 0));
    EXPECT_EQ(7u, held.read(LD_CTRL));
    held.write(SEL, 0);
    EXPECT_EQ(2u, held.write(CFG, 0));
    // Element 0 keeps its route of 3 AND 1 = 1.
    EXPECT_EQ(1u, held.read(CFG));
}

// What the lockdown extension level leaves of the register file.
TEST(InterruptRouter, LowerLockdownLevelsOfferLess)
{
    RouterRig one(Overrides{{"lde_lvl", "1"}});
    // At level 1 the per-element lock reads 0 without a message, while a write to it is reported,
    // answered with OK and not recorded. The lockdown state itself still works.
    EXPECT_EQ(0u, one.read(LCTRL));
    EXPECT_TRUE(one.messages.empty());
    EXPECT_EQ(1u, one.write(LCTRL, 0x80000000));
    EXPECT_EQ(
        (std::vector<std::string>{" Shared Interrupt Lockdown Interface not available for LDE_LVL other than two\n"}),
        one.messages);
    EXPECT_FALSE(one.tamper.asserted());
    EXPECT_EQ(1u, one.write(LD_CTRL, 2));
    EXPECT_EQ(2u, one.read(LD_CTRL));

    RouterRig zero(Overrides{{"lde_lvl", "0"}});
    // At level 0 the lockdown state cannot be set, so the CFG write further down goes through:
    // 0xFF cut to element 0's possible destinations is 3.
    EXPECT_EQ(1u, zero.write(LD_CTRL, 3));
    EXPECT_EQ(0u, zero.read(LD_CTRL));
    EXPECT_EQ(0u, zero.read(TMP_ST));
    EXPECT_EQ(1u, zero.write(CFG, 0xFF));
    EXPECT_EQ(0x3u, zero.read(CFG));
    // One message each for the write of LD_CTRL, its read, and the read of TMP_ST, in that order;
    // the CFG accesses add none.
    std::vector<std::string> const expected = {
        " Lockdown Interface not available for LDE_LVL other than 1 and 2\n",
        "Read error: ld_ctrl.reg_data is reserved when LDE.1 or LDE.2 is not implemented\n",
        "Register not available when LDE_LVL is zero\n",
    };
    EXPECT_EQ(expected, zero.messages);
    EXPECT_EQ(0u, zero.read(CAP));
}

TEST(InterruptRouter, AccessesOutsideTheRegistersAreReported)
{
    RouterRig rig;
    std::uint64_t value = 0;
    // Called on the bus directly because the rig's helpers do not pass the last argument. With 1
    // or 2 there the access aborts without a message, and the write leaves LD_CTRL at 0.
    EXPECT_EQ(2u, rig.bus.read(0x000, value, 1));
    EXPECT_EQ(2u, rig.bus.read(0x002, value, 2));
    EXPECT_EQ(2u, rig.bus.write(0x010, 3, 1));
    EXPECT_EQ(0u, rig.read(LD_CTRL));
    EXPECT_TRUE(rig.messages.empty());
    // An offset without a register reads 0 and is reported, but the access does not abort.
    EXPECT_EQ(0u, rig.read(0x004));
    // This offset can be read but not written: the write is reported as an invalid address,
    // answered with OK and leaves the 0x74 in place.
    EXPECT_EQ(1u, rig.write(0xFE0, 0));
    EXPECT_EQ(0x74u, rig.read(0xFE0));
    EXPECT_EQ(0xB1u, rig.read(0xFFC));
    // A write to INFO is ignored without a message, so it does not appear in the list below; 3 is
    // what element 0 may reach.
    EXPECT_EQ(1u, rig.write(INFO, 0));
    EXPECT_EQ(0x3u, rig.read(INFO));
    EXPECT_EQ((std::vector<std::string>{"Read access error: Invalid address 0x4\n",
                                        "Write access error: Invalid address 0xfe0\n"}),
              rig.messages);
    EXPECT_FALSE(rig.tamper.asserted());
}

}  // namespace test_interrupt_router_detail
