/*
 * Fits a memory device's storage child to the device's own size and copies bytes between that
 * storage and a debugger's buffer. Both copy functions turn away a memory of size 0 first, because
 * walkStorage takes the address modulo the size.
 */
#include "platform/board_devices/BoardDeviceSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace board_devices {

zg::Params withChildSize(zg::Params const& params, char const* child, std::int64_t defaultSize, std::int64_t minimum,
                         std::int64_t maximum)
{
    // Read as the component reads its own parameter (FennickComponent::getIntParameter).
    std::int64_t size = defaultSize;
    // A missing or empty "size" keeps defaultSize. The clamp below then applies to either source:
    // with a minimum of 0x40000, a given 0x1000 becomes 0x40000.
    if (!zg::Params::getStringOrEmpty(params, "size").empty())
        size = static_cast<std::int64_t>(zg::Params::ConstEntry(params, "size").getUint64OrZero());
    zg::Params out = params;
    zg::Params::Entry(out, std::string(child) + ".size")
        .setUint64(static_cast<std::uint64_t>(std::clamp(size, minimum, maximum)));
    return out;
}

zg::AccessFuncResult readStorage(Meridan_NMS::WendraSlaveControl_63& control, std::uint64_t size, std::uint64_t address,
                                 std::uint8_t* data, std::uint64_t count)
{
    if (size == 0)
        return 1;
    walkStorage(
        size, address, count,
        [&control](std::uint64_t at, unsigned long long* end) { return control.getReadStorage(at, end); },
        [data](unsigned char const* bytes, std::uint64_t at, std::uint64_t piece) {
            // Here `at` counts the bytes already moved, so it indexes the debugger's buffer; the
            // device address goes to the storage callback only.
            std::memcpy(data + at, bytes, piece);
        });
    return 0;
}

zg::AccessFuncResult writeStorage(Meridan_NMS::WendraSlaveControl_63& control, std::uint64_t size,
                                  std::uint64_t address, std::uint8_t const* data, std::uint64_t count)
{
    if (size == 0)
        return 1;
    walkStorage(
        size, address, count,
        [&control](std::uint64_t at, unsigned long long* end) { return control.getWriteStorage(at, end); },
        [data](unsigned char* bytes, std::uint64_t at, std::uint64_t piece) { std::memcpy(bytes, data + at, piece); });
    return 0;
}

}  // namespace board_devices
