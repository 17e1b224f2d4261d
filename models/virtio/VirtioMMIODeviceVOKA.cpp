#include "Framework/zg/interfaces/VOKA.h"
#include "models/virtio/Messages.h"
#include "models/virtio/VirtioDevice.h"
#include "models/virtio/VirtioMMIO.h"

#include <algorithm>
#include <cstring>

namespace virtio_v1 {

namespace {

enum Interface : std::uint8_t
{
    kBoth,
    kLegacyOnly,
    kModernOnly,
};

enum Fields : std::uint8_t
{
    kNoFields,
    kFeatureFields,
    kInterruptFields,
    kStatusFields,
};

struct RegisterRow
{
    char const* name;
    std::uint32_t offset;
    char const* description;
    bool readOnly;
    Interface interface;
    Fields fields;
};

constexpr RegisterRow kRegisters[] = {
    {"MagicValue", 0x000, "Magic value", true, kBoth, kNoFields},
    {"Version", 0x004, "Device version", true, kBoth, kNoFields},
    {"DeviceID", 0x008, "Subsystem device ID", true, kBoth, kNoFields},
    {"VendorID", 0x00C, "Subsystem vendor ID", true, kBoth, kNoFields},
    {"DeviceFeatures", 0x010, "Host device features flags", true, kBoth, kFeatureFields},
    {"DeviceFeaturesSel", 0x014, "Host device features word select", false, kBoth, kNoFields},
    {"DriverFeatures", 0x020, "Guest driver features flags", false, kBoth, kFeatureFields},
    {"DriverFeaturesSel", 0x024, "Guest driver features word select", false, kBoth, kNoFields},
    {"GuestPageSize", 0x028, "Guest page size", false, kLegacyOnly, kNoFields},
    {"QueueSel", 0x030, "VirtQueue index select", false, kBoth, kNoFields},
    {"QueueNumMax", 0x034, "VirtQueue maximum size", true, kBoth, kNoFields},
    {"QueueNum", 0x038, "VirtQueue size", false, kBoth, kNoFields},
    {"QueueAlign", 0x03C, "Alignment of VirtQueue used-ring", false, kLegacyOnly, kNoFields},
    {"QueuePFN", 0x040, "Guest physical page number of VirtQueue", false, kLegacyOnly, kNoFields},
    {"QueueReady", 0x044, "VirtQueue ready bit", false, kModernOnly, kNoFields},
    {"QueueNotify", 0x050, "Notify queue N# of incoming work", false, kBoth, kNoFields},
    {"InterruptStatus", 0x060, "Interrupt status", true, kBoth, kInterruptFields},
    {"InterruptACK", 0x064, "Interrupt acknowledge", false, kBoth, kNoFields},
    {"Status", 0x070, "Device status", false, kBoth, kStatusFields},
    {"QueueDescLow", 0x080, "VirtQueue descriptor table low 32-bit physical address", false, kModernOnly, kNoFields},
    {"QueueDescHigh", 0x084, "VirtQueue descriptor table high 32-bit physical address", false, kModernOnly, kNoFields},
    {"QueueAvailLow", 0x090, "VirtQueue available ring low 32-bit physical address", false, kModernOnly, kNoFields},
    {"QueueAvailHigh", 0x094, "VirtQueue available ring high 32-bit physical address", false, kModernOnly, kNoFields},
    {"QueueUsedLow", 0x0A0, "VirtQueue used ring low 32-bit physical address", false, kModernOnly, kNoFields},
    {"QueueUsedHigh", 0x0A4, "VirtQueue used ring high 32-bit physical address", false, kModernOnly, kNoFields},
    {"ConfigGeneration", 0x0FC, "Configuration atomicity value", true, kModernOnly, kNoFields},
};

struct FieldRow
{
    std::uint32_t bit;
    char const* name;
    char const* description;
    Interface interface;
};

constexpr FieldRow kFeatureRows[] = {
    {24, "Notify on Empty", "Notify when available ring is empty", kLegacyOnly},
    {27, "Any Layout", "Handle any description layout", kBoth},
    {28, "Ring Indirect Desc", "Indirect buffer descriptors", kBoth},
    {29, "Ring Event Index", "Event when index is catched up", kBoth},
    {32, "Version 1", "V1.0 compliant", kBoth},
    {33, "IOMMU", "IOMMU enabled", kBoth},
};

constexpr FieldRow kInterruptRows[] = {
    {0, "Used Ring Update", "Used ring update has occurred", kBoth},
    {1, "Configuration Change", "Device configuration has changed", kBoth},
};

constexpr FieldRow kStatusRows[] = {
    {0, "Acknowledge", "Guest OS has found this device", kBoth},
    {1, "Driver", "Guest OS has a driver for this device", kBoth},
    {2, "Driver OK", "Guest OS driver initialized successfully", kBoth},
    {3, "Features OK", "Features negotiation was completed", kModernOnly},
    {6, "Needs Reset", "Device entered invalid state", kModernOnly},
    {7, "Failed", "Guest OS driver mismatched this device", kBoth},
};

bool present(Interface interface, bool legacy)
{
    return interface == kBoth || (interface == kLegacyOnly) == legacy;
}

}  // namespace

VirtioMMIODeviceVOKA::VirtioMMIODeviceVOKA(VirtioMMIO& transport, zg::ComponentBase* engine)
    : tq::VOKAInterface(transport.getName(), engine), transport_(transport)
{
    VirtioDevice const& device = *transport.device();
    bool const legacy = transport.legacy();
    std::string const name = device.deviceClass().appendTypeName("Virtio") + msg::kTransportName;
    vexal::copyVOKAText(targetFeatures().targetName, name.c_str());
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kViewVersion);

    VirtioDevice::Class::FeatureNames features;
    for (FieldRow const& row : kFeatureRows) {
        if (present(row.interface, legacy))
            features.emplace(row.bit, std::make_pair(row.name, row.description));
    }
    device.deviceClass().addFeatureNames(features, legacy);

    setRegisterDefaults(msg::kRegisterGroup, {this, &VOKAInterface::invokeRegisterReadHook},
                        {this, &VOKAInterface::invokeRegisterWriteHook}, false);
    for (RegisterRow const& row : kRegisters) {
        if (!present(row.interface, legacy))
            continue;
        addRegister(row.name, row.offset, 32, row.description,
                    row.readOnly ? vexal::VOKA_REG_READ_ONLY : vexal::VOKA_REG_READ_WRITE, !row.readOnly,
                    vexal::VOKA_REGTYPE_HEX, -1);
        bool const sideEffects = !row.readOnly;
        auto addFields = [&](auto const& rows) {
            for (FieldRow const& field : rows) {
                if (present(field.interface, legacy))
                    addRegisterField(field.name, field.bit, 1, field.description, sideEffects,
                                     vexal::VOKA_REGTYPE_BOOL);
            }
        };
        if (row.fields == kFeatureFields) {
            for (auto const& feature : features)
                addRegisterField(feature.second.first, feature.first, 1, feature.second.second, sideEffects,
                                 vexal::VOKA_REGTYPE_BOOL);
        } else if (row.fields == kInterruptFields) {
            addFields(kInterruptRows);
        } else if (row.fields == kStatusFields) {
            addFields(kStatusRows);
        }
    }
}

VirtioMMIODeviceVOKA::~VirtioMMIODeviceVOKA() = default;

std::uint32_t VirtioMMIODeviceVOKA::registerReadHook(std::uint32_t offset, void* data, std::uint32_t capacity,
                                                     bool /*sideEffects*/)
{
    std::uint32_t value = 0;
    if (!transport_.readRegister(offset, value, true))
        return 1;
    std::memset(data, 0, capacity);
    std::memcpy(data, &value, std::min<std::uint32_t>(capacity, sizeof value));
    return 0;
}

std::uint32_t VirtioMMIODeviceVOKA::registerWriteHook(std::uint32_t offset, void const* data, bool /*sideEffects*/)
{
    std::uint32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return transport_.writeRegister(offset, value) ? 0 : 1;
}

}  // namespace virtio_v1
