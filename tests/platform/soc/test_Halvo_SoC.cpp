#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "platform/soc/Halvo_SoC.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"
#include "tests/support/TestBusMaster.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_halvo_soc {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__Halvo_SoC;
using Factory = Meridan_NMS::Halvo_SoC_ComponentFactoryClass;

/// The block with a "board" on "wendra_m": a device behind a bus slave of
/// 4 GiB that answers a read with the low bits of the address it saw and
/// logs every access as "R <address>" or "W <address>".
class SocRig : public HostBlockRig<Component, Factory>
{
public:
    explicit SocRig(zg::Params const& params = zg::Params()) : HostBlockRig(params, "top:soc")
    {
        board.reset(pv::createBusSlave("top:board", nullptr, 0x100000000ull, 3));
        board->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
        device.read.bind(this, [](void* self, pv::ReadTransaction access) {
            static_cast<SocRig*>(self)->seen.push_back("R " + hex(access.address));
            return access.setReturnData32(static_cast<std::uint32_t>(access.address));
        });
        device.write.bind(this, [](void* self, pv::WriteTransaction access) {
            static_cast<SocRig*>(self)->seen.push_back("W " + hex(access.address));
            return pv::Tx_Result(1);
        });
        zg::Port::connectToWithResult(board->getPort("device"), &device);
        zg::Port::connectToWithResult(block->getPort("wendra_m"), board->getPort("wendra_s"));
        zg::Port::connectToWithResult(&resetDriver, block->getPort("soc_reset_in"));
        connectMaster();
        start();
        takeMessages();
    }
    ~SocRig()
    {
        // The block goes before the board it is joined to.
        master.reset();
        block->controlPort().terminate();
        block.reset();
        board.reset();
    }
    SocRig(SocRig const&) = delete;
    SocRig& operator=(SocRig const&) = delete;

    static std::string hex(std::uint64_t value)
    {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    }

    std::unique_ptr<pv::BusSlave> board;
    Meridan_NMS::PVDevice_63 device;
    Meridan_NMS::Signal_63 resetDriver;
    std::vector<std::string> seen;
};

/// One access through the block's input: a read of 1 << log2 bytes at
/// `address` gives `status` and, when OK, `value`; `board` is what the board
/// saw of it (empty when a child answered).
struct RouteCase
{
    std::uint64_t address;
    int log2;
    std::uint8_t status;
    std::uint64_t value;
    std::vector<std::string> board;
};

TEST(SocRoutingTest, RegisterBlocksAndStubsAnswerAndEveryOtherAddressLeavesUnchanged)
{
    // clang-format off
    std::vector<RouteCase> const cases = {
        {0x40000FFF, 0, 1, 0x41, {}},                   // SCC_ID bits 31..24
        {0x40000FF8, 2, 1, 0x02100008, {}},             // SCC_AID
        {0x40000000, 2, 1, 0, {}},                      // CFG_REG0
        {0x40010050, 2, 1, 0xFFFFFFFF, {}},             // FPGAIO_GP_REG1
        {0x40010FFF, 0, 1, 0, {}},
        {0x4002FFFF, 0, 1, 0, {}},                      // stub_i2s, last byte
        {0x40030000, 2, 1, 0, {}},                      // stub_i2c, first word
        {0x4003FFFC, 2, 1, 0, {}},
        {0x40001000, 2, 1, 0x40001000, {"R 0x40001000"}},
        {0x40100000, 2, 1, 0x40100000, {"R 0x40100000"}},
        {0x40040000, 2, 1, 0x40040000, {"R 0x40040000"}},
        {0x7FFFFFFF, 0, 1, 0x7F, {"R 0x7fffffff"}},
        {0x3FFFFFFC, 2, 1, 0x3FFFFFFC, {"R 0x3ffffffc"}},
        {0x00000000, 2, 1, 0, {"R 0x0"}},
        {0xFFFFFFFC, 2, 1, 0xFFFFFFFC, {"R 0xfffffffc"}},
        {0x100000000, 2, 2, 0, {}},
        {0xFFFFFFFF00000000, 0, 2, 0, {}},
    };
    // clang-format on
    SocRig rig;
    for (RouteCase const& c : cases) {
        SCOPED_TRACE(SocRig::hex(c.address));
        std::uint64_t value = 0;
        zg_test::Output const out = zg_test::captured([&] { EXPECT_EQ(rig.read(c.address, value, c.log2), c.status); });
        if (c.status == 1) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(std::exchange(rig.seen, {}), c.board);
        EXPECT_EQ(out.out, "");
    }
    EXPECT_EQ(rig.takeMessages(), Messages{});
}

TEST(SocRoutingTest, WritesReachTheChildAtItsOffsetAndStubsReadThemBack)
{
    SocRig rig;
    EXPECT_EQ(rig.write(0x4002FFFF, 0xAB, 0), 1);
    EXPECT_EQ(rig.write(0x40030000, 0x12345678), 1);
    EXPECT_EQ(rig.write(0x40010008, 0xFFFFFFFF), 1);
    EXPECT_EQ(rig.write(0x40000004, 0xCAFE), 1);
    EXPECT_EQ(rig.write(0x40001000, 1), 1);
    EXPECT_EQ(rig.write(0x7FFFFFFC, 1), 1);
    EXPECT_EQ(rig.write(0x100000000, 1), 2);
    EXPECT_EQ(rig.seen, (std::vector<std::string>{"W 0x40001000", "W 0x7ffffffc"}));
    std::uint64_t value = 0;
    EXPECT_EQ(rig.read(0x4002FFFF, value, 0), 1);
    EXPECT_EQ(value, 0xABu);
    EXPECT_EQ(rig.read(0x40030000), 0x12345678u);
    // The two stubs are apart: offset 0 of stub_i2s is still 0.
    EXPECT_EQ(rig.read(0x40020000), 0u);
    EXPECT_EQ(rig.read(0x40010008), 0x3u);
    EXPECT_EQ(rig.read(0x40000004), 0xCAFEu);
    EXPECT_EQ(rig.takeMessages(), Messages{});
}

TEST(SocChildrenTest, ForcedParametersWinOverTheUsersAndAreNotPublished)
{
    SocRig rig(zg::Params{{"stub_i2c.fill1", "0x12345678"},
                          {"stub_i2s.fill2", "0x9abcdef0"},
                          {"reservedMem.warning", "mine"},
                          {"reservedMem.abort_on_reads", "false"},
                          {"SCCRegs.CFGREGNUM", "21"}});
    for (std::uint64_t address : {0x40030000ull, 0x40030004ull, 0x40020000ull, 0x40020004ull})
        EXPECT_EQ(rig.read(address), 0u) << std::hex << address;
    // Entries that are not forced reach the child.
    EXPECT_EQ(rig.read(0x40000FF8), 0x02100015u);

    // The warning memory took the forced text and abort flags: reached
    // directly (the decoder sends it nothing), it warns and aborts.
    zg_test::TestBusMaster direct("top:direct");
    direct.connect(rig.block->children().child(5)->getPort("wendra_s"));
    std::uint64_t value = 0;
    rig.takeMessages();
    EXPECT_EQ(direct.read(0x10, value), 2);
    EXPECT_EQ(direct.write(0x18, 0x5A), 2);
    EXPECT_EQ(
        rig.takeMessages(),
        (Messages{{"Access to Host Master Expansion reserved memory region: Read 4 bytes from 0x10, Aborting.\n", 0},
                  {"Access to Host Master Expansion reserved memory region: Write 4 bytes 0x5a to 0x18. "
                   "Aborting.\n",
                   0}}));

    zg::ComponentFactory* const factory = Factory::create();
    std::vector<std::string> children;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i) {
        std::string const& path = factory->getTargetInfo(i)->instancePath;
        if (path.find('.') == std::string::npos)
            children.push_back(path);
    }
    // The bus library's decoder describes no target, so "busdecoder" adds
    // nothing between the block's own entry and the stubs'.
    EXPECT_EQ(children, (std::vector<std::string>{"", "stub_i2c", "stub_i2s", "SCCRegs", "IORegs", "reservedMem"}));
    zg::TargetInfoEntry const* own = factory->getTargetInfo(0);
    EXPECT_STREQ(own->targetInfo->targetName, "Halvo_SoC");
    EXPECT_STREQ(own->targetInfo->version, "unreleased");
    EXPECT_STREQ(own->targetInfo->description, "Halvo on-chip peripherals model");
    EXPECT_STREQ(own->targetInfo->componentType, "System");
    ASSERT_EQ(own->parameterCount, 1u);
    EXPECT_STREQ(own->parameterInfos[0].name, "diagnostics");

    struct Listing
    {
        char const* child;
        std::vector<std::string> hidden;
        std::vector<std::string> kept;
    };
    for (Listing const& listing :
         {Listing{"stub_i2c", {"fill1", "fill2"}, {"size"}}, Listing{"stub_i2s", {"fill1", "fill2"}, {"size"}},
          Listing{"reservedMem",
                  {"warning", "abort_on_reads", "abort_on_writes"},
                  {"diagnostics", "warn_on_reads", "warn_on_writes", "read_data"}}}) {
        SCOPED_TRACE(listing.child);
        zg::TargetInfoEntry const* entry = factory->findTargetInfo(listing.child);
        ASSERT_NE(entry, nullptr);
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < entry->parameterCount; ++i)
            names.push_back(entry->parameterInfos[i].name);
        for (std::string const& name : listing.hidden)
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        for (std::string const& name : listing.kept)
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    }
    factory->dereference();
}

TEST(SocResetTest, ResetInputReachesBothRegisterBlocks)
{
    SocRig rig;
    rig.write(0x40010050, 0);
    rig.write(0x40000014, 0);
    rig.resetDriver.setValue(zg::Signal::Set);
    EXPECT_EQ(rig.read(0x40010050), 0xFFFFFFFFu);
    EXPECT_EQ(rig.read(0x40000014), 0x01E84800u);
    rig.write(0x40010050, 0);
    rig.write(0x40000014, 0);
    rig.resetDriver.setValue(zg::Signal::Clear);
    EXPECT_EQ(rig.read(0x40010050), 0u);
    EXPECT_EQ(rig.read(0x40000014), 0u);
}

TEST(SocResetTest, DiagnosticsFourTracesTheResetAndADebuggerCanTurnItOn)
{
    SocRig quiet(zg::Params{{"diagnostics", "3"}});
    EXPECT_EQ(zg_test::captured([&] { quiet.block->controlPort().reset(0); }).out, "");

    std::int64_t value = 4;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(quiet.block.get(), Component::kType, 0x10000000u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(zg_test::captured([&] { quiet.block->controlPort().reset(0); }).out, "Halvo_SoC::reset()\n");

    SocRig traced(zg::Params{{"diagnostics", "4"}});
    EXPECT_EQ(zg_test::captured([&] { traced.block->controlPort().reset(0); }).out, "Halvo_SoC::reset()\n");
    // A debugger's value is stored unclamped.
    value = 9;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(traced.block.get(), Component::kType, 0x10000000u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(traced.block->diagnostics, 9u);
}

TEST(SocTypeTest, ParameterAccessorsReportUnknownIdsAndMissingBuffers)
{
    SocRig rig(zg::Params{{"diagnostics", "7"}});
    EXPECT_EQ(rig.block->diagnostics, 4u);
    std::int64_t value = 0;
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000000u, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x10000000u, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
        EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__Halvo_SoC::parameter_read_func: undefined parameter id '0x10000001'\n"
                       "error: Component__Halvo_SoC::parameter_write_func: undefined parameter id '0x10000001'\n");
}

}  // namespace test_halvo_soc
