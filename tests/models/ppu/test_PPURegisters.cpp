// The power policy unit's register window as software and a debugger reach
// it: access rules and their traces, the identification and capability
// registers, the reset order and the factory's description.

#include "Framework/components/VOKAInterface.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include "tests/models/ppu/PpuRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace test_ppu_registers_detail {

using namespace ppu_test;

// Only aligned 32-bit accesses reach a register; the others abort untraced.
TEST(PPURegisters, OnlyAligned32BitAccessesReachTheMap)
{
    // A null event stands for an access that must leave no trace at all. Status 2 marks an abort
    // for a wrong width or alignment. Status 1 marks a completed access, and that includes the
    // refused ones: a missing register and a write to a read-only one still complete and differ
    // from a plain success only in their trace.
    struct Case
    {
        char const* what;
        std::uint64_t offset;
        // The width is two to this power in bytes: 1 is a 16-bit access, 2 a 32-bit access and 3 a
        // 64-bit access.
        std::int32_t log2Size;
        bool write;
        std::uint8_t status;
        char const* event;
    };
    Case const cases[] = {
        {"16-bit read at 0", 0x0, 1, false, 2, nullptr},
        {"32-bit read at 2", 0x2, 2, false, 2, nullptr},
        {"64-bit read at 0", 0x0, 3, false, 2, nullptr},
        {"16-bit write at 0x24", 0x24, 1, true, 2, nullptr},
        {"32-bit write at 0x26", 0x26, 2, true, 2, nullptr},
        {"read without register", 0xC, 2, false, 1, "PPU_AccessToUnimplementedRegister READ=1 ADDR=0xc"},
        {"write without register", 0xC, 2, true, 1, "PPU_AccessToUnimplementedRegister READ=0 ADDR=0xc"},
        {"read at the window's end", 0xFFFC, 2, false, 1, "PPU_AccessToUnimplementedRegister READ=1 ADDR=0xfffc"},
        {"write to a read-only register", 0xFE0, 2, true, 1, "PPU_WriteToReadOnlyRegister ADDR=0xfe0"},
        {"read of PPU_PTCR", 0x24, 2, false, 1, "PPU_RegRead REG_OFFSET=0x24 VALUE=0x0 REG_NAME=PPU_PTCR"},
    };
    // All rows run on one unit, so an effect of an earlier write would still be there for the last
    // row and for the checks after the loop. Only the recorded events are dropped between rows.
    PpuRig rig;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        rig.forget();
        // A non-zero start value makes it visible that a completed read really delivers 0 rather
        // than leaving the buffer alone.
        std::uint64_t value = 0x1234;
        std::uint8_t const status =
            c.write ? rig.bus.write(c.offset, 0xFFFFFFFF, c.log2Size) : rig.bus.read(c.offset, value, c.log2Size);
        EXPECT_EQ(c.status, status);
        // This covers the refused reads and also the good read of PPU_PTCR, whose content is 0
        // here. After an abort the value is left unchecked.
        if (!c.write && status == 1) {
            EXPECT_EQ(0u, value);
        }
        // The whole list is compared, so a second event for the same access fails the row just as
        // a missing one does.
        std::vector<std::string> const expected =
            c.event != nullptr ? std::vector<std::string>{c.event} : std::vector<std::string>{};
        EXPECT_EQ(expected, rig.trace->events);
    }
    // The write rows all carried 0xFFFFFFFF. PTCR still at 0 and PIDR0 still at 0xB6 show that
    // neither an aborted nor a refused write changed a register.
    EXPECT_EQ(0u, rig.unit->readRegister(PTCR));
    EXPECT_EQ(0xB6u, rig.read(PIDR0));
}

// The unit's side effect runs before the write is traced; a refused policy
// is still traced as a write, with equal old and new values.
TEST(PPURegisters, AWriteIsTracedAfterItsSideEffects)
{
    PpuRig rig;
    // Policy 0xB is not supported with the default parameters, so PWPR stays at 0. The order of
    // the two events is the point of this check: the status of the transition comes first, then
    // the write with VALUE and UPDATED_VALUE both 0x0.
    rig.write(PWPR, 0xB);
    std::vector<std::string> const expected = {
        "transition_status STATUS=TRANS_UNSUPPORTED",
        "PPU_RegWrite REG_OFFSET=0x0 VALUE=0x0 UPDATED_VALUE=0x0 REG_NAME=PPU_PWPR",
    };
    EXPECT_EQ(expected, rig.trace->events);
    rig.forget();
    // UPDATED_VALUE is what the register holds afterwards, not the word on the bus: 0xFFFFFFFF is
    // written, bits 31:24 are dropped, and 0xffffff is traced.
    rig.write(DCDR0, 0xFFFFFFFF);
    EXPECT_EQ(
        (std::vector<std::string>{"PPU_RegWrite REG_OFFSET=0x170 VALUE=0x0 UPDATED_VALUE=0xffffff REG_NAME=PPU_DCDR0"}),
        rig.trace->events);
}

// A debugger reaches the registers through the bus path: same value, same
// trace, and a refused read still succeeds with 0.
TEST(PPURegisters, DebugAccessesTakeTheBusPath)
{
    PpuRig rig;
    std::uint32_t value = 0;
    // The hook reports success as 0, whereas a completed bus access has status 1. Offset 0x30 is
    // IMR, which holds 0x3A after reset.
    EXPECT_EQ(0u, tq::VOKAInterface::invokeRegisterReadHook(&rig.unit->view(), 0x30, &value, 4, true));
    EXPECT_EQ(0x3Au, value);
    EXPECT_EQ(0x3Au, rig.read(IMR));
    // One event comes from the hook and one from the bus read after it. Their equality means that
    // a trace consumer cannot tell a debugger's read from a software read.
    ASSERT_EQ(2u, rig.trace->events.size());
    EXPECT_EQ("PPU_RegRead REG_OFFSET=0x30 VALUE=0x3a REG_NAME=PPU_IMR", rig.trace->events[0]);
    EXPECT_EQ(rig.trace->events[0], rig.trace->events[1]);
    rig.forget();
    // The value is preset so that the 0 expected below must have been stored by the refused read.
    value = 0x1234;
    EXPECT_EQ(0u, tq::VOKAInterface::invokeRegisterReadHook(&rig.unit->view(), 0xC, &value, 4, true));
    EXPECT_EQ(0u, value);
    // This is the same unsupported policy as in the bus write test. The hook returns 0 although
    // PWPR does not take the value, and the side effect on the transition status happens for a
    // debugger too.
    std::uint32_t const policy = 0xB;
    EXPECT_EQ(0u, tq::VOKAInterface::invokeRegisterWriteHook(&rig.unit->view(), 0x0, &policy, true));
    EXPECT_EQ((std::vector<std::string>{"PPU_AccessToUnimplementedRegister READ=1 ADDR=0xc",
                                        "transition_status STATUS=TRANS_UNSUPPORTED",
                                        "PPU_RegWrite REG_OFFSET=0x0 VALUE=0x0 UPDATED_VALUE=0x0 REG_NAME=PPU_PWPR"}),
              rig.trace->events);

    // There is room for two more entries than the unit has registers, so the count of 38 is not
    // merely the size of the array.
    vexal::VOKARegInfo_t infos[40];
    std::uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, rig.unit->view().VOKARegGetMap(0xFFFFFFFFu, 0, 40, &count, infos));
    ASSERT_EQ(38u, count);
    EXPECT_STREQ("PPU_PWPR", infos[0].name);
    EXPECT_EQ(vexal::VOKA_REG_READ_WRITE, infos[0].attribute);
    EXPECT_STREQ("PPU_PWSR", infos[2].name);
    EXPECT_EQ(vexal::VOKA_REG_READ_ONLY, infos[2].attribute);
    EXPECT_STREQ("PPU_CIDR_3", infos[37].name);
    EXPECT_EQ(32u, infos[37].bitsWide);
}

// The identification and capability registers after reset, from the
// parameters.
TEST(PPURegisters, IdentificationFollowsTheParameters)
{
    struct Case
    {
        char const* what;
        // The parameters that differ from the defaults, as text. An empty map gives the default
        // unit.
        std::map<std::string, std::string> params;
        std::uint32_t idr0;
        std::uint32_t idr1;
    };
    // The last row shows how a hidden reset value combines with the computed bits. From all ones,
    // IDR0 keeps 0x00A40A00 and the parameters add the default 0x00030100, giving 0x00A70B00. IDR1
    // keeps 0x1373 and adds 0x4, giving 0x1377. In the row before it, turning the lock off removes
    // bit 2 of IDR1 and op_active_cfg sets bit 10.
    Case const cases[] = {
        {"defaults", {}, 0x00030100, 0x00000004},
        {"full set",
         {{"func_ret", "2"},
          {"mem_off", "1"},
          {"full_ret", "2"},
          {"mem_ret", "2"},
          {"logic_ret", "2"},
          {"dynamic_off", "1"},
          {"dynamic_on", "1"},
          {"dynamic_warm_reset", "1"},
          {"num_opmode_cfg", "3"}},
         0x3D53F530,
         0x00000004},
        {"logic retention needs a P-channel", {{"logic_ret", "2"}, {"device_channels", "1"}}, 0x00030101, 0x00000004},
        {"emulated off is not announced", {{"off_emu", "2"}}, 0x00030100, 0x00000004},
        {"no lock, independent operating inputs",
         {{"lock_support", "0"}, {"op_active_cfg", "1"}},
         0x00030100,
         0x00000400},
        {"hidden reset values keep their own bits",
         {{"ppu_idr0_reset_value", "0xFFFFFFFF"}, {"ppu_idr1_reset_value", "0xFFFFFFFF"}},
         0x00A70B00,
         0x00001377},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Parameters are handed over when the unit is built, so each row needs a unit of its own.
        PpuRig rig(ppuParams(c.params));
        EXPECT_EQ(c.idr0, rig.read(IDR0));
        EXPECT_EQ(c.idr1, rig.read(IDR1));
        // These two are the same in every row: they do not depend on the parameters tried here.
        EXPECT_EQ(0x43Bu, rig.read(IIDR));
        EXPECT_EQ(0x11u, rig.read(AIDR));
    }
}

// Storage registers keep just their implemented bits, read-only ones ignore writes, and the status
// registers stay at 0 through a change of policy. The port lookup at the end gives null for names
// the unit does not offer.
TEST(PPURegisters, StorageAndStatusRegistersKeepTheirRules)
{
    PpuRig rig;
    rig.write(DCDR0, 0xFFFFFFFF);
    EXPECT_EQ(0x00FFFFFFu, rig.read(DCDR0));
    rig.write(PIDR0, 0);
    EXPECT_EQ(0xB6u, rig.read(PIDR0));
    // The policy goes to 0x8 and back to 0x0 with a write to PWCR in between. Neither MISR nor
    // STSR may show anything afterwards.
    rig.write(PWPR, 0x8);
    rig.write(PWCR, 0x1);
    rig.write(PWPR, 0x0);
    EXPECT_EQ(0u, rig.read(MISR));
    EXPECT_EQ(0u, rig.read(STSR));
    EXPECT_EQ(nullptr, rig.unit->findPort("smpen"));
    EXPECT_EQ(nullptr, rig.unit->findPort("standbywfi"));
    EXPECT_NE(nullptr, rig.unit->findPort("wakerequest"));
}

// The registers are back at their reset values before the unit's own reset
// runs, so the masks it sets land on top of them.
TEST(PPURegisters, ResetRestoresRegistersBeforeThePolicyReset)
{
    // With 0x1 as the registers' own reset value, the order becomes visible: 0x1 combined with the
    // unit's 0x3A gives 0x3B for IMR, and 0x1 with 0x1E gives 0x1F for AIMR. If the registers were
    // restored last, both would read 0x1.
    PpuRig rig(ppuParams({{"ppu_imr_reset_value", "0x1"}, {"ppu_aimr_reset_value", "0x1"}}));
    EXPECT_EQ(0x3Bu, rig.read(IMR));
    EXPECT_EQ(0x1Fu, rig.read(AIMR));
    // The registers are moved away from their reset values first, so the values read after the
    // reset cannot be leftovers from construction.
    rig.write(IMR, 0);
    rig.write(IESR, 0x3);
    rig.write(PTCR, 0x3);
    rig.unit->resetComponent();
    EXPECT_EQ(0x3Bu, rig.read(IMR));
    EXPECT_EQ(0u, rig.read(IESR));
    EXPECT_EQ(0u, rig.read(PTCR));
    // Without the two parameters the registers show the unit's masks alone.
    PpuRig plain;
    EXPECT_EQ(0x3Au, plain.read(IMR));
    EXPECT_EQ(0x1Eu, plain.read(AIMR));
}

TEST(PPURegisters, FactoryDescribesTheUnitAndItsParameters)
{
    // The test holds a reference to the factory and gives it back at the end. The entry and the
    // parameter descriptions are read before that.
    auto* const factory = PPUv1ComponentFactory<PPUv1NS::PPUv1BaseRegisters>::create();
    ASSERT_EQ(1u, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    EXPECT_STREQ("PPUv1", entry->targetInfo->targetName);
    EXPECT_STREQ("unreleased", entry->targetInfo->version);
    EXPECT_STREQ("Orvan Power Policy Unit (PPU) architectural model", entry->targetInfo->description);
    EXPECT_STREQ("Peripheral", entry->targetInfo->componentType);
    ASSERT_EQ(23u, entry->parameterCount);
    struct Row
    {
        // The id is also the position of the parameter in the entry's array, so the rows can pick
        // samples without listing all 23.
        std::uint32_t id;
        char const* name;
        std::int64_t maximum;
        std::int64_t defaultValue;
        char const* description;
    };
    Row const rows[] = {
        {0, "is_core_ppu", 1, 0, "PPU is core_ppu type which means wake_request would wait till PPU is OFF/OFF_EMU"},
        {1, "device_channels", 8, 0, "Number of device channels (0: P-Channel, 1-8: Q-Channels)"},
        {4, "func_ret", 2, 0,
         "Functional Retention (0: not supported, 1: static mode only, 2: both dynamic & static mode)"},
        {13, "logic_ret", 2, 0, "Logic Retention (0: not supported, 1: static, 2: dynamic)"},
        {17, "default_op_policy", 15, 0, "Default operating policy"},
        {20, "lock_support", 1, 1, "Whether to support OFF lock feature"},
        {21, "RevD_support", 1, 1, "Whether to support Rev D locked IRQ"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[row.id];
        EXPECT_STREQ(row.name, info.name);
        EXPECT_EQ(row.maximum, info.maxValue);
        EXPECT_EQ(row.defaultValue, info.defaultValue);
        EXPECT_STREQ(row.description, info.description);
        // Zero means that the parameter cannot be changed while the simulation runs.
        EXPECT_EQ(0u, info.isRunTime);
    }
    // The last parameter is a string. Its default is kept in defaultString, so it does not fit the
    // numeric rows above.
    EXPECT_STREQ("revision", entry->parameterInfos[22].name);
    EXPECT_STREQ("r1p1", entry->parameterInfos[22].defaultString);
    factory->dereference();
}

// The sources as a trace consumer lists them (by name).
TEST(PPURegisters, TraceSourcesAreDescribed)
{
    PpuRig rig;
    zg::ComponentTrace& trace = rig.unit->view().getComponentTrace();
    // The order is by character code, in which capitals come before small letters. That is why the
    // PPU_ sources precede key_registers_value_when_power_state_change.
    std::vector<std::string> const names = {"PPU_AccessToUnimplementedRegister",
                                            "PPU_ReadToWriteOnlyRegister",
                                            "PPU_RegRead",
                                            "PPU_RegWrite",
                                            "PPU_WriteToReadOnlyRegister",
                                            "key_registers_value_when_power_state_change",
                                            "lock_status",
                                            "pactive_port_status",
                                            "receive_wakerequest",
                                            "transition_status",
                                            "wakerequest_failed"};
    EXPECT_EQ(names, rig.trace->sourceNames());
    RUVO::v1::TraceSource* const unimplemented = trace.GetTraceSource("PPU_AccessToUnimplementedRegister");
    EXPECT_STREQ("DISPLAY PPU Register %{READ:(WRITE|READ)} to address: %{ADDR} FAILED as the register is "
                 "unimplemented.",
                 unimplemented->GetDescription());
    // The display text picks a word by this field, WRITE for 0 and READ for 1, so the field has to
    // be a bool.
    EXPECT_EQ(RUVO::v1::kFieldBool, unimplemented->GetFieldByIndex(0)->GetType());
    RUVO::v1::TraceSource* const pactive = trace.GetTraceSource("pactive_port_status");
    EXPECT_STREQ("Detected PACTIVE port signal change %{PORT_STATUS} with value %{SIG_VALUE:x}.",
                 pactive->GetDescription());
    EXPECT_STREQ("RECEIVE_WAKEUP_SIG", pactive->GetFieldByIndex(0)->LookupEnum(2));
    RUVO::v1::TraceSource* const transition = trace.GetTraceSource("transition_status");
    // The seven states are numbered from 0, which makes 6 the last valid index.
    EXPECT_EQ(7u, transition->GetFieldByIndex(0)->GetNumEnumElements());
    EXPECT_STREQ("TRANS_IGNORED", transition->GetFieldByIndex(0)->LookupEnum(6));
}

}  // namespace test_ppu_registers_detail
