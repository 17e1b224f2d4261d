#ifndef MODELS_MHU_MHUV2REGISTERS_H
#define MODELS_MHU_MHUV2REGISTERS_H

// Register definitions of the two frames of the message handling unit, and
// the configuration both frames are built from.

#include "Framework/zg/support/BitField.h"

#include <cstdint>

namespace MHUv2NS {

/// Channels every per-channel table, port array and register array holds;
/// NUM_CH says how many are in use.
constexpr std::uint32_t kMaxChannels = 124;

/// What both frames are configured from (the component's parameters).
struct FrameConfig
{
    /// 0 to kMaxChannels.
    std::uint32_t channels = 1;
    /// 0 selects revision 2.0 behaviour, any other value 2.1.
    std::uint32_t minorRevision = 0;
    std::uint32_t productId = 0;

    bool revision21() const { return minorRevision != 0; }
};

// Sender frame.
ZG_BITFIELD_REGISTER(CH_SET, (CH_SET, 0, 32))
ZG_BITFIELD_REGISTER(CH_INT_CLR, (CH_INT_CLR, 0, 32))
ZG_BITFIELD_REGISTER(RESP_CFG, (RESP_CFG, 0, 1))
ZG_BITFIELD_REGISTER(ACCESS_REQUEST, (ACCESS_REQUEST, 0, 1))
ZG_BITFIELD_REGISTER(ACCESS_READY, (ACCESS_READY, 0, 1))
ZG_BITFIELD_REGISTER(INT_ACCESS_STAT, (NR2R, 0, 1), (R2NR, 1, 1), (COMBINED, 2, 1))
ZG_BITFIELD_REGISTER(INT_ACCESS_CLR, (NR2R, 0, 1), (R2NR, 1, 1))
ZG_BITFIELD_REGISTER(INT_ACCESS_EN, (NR2R, 0, 1), (R2NR, 1, 1), (COMBINED, 2, 1))

// Receiver frame.
ZG_BITFIELD_REGISTER(CH_CLR, (CH_CLR, 0, 32))
ZG_BITFIELD_REGISTER(CH_MSK_SET, (CH_MSK_SET, 0, 32))
ZG_BITFIELD_REGISTER(CH_MSK_CLEAR, (CH_MSK_CLEAR, 0, 32))
ZG_BITFIELD_REGISTER(INT_ST, (COMBINED, 2, 1))
ZG_BITFIELD_REGISTER(INT_EN, (COMBINED, 2, 1))

}  // namespace MHUv2NS

#endif
