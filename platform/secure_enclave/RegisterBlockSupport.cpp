/*
 * Holds the bus-width policy and the invalid-address warning that the enclave's register blocks
 * share.
 */
#include "platform/secure_enclave/RegisterBlockSupport.h"

#include "platform/host_blocks/Messages.h"

namespace secure_enclave {

// Bit n of a width mask admits accesses of 2^n bytes, so 1u << 2 is the 4-byte one.
Meridan_NMS::RegisterDevicePolicy const kRegisterBlockPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(2), false};

void reportInvalidAddress(FennickComponent& block, bool read, std::uint32_t offset)
{
    block.printMessage(FennickComponent::kSeverityWarning,
                       read ? host_blocks::msg::kCtrlInvalidRead : host_blocks::msg::kCtrlInvalidWrite,
                       zg::instancePathBelowRoot(block).c_str(), offset);
}

}  // namespace secure_enclave
