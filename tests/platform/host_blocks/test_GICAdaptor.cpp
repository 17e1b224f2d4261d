/*
 * Checks an address adaptor that maps a wide interrupt controller layout, with frames of 64K, onto
 * a compact one with frames of 4K. AdaptorRig places a master on the wide side and a bus slave
 * with a recording device on the compact side. A read returns the address that the device saw, and
 * a write stores it in a list, so the translation can be read off directly. Accesses to the
 * remaining parts of the wide layout must abort inside the adaptor, with a message and without
 * reaching the device.
 */
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "platform/host_blocks/GIC_adaptor.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_gic_adaptor {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__GIC_adaptor;
using Factory = Meridan_NMS::GIC_adaptor_ComponentFactoryClass;

/// An adaptor whose compact side ends in a bus slave handing every access to
/// a device that answers a read with the address it saw and records writes.
class AdaptorRig : public HostBlockRig<Component, Factory>
{
public:
    // The compact side is opened for reads and writes over the whole address range and joined up
    // before the start, so an abort seen by a test comes from the adaptor's side.
    AdaptorRig() : HostBlockRig(zg::Params(), "top:gic")
    {
        controller.reset(pv::createBusSlave("top:controller", nullptr, 0x10000, 3));
        controller->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
        // Echoing the address turns each read into a check of the translation.
        device.read.bind(this, [](void*, pv::ReadTransaction access) {
            return access.setReturnData32(static_cast<std::uint32_t>(access.address));
        });
        device.write.bind(this, [](void* self, pv::WriteTransaction access) {
            static_cast<AdaptorRig*>(self)->written.push_back(access.address);
            return pv::Tx_Result(1);
        });
        zg::Port::connectToWithResult(controller->getPort("device"), &device);
        zg::Port::connectToWithResult(block->getPort("wendra_out"), controller->getPort("wendra_s"));
        connectMaster("wendra_in");
        start();
    }
    ~AdaptorRig()
    {
        // The adaptor goes before the controller it is joined to.
        master.reset();
        // Terminated while its ports are still joined to the controller, and destroyed after that.
        block->controlPort().terminate();
        block.reset();
        controller.reset();
    }
    // The device's callbacks hold the address of this rig, so a copied device would go on
    // reporting to the first rig.
    AdaptorRig(AdaptorRig const&) = delete;
    AdaptorRig& operator=(AdaptorRig const&) = delete;

    std::unique_ptr<pv::BusSlave> controller;
    // A member rather than a pointer: it outlives the controller, which the destructor releases
    // explicitly before the members go.
    Meridan_NMS::PVDevice_63 device;
    std::vector<std::uint64_t> written;
};

TEST(GICAdaptorTest, FramesOfTheWideLayoutReachTheCompactOne)
{
    AdaptorRig rig;
    // The frame number moves from bit 16 to bit 12 and the low 12 bits stay: 0x2F010 is frame 2
    // with offset 0x010 and becomes 0x2010. The cases reach frames 1, 3, 5 and 7 through their
    // first 4K page and frames 2, 4 and 6 through their last.
    struct
    {
        std::uint32_t input;
        std::uint32_t output;
    } const cases[] = {{0x10004, 0x1004}, {0x2F010, 0x2010}, {0x30000, 0x3000}, {0x4FFFC, 0x4FFC},
                       {0x50FF0, 0x5FF0}, {0x6F000, 0x6000}, {0x70FFC, 0x7FFC}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(rig.read(c.input), c.output);
    }
    EXPECT_EQ(rig.write(0x2F020, 1), 1);
    EXPECT_EQ(rig.written, std::vector<std::uint64_t>{0x2020});
    EXPECT_EQ(rig.takeMessages(), Messages{});
}

TEST(GICAdaptorTest, TheRestOfTheWideLayoutAbortsNamingTheReservedAddress)
{
    AdaptorRig rig;
    std::uint64_t value = 0;
    // The messages give the offset within the reserved stretch, not the bus address: 0x20000 -
    // 0x11000 is 0xF000, and 0x8FFFC - 0x71000 is 0x1EFFC. 0x8000 lies in the stretch from 0 and
    // stays as it is.
    for (std::uint32_t input : {0x20000u, 0x71000u, 0x8FFFCu, 0x12000u, 0x8000u})
        EXPECT_EQ(rig.read(input, value), 2) << std::hex << input;
    EXPECT_EQ(rig.write(0x11004, 0xAB), 2);
    std::string const tail = " Access to reserved region of emulated-GICv3 memory map\n";
    EXPECT_EQ(
        rig.takeMessages(),
        (Messages{{"GICv3_reserved_regions: read access to defined APB interface at 0x000000f000" + tail, 0},
                  {"GICv3_reserved_regions: read access to defined APB interface at 0x0000000000" + tail, 0},
                  {"GICv3_reserved_regions: read access to defined APB interface at 0x000001effc" + tail, 0},
                  {"GICv3_reserved_regions: read access to defined APB interface at 0x0000001000" + tail, 0},
                  {"GICv3_reserved_regions: read access to defined APB interface at 0x0000008000" + tail, 0},
                  {"GICv3_reserved_regions: write of 0x000000ab to defined APB interface at 0x0000000004" + tail, 0}}));
    // Beyond the map the decoder refuses, and nothing is said.
    EXPECT_EQ(rig.read(0x90000, value), 2);
    EXPECT_EQ(rig.takeMessages(), Messages{});
    // Neither the reserved write nor anything else got through to the device.
    EXPECT_EQ(rig.written, std::vector<std::uint64_t>{});
}

TEST(GICAdaptorTest, PublishesItsChildrensParametersButNotTheForcedOnes)
{
    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "GIC_adaptor");
    EXPECT_STREQ(entry->targetInfo->description, "Adaptor for GICv3->GICv2 memory layout");
    ASSERT_EQ(entry->parameterCount, 1u);
    // The inner device is looked up under its instance name. It lists five parameters; fail and
    // failmsg, which the same type offers when used alone, are absent because the adaptor sets
    // them itself.
    zg::TargetInfoEntry const* reserved = factory->findTargetInfo("GICv3_reserved_regions");
    ASSERT_NE(reserved, nullptr);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < reserved->parameterCount; ++i)
        names.push_back(reserved->parameterInfos[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"periphid_24", "periph_framesize", "periphid_generic", "ram_generic",
                                               "warn_once"}));
    // Released after the last look at either entry.
    factory->dereference();

    AdaptorRig rig;
    std::int64_t value = 0;
    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::readGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__GIC_adaptor::parameter_read_func: undefined parameter id '0x10000001'\n");
}

}  // namespace test_gic_adaptor
