#include "platform/board_devices/RAMDevice.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/generated/ViewCallables.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/SlaveConfig.h"
#include "Framework/pv/memory/WendraSlaveMemoryCP.h"
#include "platform/board_devices/BoardDeviceSupport.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <cstring>
#include <limits>

namespace ram_device_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("RAMDevice", "Peripheral", "RAM device, can be dynamic or static ram.", "11.23.25");

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"bus_slave", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr, nullptr},
};

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kDefaultSize = 0x100000000ll;

constexpr char const kCheckpointInterface[] = "CheckpointInterface0";

}  // namespace ram_device_detail

namespace Meridan_NMS {

GeneratedParameterRow const kRAMDeviceParameters[] = {
    {0x1000000Fu, "size", "Memory Size", ram_device_detail::kMin, ram_device_detail::kMax,
     ram_device_detail::kDefaultSize, "0x100000000", false, &generatedParameterField<&Component__RAMDevice::size>},
    {0x10000012u, "fill1",
     "Fill pattern 1, initialise memory at start of simulation with alternating fill1, fill2 pattern",
     ram_device_detail::kMin, ram_device_detail::kMax, 0xDFDFDFCFll, "0xdfdfdfcf", false,
     &generatedParameterField<&Component__RAMDevice::fill1>},
    {0x10000013u, "fill2",
     "Fill pattern 2, initialise memory at start of simulation with alternating fill1, fill2 pattern",
     ram_device_detail::kMin, ram_device_detail::kMax, 0xCFDFDFDFll, "0xcfdfdfdf", false,
     &generatedParameterField<&Component__RAMDevice::fill2>},
    {0x10000014u, "enable_atomic_ops", "Supports Atomic Operations", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__RAMDevice::enable_atomic_ops>},
};

GeneratedTypeDescription const Component__RAMDevice::kType = {
    ComponentType::RAMDevice,
    "11.23.25",
    "RAM device, can be dynamic or static ram.",
    "Peripheral",
    ram_device_detail::kProperties.entries,
    kRAMDeviceParameters,
    sizeof kRAMDeviceParameters / sizeof kRAMDeviceParameters[0],
    ram_device_detail::kChildren,
    1,
    nullptr,
};

Component__RAMDevice::Component__RAMDevice(std::string const& instancePath, zg::SimulationContext* context,
                                           zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context,
                       board_devices::withChildSize(params, "bus_slave", ram_device_detail::kDefaultSize,
                                                    ram_device_detail::kMin, ram_device_detail::kMax),
                       kType.properties),
      children_(*this, ram_device_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__RAMDevice::configure>(this);
    controlPort().init.bindMember<&Component__RAMDevice::init>(this);
    controlPort().terminate.bindMember<&Component__RAMDevice::terminate>(this);
    children_.bindLifecycle();
    publishPorts(*this, {{"wendra", &wendra}});
    zg::ComponentBase* slave = children_.child(0);
    zg::Port::connectToWithResult(&wendra, slave->getPort("wendra_s"));
    zg::Port::connectToWithResult(&slaveControl_, slave->getPort("control"));
    bindGeneratedBehaviours(this);
}

Component__RAMDevice::~Component__RAMDevice() = default;

void Component__RAMDevice::configure(zg::Params const& params)
{
    children_.configure(params);
    // The raw functions copy plain storage: a run of units is one copy.
    GeneratedMemoryAccess memory =
        bindMemoryAccess<&Component__RAMDevice::debugRead, &Component__RAMDevice::debugWrite>(this, size);
    memory.takesRuns = true;
    createDebugView(this, kComponentTypes[static_cast<std::size_t>(kType.type)].make, nullptr, memory);
}

void Component__RAMDevice::init()
{
    children_.init();
    zg::Port::connectToWithResult(&frameworkControl_, children_.child(0)->getPort("control"));
    frameworkControl_.setFillPattern(fill1, fill2);
    frameworkControl_.setAccess(0, size, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    if (enable_atomic_ops) {
        pv::slave_config_t config;
        pv::initDefaultSlaveAccess(&config);
        config.setMemoryAtomics();
        frameworkControl_.configure(&config);
    }
    zg::VOKABase* view = getDebugView();
    checkpoint_ = std::make_unique<WendraSlaveMemoryCP>(view, frameworkControl_, size);
    if (view != nullptr)
        view->registerInterface(ram_device_detail::kCheckpointInterface, 0, checkpoint_.get());
}

void Component__RAMDevice::terminate()
{
    if (checkpoint_ != nullptr && getDebugView() != nullptr)
        getDebugView()->unregisterInterface(ram_device_detail::kCheckpointInterface);
    checkpoint_.reset();
    children_.terminate();
}

zg::AccessFuncResult Component__RAMDevice::debugRead(std::uint64_t /*handle*/, std::uint64_t offset,
                                                     std::uint64_t /*startAddr*/, std::uint8_t* data,
                                                     std::uint32_t unitSize, bool /*sideEffects*/)
{
    return board_devices::readStorage(slaveControl_, size, offset, data, unitSize);
}

zg::AccessFuncResult Component__RAMDevice::debugWrite(std::uint64_t /*handle*/, std::uint64_t offset,
                                                      std::uint64_t /*startAddr*/, std::uint8_t const* data,
                                                      std::uint32_t unitSize, bool /*sideEffects*/)
{
    return board_devices::writeStorage(slaveControl_, size, offset, data, unitSize);
}

}  // namespace Meridan_NMS
