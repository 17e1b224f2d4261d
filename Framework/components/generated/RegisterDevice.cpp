#include "Framework/components/generated/RegisterDevice.h"

#include "Framework/components/generated/Messages.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/support/TqPrintfHelper.h"

namespace register_device_detail {

pv::Tx_Result read(void* device, pv::ReadTransaction access)
{
    return static_cast<Meridan_NMS::RegisterDevice*>(device)->read(access, false);
}
pv::Tx_Result debugRead(void* device, pv::ReadTransaction access)
{
    return static_cast<Meridan_NMS::RegisterDevice*>(device)->read(access, true);
}
pv::Tx_Result write(void* device, pv::WriteTransaction access)
{
    return static_cast<Meridan_NMS::RegisterDevice*>(device)->write(access, false);
}
pv::Tx_Result debugWrite(void* device, pv::WriteTransaction access)
{
    return static_cast<Meridan_NMS::RegisterDevice*>(device)->write(access, true);
}

}  // namespace register_device_detail

namespace Meridan_NMS {

RegisterDevice::RegisterDevice(FennickComponent& owner, RegisterDeviceClient& client,
                               RegisterDevicePolicy const& policy, std::uint32_t const& diagnostics)
    : owner_(owner), client_(client), policy_(policy), diagnostics_(diagnostics)
{
    port.read.bind(this, &register_device_detail::read);
    port.debugRead.bind(this, &register_device_detail::debugRead);
    port.write.bind(this, &register_device_detail::write);
    port.debugWrite.bind(this, &register_device_detail::debugWrite);
}

bool RegisterDevice::takes(AccessWidthRule const& rule, std::uint64_t offset, std::uint32_t widthLog2)
{
    if (rule.widths == AccessWidthRule::kAnyWidth)
        return !rule.aligned || pv::isNaturallyAligned(widthLog2, offset);
    return widthLog2 < 8 && (rule.widths & (1u << widthLog2)) != 0 &&
           (!rule.aligned || pv::isNaturallyAligned(widthLog2, offset));
}

void RegisterDevice::reportRefusedRead(char const* format)
{
    owner_.message(tq::formatString(format, zg::instancePathBelowRoot(owner_).c_str()),
                   FennickComponent::kSeverityWarning);
}

pv::Tx_Result RegisterDevice::read(pv::ReadTransaction const& access, bool debug)
{
    std::uint32_t const widthLog2 = access.widthLog2;
    if (!takes(policy_.read, access.address, widthLog2)) {
        if (policy_.reportRefusedReads) {
            bool const misaligned = !pv::isNaturallyAligned(widthLog2, access.address);
            if (misaligned && diagnostics_ >= 1)
                reportRefusedRead(zg::msg::generated::kUnalignedRead);
            else if (!misaligned && diagnostics_ >= 2)
                reportRefusedRead(zg::msg::generated::kUnsupportedReadSize);
        }
        return policy_.refused;
    }
    std::uint64_t value = 0;
    pv::Tx_Result const result = client_.readAccess(access.address, widthLog2, value, debug);
    if (widthLog2 <= 2) {
        access.setReturnData32(static_cast<std::uint32_t>(value));
    } else if (access.data != nullptr) {
        std::uint64_t const bytes = std::uint64_t{1} << widthLog2;
        for (std::uint64_t i = 0; i < bytes; ++i)
            access.data[i] = i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
    }
    return result;
}

pv::Tx_Result RegisterDevice::write(pv::WriteTransaction const& access, bool debug)
{
    if (!takes(policy_.write, access.address, access.widthLog2))
        return policy_.refused;
    std::uint32_t value = 0;
    std::uint32_t const bytes = access.widthLog2 >= 2 ? 4 : 1u << access.widthLog2;
    for (std::uint32_t i = 0; access.data != nullptr && i < bytes; ++i)
        value |= static_cast<std::uint32_t>(access.data[i]) << (8 * i);
    return client_.writeAccess(access.address, value, access, debug);
}

}  // namespace Meridan_NMS
