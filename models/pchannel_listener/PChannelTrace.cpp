#include "models/pchannel_listener/PChannelTrace.h"

#include "models/pchannel_listener/Messages.h"

#include <iterator>

namespace zg {
namespace pchannel {

namespace pchannel_trace_detail {

namespace text = PChannelListener_Component::msg;
using trace_source_details::field_row;
using trace_source_details::source_row;
using trace_source_details::value_name;

constexpr std::uint32_t kUnsigned = RUVO::v1::kFieldUnsigned;

constexpr value_name kStates[] = {
    {0, text::kPowerStateNames[0]}, {1, text::kPowerStateNames[1]},   {2, text::kPowerStateNames[2]},
    {3, text::kPowerStateNames[3]}, {4, text::kPowerStateNames[4]},   {5, text::kPowerStateNames[5]},
    {6, text::kPowerStateNames[6]}, {7, text::kPowerStateNames[7]},   {8, text::kPowerStateNames[8]},
    {9, text::kPowerStateNames[9]}, {10, text::kPowerStateNames[10]},
};
static_assert(std::size(kStates) == std::size(text::kPowerStateNames), "one name per power mode");

constexpr field_row kStaticFields[] = {
    {text::kFieldOldState, text::kStaticOldDescription, kUnsigned, 4, 0, kStates, std::size(kStates)},
    {text::kFieldNewState, text::kStaticNewDescription, kUnsigned, 4, 0, kStates, std::size(kStates)},
};
constexpr field_row kDynamicFields[] = {
    {text::kFieldOldState, text::kDynamicOldDescription, kUnsigned, 4, 0, kStates, std::size(kStates)},
    {text::kFieldNewState, text::kDynamicNewDescription, kUnsigned, 4, 0, kStates, std::size(kStates)},
    {text::kFieldDevpactive, text::kDevpactiveDescription, kUnsigned, 4, 0},
};
constexpr source_row kStaticRow{text::kStaticTraceName, text::kStaticTraceDescription, kStaticFields};
constexpr source_row kDynamicRow{text::kDynamicTraceName, text::kDynamicTraceDescription, kDynamicFields};

}  // namespace pchannel_trace_detail

static_pchannel_power_trace_t::static_pchannel_power_trace_t()
    : described_trace_source_t(pchannel_trace_detail::kStaticRow)
{
}

dynamic_pchannel_power_trace_t::dynamic_pchannel_power_trace_t()
    : described_trace_source_t(pchannel_trace_detail::kDynamicRow)
{
}

}  // namespace pchannel
}  // namespace zg
