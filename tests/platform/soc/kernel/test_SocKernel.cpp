/*
 * Runs the SoC peripheral block on the simulation kernel between a bus master and a memory that
 * stands for the board. Accesses enter at the block's slave port; they either end in its own
 * registers and stubs or go on to the board, whose port the tests also read directly to tell the
 * two apart. The first test compares bus values with the debugger's register lists before and
 * after a reset pulse, the second checks the routing of addresses. Simulated time passes only in
 * `harness.run`, so the tests call it after elaboration and around the reset levels.
 */
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "platform/soc/Halvo_SoC.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_soc_kernel {

using namespace host_blocks_kernel_test;

/// The peripheral block as the platform holds it: made by its factory as
/// "top:soc", elaborated, a bus master on "wendra_s", a 4 GiB memory slave
/// on "wendra_m" (the board), and a driver on "soc_reset_in".
class SocOnKernel
{
public:
    // The board and the reset driver are connected before `elaborate`, so the block is elaborated
    // with its ports already bound.
    explicit SocOnKernel(kernel_test::KernelHarness& harness) : soc(harness, "top:soc")
    {
        board.reset(pv::createBusSlave("top:board", harness.context(), 0x100000000ull, 3));
        board->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        zg::Port::connectToWithResult(soc.port("wendra_m"), board->getPort("wendra_s"));
        zg::Port::connectToWithResult(&reset, soc.port("soc_reset_in"));
        soc.elaborate();
    }
    // Members are destroyed in reverse order, so `reset` goes before `soc`. The link is cut here,
    // while both ends still exist.
    ~SocOnKernel() { reset.disconnectFrom(soc.port("soc_reset_in")); }
    // The block's port is tied to the address of this object's own `reset`, which a copy would not
    // share.
    SocOnKernel(SocOnKernel const&) = delete;
    SocOnKernel& operator=(SocOnKernel const&) = delete;

    // A failed access yields 0xDEADDEAD instead of a status, so a test can compare one value for
    // both outcomes. Only the low 32 bits of the data are returned.
    std::uint32_t read(std::uint64_t address, int log2 = 2)
    {
        std::uint64_t value = 0;
        return masters.read(soc.port("wendra_s"), address, value, log2) == 1 ? static_cast<std::uint32_t>(value)
                                                                             : 0xDEADDEADu;
    }
    std::uint8_t write(std::uint64_t address, std::uint64_t value, int log2 = 2)
    {
        return masters.write(soc.port("wendra_s"), address, value, log2);
    }
    /// What the board holds at an address, read directly.
    std::uint32_t boardWord(std::uint64_t address)
    {
        std::uint64_t value = 0;
        return masters.read(board->getPort("wendra_s"), address, value) == 1 ? static_cast<std::uint32_t>(value)
                                                                             : 0xDEADDEADu;
    }

    Instance<Meridan_NMS::Halvo_SoC_ComponentFactoryClass> soc;
    std::unique_ptr<pv::BusSlave> board;
    Meridan_NMS::Signal_63 reset;
    Masters masters;
};

/// Every register of the debug view under `key`, listed as "<name>=<value>"
/// in the view's order ("ETFR" without its value).
std::vector<std::string> viewRegisters(zg::ComponentBase::VOKAMap const& map, std::string const& key)
{
    // A missing view or interface gives a one-entry list that names the key, so the comparison in
    // the test fails with a readable reason.
    auto const found = map.find(key);
    if (found == map.end() || found->second == nullptr)
        return {"no view " + key};
    auto* view = static_cast<vexal::VOKA*>(found->second->ObtainInterface("vexal.VOKA2", 0, nullptr));
    if (view == nullptr)
        return {"no VOKA " + key};
    // At most 16 entries are requested, and the largest list expected here has 12. A view that
    // outgrows this needs a larger array and a larger limit in the call.
    vexal::VOKARegInfo_t infos[16];
    std::uint32_t count = 0;
    EXPECT_EQ(view->VOKARegGetMap(0xFFFFFFFFu, 0, 16, &count, infos), vexal::VOKA_STATUS_OK);
    std::vector<std::string> listed;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string entry = infos[i].name;
        if (entry != "ETFR") {
            vexal::VOKAReg_t record{};
            record.regNumber = infos[i].regNumber;
            std::uint32_t read = 0;
            EXPECT_EQ(view->VOKARegRead(1, &record, &read, true), vexal::VOKA_STATUS_OK);
            char value[16];
            // The bytes are joined lowest first: F0 21 04 41 gives 0x410421f0. The top byte is
            // made unsigned before the shift because as an int a value of 0x80 or more would run
            // into the sign bit. Leading zeros are not printed, so 0x01E84800 appears as
            // 0x1e84800.
            std::snprintf(value, sizeof value, "=0x%x",
                          record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                              static_cast<std::uint32_t>(record.bytes[3]) << 24);
            entry += value;
        }
        listed.push_back(entry);
    }
    return listed;
}

TEST(SocKernel, RegistersThroughTheBusAndTheDebugViewsAndAResetPulse)
{
    kernel_test::KernelHarness harness;
    SocOnKernel rig(harness);
    harness.run(picoseconds(kUs));

    EXPECT_EQ(rig.read(0x40000FFC), 0x410421F0u);
    // A one-byte read at the last address of the word must give its top byte, 0x41 of 0x410421F0.
    EXPECT_EQ(rig.read(0x40000FFF, 0), 0x41u);
    EXPECT_EQ(rig.read(0x40000014), 0x01E84800u);
    EXPECT_EQ(rig.read(0x40010050), 0xFFFFFFFFu);
    EXPECT_EQ(rig.read(0x4001005C), 0xABBA1234u);
    // These writes show up again in the lists below: 0x12345678 as FPGAIO_GP_REG2, 0xCAFE as
    // CFG_REG1 and the 1 as CFG_REG6.
    EXPECT_EQ(rig.write(0x40010008, 0xFFFFFFFF), 1);
    EXPECT_EQ(rig.write(0x40010054, 0x12345678), 1);
    EXPECT_EQ(rig.write(0x40000004, 0xCAFE), 1);
    EXPECT_EQ(rig.write(0x40000018, 1), 1);
    harness.run(picoseconds(kUs));

    zg::ComponentBase::VOKAMap map;
    rig.soc.parent().populateVOKAMap(map, "");
    EXPECT_NE(map.count("soc"), 0u);
    EXPECT_EQ(viewRegisters(map, "soc.IORegs"),
              (std::vector<std::string>{"FPGAIO_BUTTON=0x3", "FPGAIO_SWITCH=0x0", "FPGAIO_GP_REG1=0xffffffff",
                                        "FPGAIO_GP_REG2=0x12345678", "FPGAIO_GP_REG3=0xf00ff00f",
                                        "FPGAIO_GP_REG4=0xabba1234", "ETFR"}));
    EXPECT_EQ(viewRegisters(map, "soc.SCCRegs"),
              (std::vector<std::string>{"CFG_REG0=0x0", "CFG_REG1=0xcafe", "CFG_REG2=0x0", "CFG_REG4=0x2",
                                        "CFG_REG5=0x1e84800", "CFG_REG6=0x1", "CFG_REG7=0x0", "SYS_CFGDATA_RTN=0x0",
                                        "SYS_CFGDATA_OUT=0x0", "SCC_AID=0x2100008", "SCC_ID=0x410421f0", "ETFR"}));

    // A reset pulse restores the reset values in both blocks.
    rig.reset.setValue(zg::Signal::Set);
    // Time runs at the Set level and again after Clear, so the block sees a full pulse before the
    // registers are read.
    harness.run(picoseconds(kUs));
    rig.reset.setValue(zg::Signal::Clear);
    harness.run(picoseconds(kUs));
    EXPECT_EQ(rig.read(0x40010008), 0u);
    EXPECT_EQ(rig.read(0x40010054), 0xFFFFFFFFu);
    EXPECT_EQ(rig.read(0x40000004), 0u);
    EXPECT_EQ(rig.read(0x40000018), 0u);
    // The map filled before the reset is used again, so the views must stay valid through it.
    // Index 3 is FPGAIO_GP_REG2 in the list order checked above.
    EXPECT_EQ(viewRegisters(map, "soc.IORegs")[3], "FPGAIO_GP_REG2=0xffffffff");
    EXPECT_EQ(rig.soc.messages, (std::vector<std::pair<std::string, int>>{}));
}

TEST(SocKernel, OtherAddressesReachTheBoardUnchanged)
{
    kernel_test::KernelHarness harness;
    SocOnKernel rig(harness);
    harness.run(picoseconds(kUs));

    // The addresses sit at edges: the words just below 0x40000000 and just above the register page
    // ending at 0x40000FFF, both sides of 0x80000000, and the first and last words of the 4 GiB.
    for (std::uint64_t address : {0x00000000ull, 0x3FFFFFFCull, 0x40001000ull, 0x40040000ull, 0x40100000ull,
                                  0x7FFFFFFCull, 0x80000000ull, 0xFFFFFFFCull}) {
        SCOPED_TRACE(address);
        // Mixing in the address gives each location its own value, so an access sent to a wrong
        // address would not match: 0x80000000 gets 0xDA5A5A5A.
        std::uint32_t const value = static_cast<std::uint32_t>(address) ^ 0x5A5A5A5Au;
        EXPECT_EQ(rig.write(address, value), 1);
        EXPECT_EQ(rig.boardWord(address), value);
        EXPECT_EQ(rig.read(address), value);
    }
    // The register blocks and stubs keep their addresses from the board.
    std::uint32_t const boardI2s = rig.boardWord(0x40020000);
    std::uint32_t const boardI2c = rig.boardWord(0x40030000);
    // The board's words were read beforehand, so the check needs no assumption about its initial
    // memory: they must be unchanged while the stubs return 0x11 and 0x22.
    EXPECT_EQ(rig.write(0x40020000, 0x11), 1);
    EXPECT_EQ(rig.write(0x40030000, 0x22), 1);
    EXPECT_EQ(rig.boardWord(0x40020000), boardI2s);
    EXPECT_EQ(rig.boardWord(0x40030000), boardI2c);
    EXPECT_EQ(rig.read(0x40020000), 0x11u);
    EXPECT_EQ(rig.read(0x40030000), 0x22u);
    // The first address past 4 GiB must fail. Cut to 32 bits it would be address 0 and return the
    // 0x5A5A5A5A stored there by the loop.
    EXPECT_EQ(rig.read(0x100000000ull), 0xDEADDEADu);
    harness.run(picoseconds(kUs));
    EXPECT_EQ(rig.soc.messages, (std::vector<std::pair<std::string, int>>{}));
}

}  // namespace test_soc_kernel
