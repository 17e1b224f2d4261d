#include "platform/host_blocks/Halvo_Host_System_Id.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_host_system_id {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__Halvo_Host_System_Id;
using Factory = Meridan_NMS::Halvo_Host_System_Id_ComponentFactoryClass;

class IdRig : public HostBlockRig<Component, Factory>
{
public:
    explicit IdRig(zg::Params const& params = zg::Params()) : HostBlockRig(params, "top:id")
    {
        connectMaster();
        start();
        takeMessages();
    }
};

struct ValueCase
{
    char const* name;
    zg::Params params;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
};

std::vector<ValueCase> const kValueCases = {
    {"Defaults",
     {},
     {{0x000, 0x4},
      {0x004, 0x3},
      {0x008, 0x01220000},
      {0x00C, 0x0},
      {0x040, 0x7620043B},
      {0xFC8, 0x04F1043B},
      {0xFD0, 0x04},
      {0xFE0, 0x49},
      {0xFE4, 0xB7},
      {0xFE8, 0x1B},
      {0xFEC, 0x00},
      {0xFF0, 0x0D},
      {0xFF4, 0xF0},
      {0xFF8, 0x05},
      {0xFFC, 0xB1}}},
    {"NoExternalSystems", {{"NUM_EXTSYS", "0"}, {"EXTSYS_ORVAN_TZ", "false"}}, {{0x004, 0x0}}},
    {"FourPlainExternalSystems", {{"NUM_EXTSYS", "4"}, {"EXTSYS_ORVAN_TZ", "false"}}, {{0x004, 0x2222}}},
    {"ThreeExternalSystems", {{"NUM_EXTSYS", "3"}}, {{0x004, 0x333}}},
    {"Revisions", {{"VARIANT", "2"}, {"REVISION", "1"}}, {{0x040, 0x7622143B}}},
    {"RevisionsClamped", {{"VARIANT", "20"}, {"REVISION", "15"}}, {{0x040, 0x762FF43B}}},
    {"Interfaces",
     {{"OCVM_EN", "0"}, {"NUM_EXP_MST", "4"}, {"NUM_EXP_SLV", "1"}, {"NUM_HOST_CPU", "2"}},
     {{0x008, 0x00410000}, {0x000, 0x2}}},
};

TEST(HostSystemIdTest, RegistersFollowTheParameters)
{
    for (ValueCase const& c : kValueCases) {
        SCOPED_TRACE(c.name);
        IdRig rig(c.params);
        for (auto const& r : c.reads) {
            EXPECT_EQ(rig.read(r.first), r.second) << std::hex << r.first;
            EXPECT_EQ(rig.viewRead(r.first), r.second) << std::hex << r.first;
        }
        EXPECT_EQ(rig.takeMessages(), Messages{});
    }
}

// Refused reads: the zero record (status 0), with a warning from the
// diagnostics level the access calls for.
struct RefusedCase
{
    char const* name;
    std::uint32_t offset;
    std::int32_t log2Size;
    std::uint32_t diagnostics;
    Messages messages;
};

std::vector<RefusedCase> const kRefusedCases = {
    {"ByteQuiet", 0x000, 0, 1, {}},
    {"ByteWarnsFromTwo", 0x000, 0, 2, {{"id: ignoring read of unsupported size access\n", 0}}},
    {"DoubleWordWarnsFromTwo", 0x008, 3, 2, {{"id: ignoring read of unsupported size access\n", 0}}},
    {"MisalignedQuiet", 0x002, 2, 0, {}},
    {"MisalignedWarnsFromOne", 0x002, 2, 1, {{"id: unaligned read - aborting\n", 0}}},
};

TEST(HostSystemIdTest, ReadsOtherThanAlignedWordsAreRefused)
{
    for (RefusedCase const& c : kRefusedCases) {
        SCOPED_TRACE(c.name);
        IdRig rig(zg::Params{{"diagnostics", std::to_string(c.diagnostics)}});
        std::uint64_t value = 0x5A5A;
        EXPECT_EQ(rig.read(c.offset, value, c.log2Size), 0);
        EXPECT_EQ(rig.takeMessages(), c.messages);
    }
}

TEST(HostSystemIdTest, ReservedReadsWarnAndWritesChangeNothing)
{
    IdRig rig;
    std::uint64_t value = 1;
    EXPECT_EQ(rig.read(0xFD4, value), 1);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(rig.read(0x100), 0u);
    EXPECT_EQ(rig.viewRead(0xFDC), 0u);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"id: Read access error : Reserved space at 0xfd4\n", 0},
                                            {"id: Read access error : Reserved space at 0x100\n", 0},
                                            {"id: Read access error : Reserved space at 0xfdc\n", 0}}));
    EXPECT_EQ(rig.write(0x000, 0xFF), 1);
    EXPECT_EQ(rig.write(0x001, 0xFF, 0), 1);
    EXPECT_EQ(rig.read(0x000), 0x4u);
    EXPECT_EQ(rig.viewWrite(0x040, 0x1), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.read(0x040), 0x7620043Bu);
    EXPECT_EQ(rig.takeMessages(), (Messages{{"id: Write access error: Read only register - 0x40\n", 0}}));
}

TEST(HostSystemIdTest, TheDebugViewListsItsRegistersInItsOrder)
{
    IdRig rig;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < Component::kRegisterTable.count; ++i)
        names.push_back(Component::kRegisterTable.rows[Component::kRegisterTable.listing[i]].name);
    EXPECT_EQ(names, (std::vector<std::string>{"BSYS_CFG[0]", "BSYS_CFG[1]", "BSYS_CFG[2]", "BSYS_CFG[3]", "SOC_ID",
                                               "IIDR", "PID0", "PID1", "PID2", "PID3", "PID4", "PID5", "PID6", "PID7",
                                               "CID0", "CID1", "CID2", "CID3"}));
    EXPECT_EQ(rig.viewRead(0xFE0), 0x49u);
}

TEST(HostSystemIdTest, ParametersAreStoredInTheirWidths)
{
    IdRig rig;
    std::int64_t value = 0x1FF;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x100000A0u, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.block->VARIANT, 0xFFu);
    value = 0;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x1000009Cu, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.read(0x004), 0x2u);
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x1000009Bu, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(value, 4);

    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "Halvo_Host_System_Id");
    EXPECT_STREQ(entry->targetInfo->description, "Halvo Host System ID Register");
    ASSERT_EQ(entry->parameterCount, 9u);
    EXPECT_STREQ(entry->parameterInfos[3].name, "EXTSYS_ORVAN_TZ");
    EXPECT_STREQ(entry->parameterInfos[3].description, " External Systems implemented with Orvan Tezlon");
    EXPECT_EQ(entry->parameterInfos[3].dataType, vexal::VOKA_PARAM_BOOL);
    EXPECT_STREQ(entry->parameterInfos[1].defaultString, "0x4");
    factory->dereference();

    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out,
              "error: Component__Halvo_Host_System_Id::parameter_write_func: undefined parameter id '0x10000001'\n");
}

}  // namespace test_host_system_id
