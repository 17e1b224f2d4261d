#ifndef PLATFORM_SECURE_ENCLAVE_ENCLAVEFILTERS_H
#define PLATFORM_SECURE_ENCLAVE_ENCLAVEFILTERS_H

#include "Framework/components/ParameterFilter.h"

#include <cstdint>

namespace Meridan_NMS {

/// What a small enclave component shows of its bus slave child: the one row
/// "size" ("Addressable range of device (0 means 2^64)", integer, default 0,
/// full range) under `id`, whose top bits say how the owner sets the value
/// (bit 31: a constant, bit 30: a copy of the owner's own "size"). The named
/// filters below are this row with their id and add nothing.
class SlaveSizeRowFilter : public ParameterFilter
{
protected:
    explicit SlaveSizeRowFilter(std::uint32_t id);
};

/// The chassis block's bus slave: size 4096, set by the block.
class ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_Chassis_CtrlRegs final : public SlaveSizeRowFilter
{
public:
    ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_Chassis_CtrlRegs();
};

/// The system block's bus slave: size 4096, set by the block.
class ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_System_CtrlRegs final : public SlaveSizeRowFilter
{
public:
    ParameterFilter_wendraslave_of_WendraSlave_to_Halvo_SE_System_CtrlRegs();
};

/// The memory's bus slave: the memory's own size.
class ParameterFilter_bus_slave_of_WendraSlave_to_NVM_OTP final : public SlaveSizeRowFilter
{
public:
    ParameterFilter_bus_slave_of_WendraSlave_to_NVM_OTP();
};

}  // namespace Meridan_NMS

#endif
