#include "Framework/components/generated/RegisterDevice.h"

#include "Framework/components/generated/Messages.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/support/TqPrintfHelper.h"

namespace Meridan_NMS {

pv::Tx_Result RegisterDevice::refuseRead(pv::ReadTransaction const& access)
{
    if (policy_.reportRefusedReads) {
        bool const misaligned = !pv::isNaturallyAligned(access.widthLog2, access.address);
        char const* format = nullptr;
        if (misaligned && diagnostics_ >= 1)
            format = zg::msg::generated::kUnalignedRead;
        else if (!misaligned && diagnostics_ >= 2)
            format = zg::msg::generated::kUnsupportedReadSize;
        if (format != nullptr)
            owner_.message(tq::formatString(format, zg::instancePathBelowRoot(owner_).c_str()),
                           FennickComponent::kSeverityWarning);
    }
    return policy_.refused;
}

void RegisterDevice::returnWide(pv::ReadTransaction const& access, std::uint64_t value)
{
    if (access.data == nullptr)
        return;
    std::uint64_t const bytes = std::uint64_t{1} << access.widthLog2;
    for (std::uint64_t i = 0; i < bytes; ++i)
        access.data[i] = i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
}

}  // namespace Meridan_NMS
