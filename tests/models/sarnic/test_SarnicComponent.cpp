// The crypto accelerator component: its factory and target information, its
// children and ports, parameters handed to the core, outputs and reset
// inputs, DISABLE_DEVICE, the trace sources and the debug view.

#include "Framework/trace/sources/RuvoTrace.h"
#include "models/sarnic/SarnicComponentFactory.h"

#include "SarnicRig.h"
#include "tests/support/SignalProbe.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_sarnic_component_detail {

using namespace sarnic_test;
using Events = std::vector<std::string>;

// The table below is compared by position, so the order of the parameters is part of what the
// factory promises, along with their types, defaults and ranges.
TEST(SarnicComponent, FactoryDescribesTheTargetAndItsSeventeenParameters)
{
    SarnicComponentFactory* const factory = SarnicComponentFactory::create();
    ASSERT_EQ(1u, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const* const entry = factory->getTargetInfo(0);
    // An empty name finds the factory's single entry.
    EXPECT_EQ(entry, factory->findTargetInfo(""));
    EXPECT_STREQ("Sarnic", entry->targetInfo->targetName);
    EXPECT_STREQ("Sarnic Model", entry->targetInfo->description);
    EXPECT_STREQ("", entry->targetInfo->instanceName);
    EXPECT_STREQ("Peripheral", entry->targetInfo->componentType);
    EXPECT_STREQ("11.23.25", entry->targetInfo->version);
    // Which columns count depends on the type: a string parameter is checked by its text only, a
    // bool by its default value, and an integer by default, minimum and maximum.
    struct Expected
    {
        char const* name;
        vexal::VOKAParamType_t type;
        char const* text;
        std::int64_t value;
        std::int64_t minimum;
        std::int64_t maximum;
    };
    char const* const ones = "0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
    Expected const expected[] = {
        {"DEFAULT_DCU_VAL_LCS_CM", vexal::VOKA_PARAM_STRING, ones, 0, 0, 0},
        {"DEFAULT_DCU_VAL_LCS_DM", vexal::VOKA_PARAM_STRING, ones, 0, 0, 0},
        {"DEFAULT_DCU_VAL_LCS_RMA", vexal::VOKA_PARAM_STRING, ones, 0, 0, 0},
        {"DEFAULT_DCU_VAL_LCS_SECURE", vexal::VOKA_PARAM_STRING, "0x0", 0, 0, 0},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM", vexal::VOKA_PARAM_STRING, ones, 0, 0, 0},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM", vexal::VOKA_PARAM_STRING, ones, 0, 0, 0},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA", vexal::VOKA_PARAM_STRING, ones, 0, 0, 0},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE", vexal::VOKA_PARAM_STRING, ones, 0, 0, 0},
        {"DCU_BITS_IN_SDE_SYNC", vexal::VOKA_PARAM_STRING, "0x90", 0, 0, 0},
        {"DISABLE_DEVICE", vexal::VOKA_PARAM_BOOL, "", 0, 0, 1},
        {"RNG_SEED", vexal::VOKA_PARAM_INT, "", 0, 0, 0xFFFFFFFF},
        {"OTP_READ_MODIFY_WRITE", vexal::VOKA_PARAM_INT, "", 0, 0, 0xFFFFFFFF},
        {"KRTL_VAL", vexal::VOKA_PARAM_STRING, "0x7c5e91b3a2f846d0e3b917c64a2d58f1", 0, 0, 0},
        {"ICV_DCU_RESTRICTION_MASK", vexal::VOKA_PARAM_STRING, "0x0000000000000000ffffffffffffffff", 0, 0, 0},
        {"REMOVE_GHASH_ENGINE", vexal::VOKA_PARAM_BOOL, "", 0, 0, 1},
        {"USER_OTP_FILTERING_DISABLE", vexal::VOKA_PARAM_BOOL, "", 0, 0, 1},
        {"OTP_ADDR_WIDTH_DEF", vexal::VOKA_PARAM_INT, "", 6, 6, 11},
    };
    // This has to be an ASSERT, as the loop below indexes 17 entries and must not run past a
    // shorter table.
    ASSERT_EQ(17u, entry->parameterCount);
    for (std::uint32_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(expected[i].name);
        vexal::VOKAParameterInfo_t const& info = entry->parameterInfos[i];
        EXPECT_STREQ(expected[i].name, info.name);
        EXPECT_EQ(expected[i].type, info.dataType);
        // No parameter may be changed while the simulation runs.
        EXPECT_EQ(0u, info.isRunTime);
        if (expected[i].type == vexal::VOKA_PARAM_STRING) {
            EXPECT_STREQ(expected[i].text, info.defaultString);
            continue;
        }
        EXPECT_EQ(expected[i].value, info.defaultValue);
        // The bounds of a bool are not compared, so the 0 and 1 in those rows are there for the
        // reader only.
        if (expected[i].type == vexal::VOKA_PARAM_INT) {
            EXPECT_EQ(expected[i].minimum, info.minValue);
            EXPECT_EQ(expected[i].maximum, info.maxValue);
        }
    }
    // Entries 16 and 9 are OTP_ADDR_WIDTH_DEF and DISABLE_DEVICE in the table above. The width
    // counts address bits of 4-byte words: 6 bits give 64 words or 256 bytes, and 11 bits give
    // 2048 words or 8192 bytes.
    EXPECT_STREQ("Define OTP address width (0x6=256B, 0x7=512B, 0x8=1024B, 0x9=2048B, 0xa=4096B, 0xb=8192B)",
                 entry->parameterInfos[16].description);
    EXPECT_STREQ("Disable device and ignore all interfaces", entry->parameterInfos[9].description);

    // The context is declared before the component made with it, so it is destroyed after it.
    zg_test::TestSimulationContext context;
    std::unique_ptr<zg::ComponentBase> made(factory->instantiate("top:cc", &context, zg::Params()));
    // The test gives up its reference to the factory here; the component made above is owned by
    // the unique_ptr and is still used afterwards.
    factory->dereference();
    EXPECT_NE(nullptr, dynamic_cast<ns_Sarnic::Sarnic*>(made.get()));
}

TEST(SarnicComponent, ChildrenCarryTheInstanceNameAndEveryPortIsPublished)
{
    SarnicRig rig;
    std::vector<std::string> names;
    // Despite its name the list holds the bus masters too, after the two slaves. The colons of the
    // instance path come out as dots in the hierarchical name.
    for (zg::ComponentBase* child : rig.unit->getBusSlaves())
        names.push_back(child->getHierarchicalName());
    // Named "top:cc:<suffix>": the instance path with the suffix below it.
    Events const expected = {"top.cc.wendra_s_bus_slave", "top.cc.wendra_code_bus_slave", "top.cc.wendra_m_bus_master",
                             "top.cc.wendra_nvm_bus_master"};
    EXPECT_EQ(expected, names);
    for (char const* name : {"wendra_s", "wendra_code", "wendra_m", "wendra_nvm", "irq", "is_idle", "core_clk",
                             "sys_rst_n", "po_reset_n", "dcu_en[0]", "dcu_en[127]", "lcs"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(nullptr, rig.unit->findPort(name));
    }
    // The enable outputs are numbered 0 to 127, so index 128 is the first without a port.
    EXPECT_EQ(nullptr, rig.unit->findPort("dcu_en[128]"));
}

TEST(SarnicComponent, EachParameterReachesTheCoresSetter)
{
    // The string values are all different, so two setters that were swapped would show. Booleans
    // are given once as "true" and once as "1", and both forms are accepted. DISABLE_DEVICE is
    // left out to show that it stays false when absent.
    zg::Params const params{
        {"DEFAULT_DCU_VAL_LCS_CM", "0x1"},
        {"DEFAULT_DCU_VAL_LCS_DM", "0x2"},
        {"DEFAULT_DCU_VAL_LCS_RMA", "0x3"},
        {"DEFAULT_DCU_VAL_LCS_SECURE", "0x4"},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM", "0x5"},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM", "0x6"},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA", "0x7"},
        {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE", "0x8"},
        {"DCU_BITS_IN_SDE_SYNC", "0x9"},
        {"RNG_SEED", "1234"},
        {"OTP_READ_MODIFY_WRITE", "2"},
        {"KRTL_VAL", "0xA"},
        {"ICV_DCU_RESTRICTION_MASK", "0xB"},
        {"REMOVE_GHASH_ENGINE", "true"},
        {"USER_OTP_FILTERING_DISABLE", "1"},
        {"OTP_ADDR_WIDTH_DEF", "11"},
    };
    SarnicRig rig(params);
    SarnicConfiguration const& config = rig.core->configuration();
    EXPECT_EQ("0x1", config.DEFAULT_DCU_VAL_LCS_CM);
    EXPECT_EQ("0x2", config.DEFAULT_DCU_VAL_LCS_DM);
    EXPECT_EQ("0x3", config.DEFAULT_DCU_VAL_LCS_RMA);
    EXPECT_EQ("0x4", config.DEFAULT_DCU_VAL_LCS_SECURE);
    EXPECT_EQ("0x5", config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM);
    EXPECT_EQ("0x6", config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM);
    EXPECT_EQ("0x7", config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA);
    EXPECT_EQ("0x8", config.DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE);
    EXPECT_EQ("0x9", config.DCU_BITS_IN_SDE_SYNC);
    EXPECT_FALSE(config.DISABLE_DEVICE);
    EXPECT_EQ(1234u, config.RNG_SEED);
    EXPECT_EQ(2u, config.OTP_READ_MODIFY_WRITE);
    EXPECT_EQ("0xA", config.KRTL_VAL);
    EXPECT_EQ("0xB", config.ICV_DCU_RESTRICTION_MASK);
    EXPECT_TRUE(config.REMOVE_GHASH_ENGINE);
    EXPECT_TRUE(config.USER_OTP_FILTERING_DISABLE);
    EXPECT_EQ(11u, config.OTP_ADDR_WIDTH_DEF);

    // Absent parameters keep the core's initial values.
    SarnicRig bare;
    // The component does not fill in the factory's defaults itself: the table there gives KRTL_VAL
    // a long hex string and the address width a 6, yet a component built without parameters leaves
    // the core at an empty string and 0.
    EXPECT_EQ("", bare.core->configuration().KRTL_VAL);
    EXPECT_EQ(0u, bare.core->configuration().OTP_ADDR_WIDTH_DEF);
}

TEST(SarnicComponent, OutputsDriveAndTraceOnlyWhileConnected)
{
    SarnicRig rig;
    rig.core->irqOutput(true);
    rig.core->idleOutput(true);
    rig.core->dcuEnableOutput(5, true);
    rig.core->lcsOutput(5);
    // The calls above were made with nothing connected, so they leave no event behind.
    EXPECT_EQ(Events{}, rig.trace->events);

    zg_test::SignalProbe irq;
    zg_test::SignalProbe idle;
    zg_test::SignalProbe dcu5;
    zg::ValuePort lcs;
    std::uint32_t lcsValue = 0;
    // The port takes a context pointer and a plain function, so the lambda captures nothing and
    // reaches lcsValue through the pointer bound with it.
    lcs.setValue.bind(&lcsValue, [](void* self, std::uint32_t value) { *static_cast<std::uint32_t*>(self) = value; });
    zg::Port::connectToWithResult(&irq.port, rig.unit->getPort("irq"));
    zg::Port::connectToWithResult(&idle.port, rig.unit->getPort("is_idle"));
    zg::Port::connectToWithResult(&dcu5.port, rig.unit->getPort("dcu_en[5]"));
    zg::Port::connectToWithResult(&lcs, rig.unit->getPort("lcs"));
    rig.core->irqOutput(true);
    rig.core->idleOutput(false);
    rig.core->dcuEnableOutput(5, true);
    // Output 6 has no connection while output 5 does. Only 5 appears in the events, so the
    // connection is checked for each bit and not for the whole group.
    rig.core->dcuEnableOutput(6, true);
    rig.core->lcsOutput(7);
    EXPECT_TRUE(irq.asserted());
    // One drive only: connecting did not replay the idle level sent earlier, and the single drive
    // is the false from above.
    EXPECT_EQ(1, idle.drives);
    EXPECT_FALSE(idle.asserted());
    EXPECT_TRUE(dcu5.asserted());
    EXPECT_EQ(7u, lcsValue);
    Events const expected = {
        "TraceInterfaceIRQ STATUS=1",
        "TraceInterfaceIS_IDLE STATUS=0",
        "TraceInterfaceDCU_EN INDEX=0x5 STATUS=1",
        "TraceInterfaceLCS DATA=0x7",
    };
    EXPECT_EQ(expected, rig.trace->events);
}

TEST(SarnicComponent, ResetInputsAreTracedAndReachTheCoreWithSetAsAsserted)
{
    SarnicRig rig;
    zg::Signal sys;
    zg::Signal po;
    zg::Port::connectToWithResult(&sys, rig.unit->getPort("sys_rst_n"));
    zg::Port::connectToWithResult(&po, rig.unit->getPort("po_reset_n"));
    // The level is passed on as it is: Set reaches the core as true and Clear as false, whatever
    // the _n in the port names suggests. The two inputs are driven in opposite orders, so mixing
    // them up would show.
    sys.setValue(zg::Signal::Set);
    sys.setValue(zg::Signal::Clear);
    po.setValue(zg::Signal::Clear);
    po.setValue(zg::Signal::Set);
    EXPECT_EQ((std::vector<bool>{true, false}), rig.core->systemResets);
    EXPECT_EQ((std::vector<bool>{false, true}), rig.core->powerOnResets);
    Events const expected = {
        "TraceInterfaceSYS_RST_N STATUS=1",
        "TraceInterfaceSYS_RST_N STATUS=0",
        "TraceInterfacePO_RESET_N STATUS=0",
        "TraceInterfacePO_RESET_N STATUS=1",
    };
    EXPECT_EQ(expected, rig.trace->events);
    rig.unit->getControlPort().reset(1);
    // The list holds the control port's reset alone, so the reset signals driven above went by
    // their own route and not through this one.
    EXPECT_EQ(std::vector<int>{1}, rig.core->resetLevels);
}

// Inert does not mean failing: bus accesses still complete with 1, but nothing reaches the core, a
// register, an output or a trace. The core's own transfers are the exception and report false.
TEST(SarnicComponent, DisableDeviceMakesTheComponentInert)
{
    SarnicRig rig(zg::Params{{"DISABLE_DEVICE", "true"}});
    EXPECT_TRUE(rig.core->configuration().DISABLE_DEVICE);
    EXPECT_EQ(Events{}, rig.trace->sourceNames());
    // The 99 shows that the call really writes the count and does not just leave it at 0.
    std::uint32_t count = 99;
    vexal::VOKARegInfo_t info;
    rig.unit->view().VOKARegGetMap(0xFFFFFFFFu, 0, 1, &count, &info);
    EXPECT_EQ(0u, count);

    // The strictest case: each register restricted and the master neither secure nor privileged.
    // The accesses below succeed all the same, because the filter is not consulted.
    rig.core->restrictAll();
    rig.bus.attributes(false, false);
    std::uint32_t value = 0x600DF00D;
    EXPECT_EQ(1, rig.bus.read(reg::aesControl, value));
    EXPECT_EQ(0x600DF00Du, value);
    // A byte read at a misaligned address, and a write on the code port further down, both abort
    // with 2 on an enabled device. Here they answer 1, so those rules are skipped as well.
    EXPECT_EQ(1, rig.bus.read(0x402, value, 0));
    EXPECT_EQ(1, rig.bus.write(reg::contextId, 0x12));
    EXPECT_EQ(1, rig.code.write(0x10, 0x1));
    EXPECT_EQ(0u, rig.core->CC_CTL_CONTEXT_ID.getValue());
    EXPECT_TRUE(rig.core->busReads.empty() && rig.core->busWrites.empty());
    std::uint8_t data[8] = {};
    // False, and with no access recorded on either master: the transfer ends before it gets to the
    // bus.
    EXPECT_FALSE(rig.core->dmaAccess(true, 0x1000, data, 8));
    EXPECT_FALSE(rig.core->nvmAccess(true, 0x0, data, 8));
    EXPECT_TRUE(rig.dma.accesses.empty() && rig.nvm.accesses.empty());

    // The signals are connected first, since an unconnected output would stay silent on an enabled
    // device too and the zero drives would prove nothing.
    zg_test::SignalProbe irq;
    zg::Signal sys;
    zg::Port::connectToWithResult(&irq.port, rig.unit->getPort("irq"));
    zg::Port::connectToWithResult(&sys, rig.unit->getPort("sys_rst_n"));
    rig.core->irqOutput(true);
    sys.setValue(zg::Signal::Set);
    rig.unit->getControlPort().reset(0);
    EXPECT_EQ(0, irq.drives);
    EXPECT_TRUE(rig.core->systemResets.empty());
    EXPECT_TRUE(rig.core->resetLevels.empty());

    // The view's hooks, as a register's callbacks reach them.
    std::uint32_t word = 0x1234;
    ns_Sarnic::SarnicVOKA* const view = &rig.unit->view();
    // A hook returns 0 and leaves the word alone. The write hook is also called with 0x1234, of
    // which an enabled device would have stored 0x34.
    EXPECT_EQ(0u, tq::VOKAInterface::invokeRegisterReadHook(view, reg::contextId, &word, sizeof word, true));
    EXPECT_EQ(0x1234u, word);
    EXPECT_EQ(0u, tq::VOKAInterface::invokeRegisterWriteHook(view, reg::contextId, &word, true));
    EXPECT_EQ(0u, rig.core->CC_CTL_CONTEXT_ID.getValue());
}

TEST(SarnicComponent, FourteenTraceSourcesWithTheirFields)
{
    SarnicRig rig;
    // The component trace lists its sources by name.
    Events const expected = {
        "RegisterRead",
        "RegisterWrite",
        "RunLog",
        "TraceInterfaceCORE_CLK",
        "TraceInterfaceDCU_EN",
        "TraceInterfaceIRQ",
        "TraceInterfaceIS_IDLE",
        "TraceInterfaceLCS",
        "TraceInterfacePO_RESET_N",
        "TraceInterfaceSYS_RST_N",
        "TraceInterfaceWENDRA_CODE",
        "TraceInterfaceWENDRA_M",
        "TraceInterfaceWENDRA_NVM",
        "TraceInterfaceWENDRA_S",
    };
    // The names come back in alphabetical order, not grouped by purpose, so a new source has to be
    // put at its sorted place in this list.
    EXPECT_EQ(expected, rig.trace->sourceNames());
    RUVO::v1::ComponentTraceInterface& trace = rig.unit->view().getComponentTrace();
    RUVO::v1::TraceSource* const write = trace.GetTraceSource("RegisterWrite");
    EXPECT_STREQ("Register write. %{NSECURE:(S|NS)} register write of %{NAME} at %{DATA} to %{OFFSET} updated value "
                 "%{UPDATED} is %{STATUS:(OK|IGNORE)}",
                 write->GetDescription());
    // The fields are looked up by index, and the events expected in the other tests print them in
    // this same order, STATUS first.
    struct Field
    {
        char const* name;
        std::uint32_t type;
        std::uint32_t size;
        char const* description;
    } const fields[] = {
        {"STATUS", RUVO::v1::kFieldBool, 1, "Register of register access"},
        {"OFFSET", RUVO::v1::kFieldUnsigned, 8, "Register access offset"},
        {"NSECURE", RUVO::v1::kFieldBool, 1, "True when the access is not a secure access"},
        {"PRIVILEGED", RUVO::v1::kFieldBool, 1, "True when the access is privileged access"},
        {"DATA", RUVO::v1::kFieldUnsigned, 4, "The data written to the register"},
        {"UPDATED", RUVO::v1::kFieldUnsigned, 4, "Updated value of register"},
        {"REGSTRING", RUVO::v1::kFieldString, 0, "The text description of the register value"},
    };
    ASSERT_EQ(7u, write->GetNumFields());
    for (std::uint32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(fields[i].name);
        RUVO::v1::EventFieldType* const field = write->GetFieldByIndex(i);
        EXPECT_STREQ(fields[i].name, field->GetName());
        EXPECT_EQ(fields[i].type, field->GetType());
        EXPECT_EQ(fields[i].size, field->GetSize());
        EXPECT_STREQ(fields[i].description, field->GetDescription());
    }
    // Field 6 is REGSTRING. Its size is 0 because the text varies in length, and the limit is
    // given separately as its maximum size.
    EXPECT_EQ(400u, write->GetFieldByIndex(6)->GetMaxSize());
    // This source exists, but its events would carry no data.
    EXPECT_EQ(0u, trace.GetTraceSource("TraceInterfaceCORE_CLK")->GetNumFields());
    EXPECT_STREQ("Interface trace for Signal DCU_EN %{INDEX} %{STATUS:(SET|CLEAR)}",
                 trace.GetTraceSource("TraceInterfaceDCU_EN")->GetDescription());
    EXPECT_STREQ("Bit-number", trace.GetTraceSource("TraceInterfaceDCU_EN")->GetFieldByIndex(0)->GetDescription());
    EXPECT_STREQ("status of register access, true : OK, false : ignore",
                 trace.GetTraceSource("RegisterRead")->GetFieldByIndex(0)->GetDescription());
    EXPECT_STREQ("Run Log. %{TYPE:(Error|Warning)} : %{MSG}", trace.GetTraceSource("RunLog")->GetDescription());
}

TEST(SarnicComponent, RunLogCutsItsMessageAt400Bytes)
{
    SarnicRig rig(zg::Params{{"DISABLE_DEVICE", "false"}});
    // 402 characters in all, so the three after the 399th, "bcd", have to disappear.
    std::string const message = std::string(399, 'a') + "bcd";
    // The first argument becomes the TYPE field, 1 for true and 0 for false.
    rig.core->runLog(true, message.c_str());
    rig.core->runLog(false, "GHASH operation ignored");
    ASSERT_EQ(2u, rig.trace->events.size());
    // The field keeps 399 characters and its terminator.
    EXPECT_EQ("RunLog TYPE=1 MSG=" + std::string(399, 'a'), rig.trace->events[0]);
    EXPECT_EQ("RunLog TYPE=0 MSG=GHASH operation ignored", rig.trace->events[1]);
}

/// The debug view's id of the register named `name`.
std::uint32_t registerIndex(SarnicRig& rig, char const* name)
{
    // The id is the position in the core's offset index, which works only because the view numbers
    // its registers in the same order; the view test below checks that.
    std::vector<Sarnic_core::IndexEntry> const& index = rig.core->offsetIndex();
    for (std::uint32_t i = 0; i < index.size(); ++i) {
        if (index[i].reg->getName() == name)
            return i;
    }
    // No register has this name. ~0u lies far outside the ids in use, so a caller must pass a name
    // that exists.
    return ~0u;
}

TEST(SarnicComponent, TheViewListsEveryRegisterAfterInitInOffsetOrder)
{
    // The false holds back the rig's init, so that the view can be asked before and after it.
    SarnicRig rig(zg::Params(), false);
    std::uint32_t count = 99;
    // Room for 300 entries, more than the 271 registers, so the count is not cut short by the
    // buffer.
    std::vector<vexal::VOKARegInfo_t> infos(300);
    ASSERT_EQ(vexal::VOKA_STATUS_OK, rig.unit->view().VOKARegGetMap(0xFFFFFFFFu, 0, 300, &count, infos.data()));
    // The call succeeds before init but lists nothing: the registers get into the view during
    // init.
    EXPECT_EQ(0u, count);
    rig.init();
    ASSERT_EQ(vexal::VOKA_STATUS_OK, rig.unit->view().VOKARegGetMap(0xFFFFFFFFu, 0, 300, &count, infos.data()));
    ASSERT_EQ(271u, count);
    struct Listed
    {
        std::uint32_t index;
        char const* name;
        char const* description;
    } const listed[] = {
        {0, "PKA_MEMORY_MAP0", "Maps virtual register R0 to its address in PKA SRAM."},
        {1, "PKA_MEMORY_MAP1", "Maps virtual register R1 to its address in PKA SRAM."},
        {270, "NVM_OTP_ADDR_WIDTH_DEF", nullptr},
    };
    // First, second and last entry stand for the whole list. Their number has to equal their
    // position, since RegisterRead and RegisterWrite take it as the id. A null description in the
    // table means that the text is not compared.
    for (Listed const& l : listed) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.index, infos[l.index].regNumber);
        EXPECT_STREQ(l.name, infos[l.index].name);
        EXPECT_EQ(32u, infos[l.index].bitsWide);
        if (l.description != nullptr) {
            EXPECT_STREQ(l.description, infos[l.index].description);
        }
    }
    // Each register's hooks receive its offset.
    std::uint64_t words[1] = {};
    rig.core->RNG_RNG_IMR.setValue(0x15);
    // Confirms that the position found in the core's index is the same register in the view before
    // that id is used for the read.
    ASSERT_STREQ("RNG_RNG_IMR", infos[registerIndex(rig, "RNG_RNG_IMR")].name);
    rig.unit->view().RegisterRead(registerIndex(rig, "RNG_RNG_IMR"), words, false);
    EXPECT_EQ(0x15u, words[0]);
    vexal::VOKARegGroup_t group;
    std::uint32_t groups = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, rig.unit->view().VOKARegGetGroups(0, 1, &groups, &group));
    EXPECT_STREQ("Default", group.name);
}

// Debugger accesses are secure privileged register accesses with their
// effects and events; a read without side effects has neither.
TEST(SarnicComponent, DebuggerAccessesReachReplacedAccessorsAndAreTraced)
{
    SarnicRig rig;
    // With this set, the test core's own accessor for the register marks the value it returns,
    // turning 0x42 into 0xC0DE0042, and so shows whether it ran.
    rig.core->markContextIdReads = true;
    // The flags are set on each register, yet the debugger's accesses pass, because they count as
    // secure and privileged.
    rig.core->restrictAll();
    rig.core->CC_CTL_CONTEXT_ID.setValue(0x42);
    ns_Sarnic::SarnicVOKA& view = rig.unit->view();
    std::uint64_t words[1] = {};
    std::uint32_t const id = registerIndex(rig, "CC_CTL_CONTEXT_ID");
    // The last argument asks for side effects: the accessor runs, its counter goes up and an event
    // is traced.
    view.RegisterRead(id, words, true);
    EXPECT_EQ(0xC0DE0042u, words[0]);
    EXPECT_EQ(1, rig.core->contextIdReads);
    words[0] = 0;
    // Without side effects the stored 0x42 comes back unmarked, and the counter stays at 1.
    view.RegisterRead(id, words, false);
    EXPECT_EQ(0x42u, words[0]);
    EXPECT_EQ(1, rig.core->contextIdReads);
    words[0] = 0x12345678;
    view.RegisterWrite(id, words, true);
    EXPECT_EQ(0x78u, rig.core->CC_CTL_CONTEXT_ID.getValue());
    Events const expected = {
        "RegisterRead STATUS=1 OFFSET=0x930 NSECURE=1 PRIVILEGED=1 DATA=0xc0de0042 "
        "REGSTRING=CONTEXT_ID:[ CONTEXT_ID:66 ]",
        "RegisterWrite STATUS=1 OFFSET=0x930 NSECURE=1 PRIVILEGED=1 DATA=0x12345678 UPDATED=0x78 "
        "REGSTRING=CONTEXT_ID:[ CONTEXT_ID:120 ]",
    };
    // Three accesses give two events, as the read without side effects is not traced. There are no
    // port events either: the debugger goes to the registers directly and passes neither the bus
    // port nor the core's bus hook, so busReads stays empty.
    EXPECT_EQ(expected, rig.trace->events);
    EXPECT_TRUE(rig.core->busReads.empty());
}

}  // namespace test_sarnic_component_detail
