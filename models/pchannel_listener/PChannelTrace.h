#ifndef MODELS_PCHANNEL_LISTENER_PCHANNELTRACE_H
#define MODELS_PCHANNEL_LISTENER_PCHANNELTRACE_H

#include "Framework/components/TraceSourceRow.h"

#include <cstdint>

namespace zg {
namespace pchannel {

/// "PSTATE_STATIC_POWER_TRANSITION": OLD_STATE, NEW_STATE, both power modes
/// named as on the channel.
class static_pchannel_power_trace_t : public described_trace_source_t<void(std::uint32_t, std::uint32_t)>
{
public:
    static_pchannel_power_trace_t();
};

/// "PSTATE_PACTIVE_POWER_TRANSITION": OLD_STATE, NEW_STATE and DEVPACTIVE,
/// the device-active vector as a plain number.
class dynamic_pchannel_power_trace_t
    : public described_trace_source_t<void(std::uint32_t, std::uint32_t, std::uint32_t)>
{
public:
    dynamic_pchannel_power_trace_t();
};

}  // namespace pchannel
}  // namespace zg

#endif
