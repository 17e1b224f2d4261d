/*
 * Describes six trace sources through constant tables and registers them together. Name tables
 * turn status numbers into text, field rows attach them to a source's values, and a source row
 * joins a source's name and description with its field rows. Each constructor passes its own
 * source row to the base class, and registerWith hands the six finished objects to the trace in
 * one call. The field rows must stay in step with the signatures in the header.
 */
#include "models/ppu/PPUv1Trace.h"

#include "Framework/trace/sources/ComponentTrace.h"
#include "models/ppu/Messages.h"

#include <iterator>

namespace PPUv1NS {

namespace ppu_v1_trace_detail {

using trace_source_details::field_row;
using trace_source_details::source_row;
using trace_source_details::value_name;

constexpr std::uint32_t kUnsigned = RUVO::v1::kFieldUnsigned;
constexpr std::uint32_t kString = RUVO::v1::kFieldString;

// Pairs each enumerator with its own spelling, so 3 goes with "TRANS_ACCEPT". Nothing checks that
// the table is complete, so a new enumerator needs a row here too.
constexpr value_name kTransitionNames[] = {
    {TRANS_START, "TRANS_START"},     {TRANS_PEND, "TRANS_PEND"}, {TRANS_RESUME, "TRANS_RESUME"},
    {TRANS_ACCEPT, "TRANS_ACCEPT"},   {TRANS_DENY, "TRANS_DENY"}, {TRANS_UNSUPPORTED, "TRANS_UNSUPPORTED"},
    {TRANS_IGNORED, "TRANS_IGNORED"},
};
constexpr value_name kPortNames[] = {
    {RECEIVE_SIG, "RECEIVE_SIG"},
    {SEND_SIG, "SEND_SIG"},
    {RECEIVE_WAKEUP_SIG, "RECEIVE_WAKEUP_SIG"},
};
constexpr value_name kLockNames[] = {
    {LOCK_ENABLE, "LOCK_ENABLE"},
    {LOCK_DISABLE, "LOCK_DISABLE"},
    {LOCK_DISABLE_ONETIME, "LOCK_DISABLE_ONETIME"},
    {LOCK_ACTIVE, "LOCK_ACTIVE"},
};

// std::size takes the count from the name table itself, so adding a name needs no second edit
// here.
constexpr field_row kTransitionFields[] = {
    {msg::kFieldStatus, msg::kTransitionField, kUnsigned, 4, 0, kTransitionNames, std::size(kTransitionNames)},
};
constexpr field_row kLockFields[] = {
    {msg::kFieldStatus, msg::kLockField, kUnsigned, 4, 0, kLockNames, std::size(kLockNames)},
};
constexpr field_row kPactiveFields[] = {
    {msg::kFieldPortStatus, msg::kPactiveStatusField, kUnsigned, 4, 0, kPortNames, std::size(kPortNames)},
    {msg::kFieldSigValue, msg::kPactiveValueField, kUnsigned, 4, 0},
};
// ISR precedes IESR here, the reverse of kKeyRegisterFields. Both values are 32-bit unsigned, so a
// swap would still compile and merely put values under the wrong names.
constexpr field_row kWakeFailFields[] = {
    {msg::kISR, msg::kWakeFailIsrField, kUnsigned, 4, 0},
    {msg::kIESR, msg::kWakeFailIesrField, kUnsigned, 4, 0},
};
// Follows the parameter order of the source's signature: the text, then five words. The 30 matches
// fixed_text<30> in the header, as the 60 below matches fixed_text<60>.
constexpr field_row kKeyRegisterFields[] = {
    {msg::kFieldSource, "", kString, 0, 30}, {msg::kPWSR, "", kUnsigned, 4, 0}, {msg::kPWPR, "", kUnsigned, 4, 0},
    {msg::kIESR, "", kUnsigned, 4, 0},       {msg::kISR, "", kUnsigned, 4, 0},  {msg::kDISR, "", kUnsigned, 4, 0},
};
constexpr field_row kWakeRequestFields[] = {
    {msg::kFieldWakerequest, msg::kWakeRequestField, kString, 0, 60},
};

// The rows have static storage duration, so they outlive every source constructed from them during
// normal running.
constexpr source_row kTransitionRow{msg::kTransitionName, msg::kTransitionDescription, kTransitionFields};
constexpr source_row kLockRow{msg::kLockName, msg::kLockDescription, kLockFields};
constexpr source_row kPactiveRow{msg::kPactiveName, msg::kPactiveDescription, kPactiveFields};
constexpr source_row kWakeFailRow{msg::kWakeFailName, msg::kWakeFailDescription, kWakeFailFields};
constexpr source_row kKeyRegistersRow{msg::kKeyRegistersName, msg::kKeyRegistersDescription, kKeyRegisterFields};
constexpr source_row kWakeRequestRow{msg::kWakeRequestName, msg::kWakeRequestDescription, kWakeRequestFields};

}  // namespace ppu_v1_trace_detail

using namespace ppu_v1_trace_detail;

trace_ppu_transition_status_t::trace_ppu_transition_status_t() : described_trace_source_t(kTransitionRow) {}
trace_ppu_offlock_status_t::trace_ppu_offlock_status_t() : described_trace_source_t(kLockRow) {}
trace_ppu_pactive_port_status_t::trace_ppu_pactive_port_status_t() : described_trace_source_t(kPactiveRow) {}
trace_ppu_wake_request_fail_t::trace_ppu_wake_request_fail_t() : described_trace_source_t(kWakeFailRow) {}
trace_ppu_key_registers_when_pwr_state_change_t::trace_ppu_key_registers_when_pwr_state_change_t()
    : described_trace_source_t(kKeyRegistersRow)
{
}
trace_ppu_wakerequest_t::trace_ppu_wakerequest_t() : described_trace_source_t(kWakeRequestRow) {}

void PPUv1TraceSources::registerWith(zg::ComponentTrace& trace)
{
    registerDescribedSources(trace, transition, lock, pactive, wakeFailed, keyRegisters, wakeRequest);
}

}  // namespace PPUv1NS
