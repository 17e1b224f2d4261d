// The firewall component: factory and target information, children and
// bus paths, ports and their second names, reset and lockdown inputs, and the
// construction's own trace event.

#include "models/firewall/FirewallParameters.h"

#include "FirewallRig.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_firewall_detail {

using namespace firewall_test;

TEST(Firewall, FactoryDescribesTheFirewallWithItsTwentyTwoParameters)
{
    // The entry read below belongs to the factory's target information, so the factory's reference
    // is given back only after the last check.
    FirewallFactory* const factory = FirewallFactory::create();
    EXPECT_STREQ("Firewall", factory->getComponentTypeName());
    ASSERT_EQ(1u, factory->getNumberOfTargetInfos());
    zg::TargetInfoEntry const& entry = *factory->getTargetInfo(0);
    EXPECT_EQ("", entry.instancePath);
    EXPECT_EQ(0u, entry.targetInfo->id);
    EXPECT_STREQ("Firewall", entry.targetInfo->targetName);
    EXPECT_STREQ("", entry.targetInfo->instanceName);
    EXPECT_STREQ("11.23.25", entry.targetInfo->version);
    EXPECT_STREQ("Firewall Controller IP", entry.targetInfo->description);
    EXPECT_STREQ("SystemIP", entry.targetInfo->componentType);
    EXPECT_EQ(22u, entry.targetInfo->numberOfParameters);
    // An assertion rather than an expectation, because the loop below indexes the table up to 21
    // and must not run past a shorter one.
    ASSERT_EQ(22u, entry.parameterCount);

    // What the factory must declare for one parameter. List parameters carry a numeric default and
    // a default text as well, and both are checked: MXRS has 12 and a text of 32 times "0x0C".
    struct Declared
    {
        std::uint32_t id;
        char const* name;
        vexal::VOKAParamType_t type;
        std::int64_t minimum;
        std::int64_t maximum;
        std::int64_t defaultValue;
        // Null for the integer parameters, whose default text must then be empty.
        char const* element;  // the default text's element, repeated 32 times
        // Two of the lists, RSE_LVL and SINGLE_MST, end in a comma after the last element. The
        // text is compared exactly, so the comma counts.
        bool trailingComma;
    };
    // Listed in the order of the table, so index i holds id i + 1.
    Declared const declared[] = {
        {1, "SE_LVL", vexal::VOKA_PARAM_INT, 0, 2, 1, nullptr, false},
        {2, "SRE_LVL", vexal::VOKA_PARAM_INT, 0, 1, 0, nullptr, false},
        {3, "LDE_LVL", vexal::VOKA_PARAM_INT, 0, 2, 0, nullptr, false},
        {4, "TE_LVL", vexal::VOKA_PARAM_STRING, 0, 2, 0, "0x0", false},
        {5, "RSE_LVL", vexal::VOKA_PARAM_STRING, 0, 1, 0, "0x0", true},
        {6, "ME_LVL", vexal::VOKA_PARAM_STRING, 0, 2, 0, "0x0", false},
        {7, "PE_LVL", vexal::VOKA_PARAM_STRING, 0, 2, 0, "0x0", false},
        {8, "MA_SPT", vexal::VOKA_PARAM_STRING, 0, 1, 1, "0x1", false},
        {9, "SH_SPT", vexal::VOKA_PARAM_STRING, 0, 1, 1, "0x1", false},
        {10, "INST_SPT", vexal::VOKA_PARAM_STRING, 0, 1, 1, "0x1", false},
        {11, "PRIV_SPT", vexal::VOKA_PARAM_STRING, 0, 1, 1, "0x1", false},
        {12, "NUM_MPE", vexal::VOKA_PARAM_STRING, 0, 3, 3, "0x3", false},
        {13, "MNRS", vexal::VOKA_PARAM_STRING, 0, 7, 3, "0x3", false},
        {14, "NUM_RGN", vexal::VOKA_PARAM_STRING, 0, 255, 255, "255", false},
        {15, "SINGLE_MST", vexal::VOKA_PARAM_STRING, 0, 1, 0, "0x0", true},
        {16, "PROT_SIZE", vexal::VOKA_PARAM_STRING, 0, 64, 32, "0x20", false},
        {17, "MST_ID_WIDTH", vexal::VOKA_PARAM_STRING, 0, 31, 31, "0x1F", false},
        {18, "ADDR_WIDTH", vexal::VOKA_PARAM_STRING, 0, 64, 32, "0x20", false},
        {19, "MXRS", vexal::VOKA_PARAM_STRING, 5, 64, 12, "0x0C", false},
        {20, "NUM_FC", vexal::VOKA_PARAM_INT, 0, 31, 31, nullptr, false},
        {21, "BYPASS_VLD", vexal::VOKA_PARAM_INT, 0, 1, 1, nullptr, false},
        {22, "BYPASS_IF_ST", vexal::VOKA_PARAM_INT, 0, 1, 1, nullptr, false},
    };
    for (std::uint32_t i = 0; i < 22; ++i) {
        Declared const& d = declared[i];
        SCOPED_TRACE(d.name);
        vexal::VOKAParameterInfo_t const& info = entry.parameterInfos[i];
        EXPECT_EQ(d.id, info.id);
        EXPECT_STREQ(d.name, info.name);
        EXPECT_EQ(d.type, info.dataType);
        EXPECT_EQ(d.minimum, info.minValue);
        EXPECT_EQ(d.maximum, info.maxValue);
        EXPECT_EQ(d.defaultValue, info.defaultValue);
        EXPECT_EQ(0u, info.isRunTime);
        std::string text;
        // Rebuilds the default text: the first element has no comma before it, so 32 elements are
        // joined by 31 commas, and a trailing comma makes it 32. With a null element the loop does
        // not run and the text stays empty.
        for (int n = 0; d.element != nullptr && n < 32; ++n)
            text += std::string(n == 0 ? "" : ",") + d.element;
        if (d.trailingComma)
            text += ",";
        EXPECT_EQ(text, info.defaultString);
    }
    // Descriptions are compared character by character, including the runs of spaces, the tabs and
    // the line ends. Only the first and the last parameter are checked this way.
    EXPECT_STREQ("Level of the Security Extension implemented by the Firewall.         \n\t0x0 - SE.0 is implemented.  "
                 "       \n\t0x1 - SE.1 is implemented.         \n\t0x2 - SE.2 is implemented.         \n\tAll other "
                 "values are Reserved.         \n\tFor Firewall Components, other than 0, this field is Reserved and "
                 "treated as RAZ / WI.\n",
                 entry.parameterInfos[0].description);
    EXPECT_STREQ("Status of the bypass interface implemented by the Firewall.         \n\t0x0 - Bypass interface "
                 "disabled.         \n\t0x1 - Bypass interface enabled.         \n\tAll other values are Reserved.",
                 entry.parameterInfos[21].description);
    factory->dereference();
}

// The children are one bus slave plus a logger and a mapper for each of 32 components, 1 + 32 * 2
// = 65. NUM_FC is set to 0 here to show that it does not reduce them.
TEST(Firewall, SixtyFiveChildrenAndThirtyTwoPathsWhateverNumFc)
{
    FirewallRig rig(zg::Params{{"NUM_FC", "0"}});
    std::vector<std::string> names;
    for (zg::ComponentBase const* child : rig.firewall->getBusSlaves())
        names.push_back(child->getName());
    // Guards the fixed indices below. Logger i sits at 1 + 2 * i and mapper i at 2 + 2 * i, so
    // component 31 has 63 and 64.
    ASSERT_EQ(65u, names.size());
    EXPECT_EQ("bus_slave", names[0]);
    EXPECT_EQ("BusLogger0", names[1]);
    EXPECT_EQ("BusMapper0", names[2]);
    EXPECT_EQ("BusLogger31", names[63]);
    EXPECT_EQ("BusMapper31", names[64]);
    for (char const* array : {"wendra_component_s", "wendra_component_m"}) {
        SCOPED_TRACE(array);
        // Index 31 is the last element of each port array; asking for 32 must give null rather
        // than a port.
        EXPECT_NE(nullptr, rig.firewall->findPort(std::string(array) + "[31]"));
        EXPECT_EQ(nullptr, rig.firewall->findPort(std::string(array) + "[32]"));
    }
    for (char const* port : {"reset_signal", "lockdown", "irq_signal", "irq_signal_tamper", "wendra_program_iface"})
        EXPECT_NE(nullptr, rig.firewall->findPort(port)) << port;
    // The second names are the same port objects.
    EXPECT_EQ(rig.firewall->findPort("wendra_component_s[7]"), rig.firewall->findPort("wendra_s7"));
    // Compares addresses, not just presence: a separate port under the second name would leave its
    // peer off the element's path.
    EXPECT_EQ(rig.firewall->findPort("wendra_component_m[7]"), rig.firewall->findPort("wendra_m7"));
}

// A peer connected under the second name reaches FC 7's path: with the
// protection extension off and the bypass interface on, accesses pass
// unchanged to the memory behind "wendra_m7".
TEST(Firewall, ThePathOfTheSecondNameIsTheElementsPath)
{
    // Built with default parameters, and with a master and memory of its own instead of
    // rig.path(7), because that helper connects by the element names.
    FirewallRig rig;
    Master master("top:cpu");
    master.connect(rig.firewall->getPort("wendra_s7"));
    master.attributes(true);
    std::unique_ptr<pv::BusSlave> memory(pv::createBusSlave("top:ram", nullptr, 0, 3));
    // Opens the whole 64-bit address range for reads and writes, so an abort seen by the master
    // comes from the firewall and not from the memory.
    memory->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    zg::Port::connectToWithResult(rig.firewall->getPort("wendra_m7"), &memory->wendra_s);
    EXPECT_EQ(1, master.write(0x1234, 0xCAFEF00D));
    std::uint32_t value = 0;
    EXPECT_EQ(1, master.read(0x1234, value));
    EXPECT_EQ(0xCAFEF00Du, value);
    // The bypass off: no output, answered abort.
    EXPECT_EQ(1, rig.write(7 * 0x10000 + FirewallComponent::PE_CTRL, 0x20));
    // The same address was read with status 1 just before, so status 2 shows that the change also
    // takes effect for a master that has already used the path.
    EXPECT_EQ(2, master.read(0x1234, value));
    // Done by hand here, as the destructor of Path does it for the paths the rig builds.
    master.release();
}

TEST(Firewall, ResetInputSetResetsClearDoesNothing)
{
    FirewallRig rig(zg::Params{{"LDE_LVL", "2"}, {"ME_LVL", "1"}});
    // Has to succeed, or the check for no events after Clear would pass without observing
    // anything.
    ASSERT_TRUE(rig.trace->attach("Ravlen.Info.Resetting"));
    std::uint32_t value = 0;
    // Offset 0x2 is not a multiple of 4, and the aborted read raises both interrupt outputs. That
    // gives the reset something visible to undo.
    ASSERT_EQ(2, rig.program.read(0x2, value));
    EXPECT_TRUE(rig.irq.asserted());
    EXPECT_TRUE(rig.tamper.asserted());
    // Counts the drives of both outputs together, so a Clear that merely repeated the current
    // level would be noticed too; the asserted state alone would not show it.
    int const drives = rig.irq.drives + rig.tamper.drives;
    rig.drive("reset_signal", zg::Signal::Clear);
    EXPECT_EQ(drives, rig.irq.drives + rig.tamper.drives);
    EXPECT_TRUE(rig.trace->events.empty());
    rig.drive("reset_signal", zg::Signal::Set);
    // Compares the whole list, so Set must report the reset exactly once.
    EXPECT_EQ(std::vector<std::string>{"Ravlen.Info.Resetting"}, rig.trace->events);
    EXPECT_FALSE(rig.irq.asserted());
    EXPECT_FALSE(rig.tamper.asserted());
}

TEST(Firewall, LockdownInputFollowsTheLastState)
{
    FirewallRig rig;
    rig.drive("lockdown", zg::Signal::Set);
    // Set is driven twice but cleared once: the lock is a state and not a count, otherwise one
    // Clear would leave it locked. Each drive also connects and disconnects a signal of its own,
    // so the state has to outlast the connection.
    rig.drive("lockdown", zg::Signal::Set);
    EXPECT_TRUE(rig.firewall->lockdownControl().locked);
    rig.drive("lockdown", zg::Signal::Clear);
    EXPECT_FALSE(rig.firewall->lockdownControl().locked);
}

}  // namespace test_firewall_detail
