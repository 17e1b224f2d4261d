#ifndef PLATFORM_SECURE_ENCLAVE_REGISTERBLOCKSUPPORT_H
#define PLATFORM_SECURE_ENCLAVE_REGISTERBLOCKSUPPORT_H

// What the enclave's two register blocks share: their width policy, the
// children of their 4 KB window (each block with its own named filter), the
// word access of their device port and the invalid-address warnings.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <cstdint>

namespace secure_enclave {

/// Aligned reads of 1, 2 and 4 bytes, aligned 4-byte writes; anything else
/// aborts without a message.
extern Meridan_NMS::RegisterDevicePolicy const kRegisterBlockPolicy;

/// "busdecoder" and "wendraslave" (size 4096, hidden by `Filter`), for
/// host_blocks::connectRegisterWindow.
template <class Filter>
inline Meridan_NMS::CompositionChildRow const kWindowChildren[2] = {
    {"busdecoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"wendraslave", &host_blocks::makeBusSlaveFactory, &Meridan_NMS::makeParameterFilter<Filter>, nullptr,
     host_blocks::kWindowSize},
};

/// The device-port side of a block whose registers are 32-bit words, the
/// two functions its RegisterDevice calls: a read gets the word at the offset
/// rounded down to a multiple of 4 (Block::readRegister), a write goes to
/// Block::writeRegister; both answer OK, invalid offsets included.
/// Simulation thread.
template <class Block>
class WordRegisterAccess
{
protected:
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/, std::uint64_t& value, bool /*debug*/)
    {
        value = static_cast<Block*>(this)->readRegister(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
        return pv::Tx_Result(1);
    }
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& /*access*/,
                              bool /*debug*/)
    {
        static_cast<Block*>(this)->writeRegister(static_cast<std::uint32_t>(offset), value);
        return pv::Tx_Result(1);
    }
};

/// The warning "<path>: Read access error: Invalid address 0x<offset>" (or
/// the write form, `read` false) of `block`.
void reportInvalidAddress(FennickComponent& block, bool read, std::uint32_t offset);

}  // namespace secure_enclave

#endif
