#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/masters/DirectAccessReply.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "platform/host_blocks/Halvo_Boot_InstructionRegs.h"
#include "platform/host_blocks/Labeller.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/PortInspection.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_labeller {

using namespace host_blocks_test;
using Component = Meridan_NMS::Component__Labeller;
using Factory = Meridan_NMS::Labeller_ComponentFactoryClass;

/// A labeller in front of a bus slave whose device records the master-id
/// word and the address of every access it sees.
class LabellerRig : public HostBlockRig<Component, Factory>
{
public:
    explicit LabellerRig(zg::Params const& params) : HostBlockRig(params, "top:labeller")
    {
        target.reset(pv::createBusSlave("top:target", nullptr, 0x10000, 3));
        target->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_DEVICE);
        device.read.bind(this, [](void* self, pv::ReadTransaction access) {
            static_cast<LabellerRig*>(self)->seen.push_back({access.address, access.attributes->masterId});
            return access.setReturnData32(0x600D);
        });
        device.write.bind(this, [](void* self, pv::WriteTransaction access) {
            static_cast<LabellerRig*>(self)->seen.push_back({access.address, access.attributes->masterId});
            return pv::Tx_Result(1);
        });
        zg::Port::connectToWithResult(target->getPort("device"), &device);
        zg::Port::connectToWithResult(block->getPort("wendra_m"), target->getPort("wendra_s"));
        connectMaster();
        start();
    }
    ~LabellerRig()
    {
        master.reset();
        block->controlPort().terminate();
        block.reset();
        target.reset();
    }
    LabellerRig(LabellerRig const&) = delete;
    LabellerRig& operator=(LabellerRig const&) = delete;

    std::unique_ptr<pv::BusSlave> target;
    Meridan_NMS::PVDevice_63 device;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> seen;
};

using Seen = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

TEST(LabellerTest, EveryTransactionLeavesWithTheLabelAsItsMasterId)
{
    struct
    {
        char const* label;
        std::uint32_t masterId;
        std::uint32_t leaves;
    } const cases[] = {{"5", 0x12340077, 0x00050077},
                       {"0", 0xFFFFFFFF, 0x0000FFFF},
                       {"0x10000", 0x12340077, 0xFFFF0077},
                       {"65535", 0x0, 0xFFFF0000}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        LabellerRig rig(zg::Params{{"label", c.label}});
        rig.generator->setMasterId(c.masterId);
        EXPECT_EQ(rig.read(0x40), 0x600Du);
        EXPECT_EQ(rig.write(0x44, 1), 1);
        EXPECT_EQ(rig.read(0x40), 0x600Du);
        EXPECT_EQ(rig.seen, (Seen{{0x40, c.leaves}, {0x44, c.leaves}, {0x40, c.leaves}}));
        EXPECT_EQ(rig.takeMessages(), Messages{});
    }
}

TEST(LabellerTest, BootRegistersSeeTheLabel)
{
    for (char const* label : {"5", "6"}) {
        SCOPED_TRACE(label);
        zg_test::TestSimulationContext context;
        zg::ComponentFactory* factory = Factory::create();
        std::unique_ptr<Component> labeller(
            static_cast<Component*>(factory->instantiate("top:labeller", &context, zg::Params{{"label", label}})));
        factory->dereference();
        factory = Meridan_NMS::Halvo_Boot_InstructionRegs_ComponentFactoryClass::create();
        std::unique_ptr<Meridan_NMS::Component__Halvo_Boot_InstructionRegs> bir(
            static_cast<Meridan_NMS::Component__Halvo_Boot_InstructionRegs*>(
                factory->instantiate("top:bir", &context, zg::Params{{"RW_ACCESS", "5"}})));
        factory->dereference();
        Messages messages;
        zg::ZGControlProtocol parent;
        parent.message.bind(&messages, [](void* self, std::string const& text, int severity) {
            static_cast<Messages*>(self)->emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&parent, &bir->controlPort());
        for (FennickComponent* component :
             {static_cast<FennickComponent*>(labeller.get()), static_cast<FennickComponent*>(bir.get())}) {
            component->controlPort().configure(zg::Params());
            component->controlPort().init();
            component->controlPort().reset(0);
        }
        zg::Port::connectToWithResult(labeller->getPort("wendra_m"), bir->getPort("wendra_s"));
        auto master = std::make_unique<pv::BusMasterImpl>("top:cpu", nullptr);
        zg::Port::connectToWithResult(&master->wendra_m, labeller->getPort("wendra_s"));
        pv::TransactionGenerator* generator = master->control.createTransactionGenerator();
        std::uint32_t value = 0x1234;
        std::uint8_t status = 0;
        generator->write(0x0, 2, &value, false, &status);
        if (std::string(label) == "5") {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(bir->bir(0), 0x1234u);
            EXPECT_EQ(messages, Messages{});
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(bir->bir(0), 0u);
            EXPECT_EQ(messages,
                      (Messages{{"bir: Write access error : Attempt to write by master id=6at addr=0x0\n", 0}}));
        }
        master.reset();
        labeller->controlPort().terminate();
        bir->controlPort().terminate();
        labeller.reset();
        bir.reset();
    }
}

TEST(LabellerTest, DirectMemoryGrantsPassThrough)
{
    LabellerRig rig(zg::Params{{"label", "5"}});
    rig.target->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    EXPECT_EQ(rig.write(0x40, 0x600DF00D), 1);
    pv::TransactionAttributes attributes;
    pv::RequestHead head;
    pv::DirectAccessReply reply;
    ASSERT_TRUE(rig.generator->requestDirectAccess(true, attributes, head, 0x40, reply));
    ASSERT_NE(reply.pointer, nullptr);
    ASSERT_LE(reply.windowFirst, 0x40u);
    ASSERT_GE(reply.windowLast, 0x43u);
    std::uint32_t seen = 0;
    std::memcpy(&seen, reply.pointer + (0x40 - reply.windowFirst), sizeof seen);
    EXPECT_EQ(seen, 0x600DF00Du);
}

TEST(LabellerTest, TypeAndParameters)
{
    zg::ComponentFactory* const factory = Factory::create();
    zg::TargetInfoEntry const* entry = factory->getTargetInfo(0);
    EXPECT_STREQ(entry->targetInfo->targetName, "Labeller");
    EXPECT_STREQ(entry->targetInfo->description, "");
    EXPECT_STREQ(entry->targetInfo->componentType, "Bus");
    EXPECT_STREQ(entry->targetInfo->version, "11.23.25");
    ASSERT_EQ(entry->parameterCount, 1u);
    EXPECT_EQ(entry->parameterInfos[0].maxValue, 0xFFFF);
    factory->dereference();

    LabellerRig rig(zg::Params{{"label", "7"}});
    std::int64_t value = 0x12345;
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x1000002Au, &value),
              vexal::VOKA_STATUS_OK);
    EXPECT_EQ(rig.block->label, 0x2345u);
    zg_test::Output const out = zg_test::captured([&] {
        EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(rig.block.get(), Component::kType, 0x10000001u, &value),
                  vexal::VOKA_STATUS_GeneralError);
    });
    EXPECT_EQ(out.out, "error: Component__Labeller::parameter_write_func: undefined parameter id '0x10000001'\n");
}

}  // namespace test_labeller
