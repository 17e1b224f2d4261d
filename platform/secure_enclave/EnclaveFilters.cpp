/*
 * Describes the "size" parameter of three bus slave children through one shared base, which the
 * named filters call with their id.
 */
#include "platform/secure_enclave/EnclaveFilters.h"

#include <limits>

namespace Meridan_NMS {

SlaveSizeRowFilter::SlaveSizeRowFilter(std::uint32_t id)
{
    // The bounds are the whole signed 64-bit range, so the row itself limits nothing; default and
    // text both say 0.
    findOrAddOverride(overrides, "size") = vexal::VOKAParameterInfo_t(
        id, "size", vexal::VOKA_PARAM_INT, "Addressable range of device (0 means 2^64)", 0,
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 0, "0");
}

ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_Chassis_CtrlRegs::
    ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_Chassis_CtrlRegs()
    : SlaveSizeRowFilter(0x9000000Fu)
{
}

ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_System_CtrlRegs::
    ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_System_CtrlRegs()
    : SlaveSizeRowFilter(0x9000000Fu)
{
}

// Bit 30 instead of bit 31: the size follows the memory's own value.
ParameterFilter_bus_slave_of_WendraSlave_to_NVM_OTP::ParameterFilter_bus_slave_of_WendraSlave_to_NVM_OTP()
    : SlaveSizeRowFilter(0x5000000Fu)
{
}

}  // namespace Meridan_NMS
