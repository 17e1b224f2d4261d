/*
 * Declares six typed trace sources, the enumerations whose numbers three of them carry, and a
 * struct holding one object of each. A source's template signature fixes how many values it is
 * fired with and their types, while its constructor supplies the matching description. Statuses
 * travel as plain std::uint32_t, so the compiler does not check that a value belongs to the right
 * enumeration.
 */
#ifndef MODELS_PPU_PPUV1TRACE_H
#define MODELS_PPU_PPUV1TRACE_H

#include "Framework/components/TraceSourceRow.h"

#include <cstdint>

namespace zg {
// A forward declaration is enough because registerWith takes the trace by reference.
class ComponentTrace;
}

namespace PPUv1NS {

// These numbers are the traced values themselves, so renumbering changes what a recorded STATUS
// means.
enum ppu_transition_status_enum_t : std::uint32_t
{
    TRANS_START = 0,
    TRANS_PEND = 1,
    TRANS_RESUME = 2,
    TRANS_ACCEPT = 3,
    TRANS_DENY = 4,
    TRANS_UNSUPPORTED = 5,
    TRANS_IGNORED = 6,
};

// Travels as the first value of the pactive source, ahead of the signal value.
enum ppu_pactive_port_status_enum_t : std::uint32_t
{
    RECEIVE_SIG = 0,
    SEND_SIG = 1,
    RECEIVE_WAKEUP_SIG = 2,
};

enum ppu_offlock_status_enum_t : std::uint32_t
{
    LOCK_ENABLE = 0,
    LOCK_DISABLE = 1,
    LOCK_DISABLE_ONETIME = 2,
    LOCK_ACTIVE = 3,
};

/// STATUS (ppu_transition_status_enum_t).
class trace_ppu_transition_status_t : public described_trace_source_t<void(std::uint32_t)>
{
public:
    trace_ppu_transition_status_t();
};
/// STATUS (ppu_offlock_status_enum_t).
class trace_ppu_offlock_status_t : public described_trace_source_t<void(std::uint32_t)>
{
public:
    trace_ppu_offlock_status_t();
};
/// PORT_STATUS (ppu_pactive_port_status_enum_t), SIG_VALUE.
class trace_ppu_pactive_port_status_t : public described_trace_source_t<void(std::uint32_t, std::uint32_t)>
{
public:
    trace_ppu_pactive_port_status_t();
};
/// PPU_ISR, PPU_IESR.
class trace_ppu_wake_request_fail_t : public described_trace_source_t<void(std::uint32_t, std::uint32_t)>
{
public:
    trace_ppu_wake_request_fail_t();
};
/// Source, PPU_PWSR, PPU_PWPR, PPU_IESR, PPU_ISR, PPU_DISR.
class trace_ppu_key_registers_when_pwr_state_change_t
    : public described_trace_source_t<void(trace_source_details::fixed_text<30>, std::uint32_t, std::uint32_t,
                                           std::uint32_t, std::uint32_t, std::uint32_t)>
{
public:
    // The signature and the row this constructor attaches both list six values, text first; a
    // change to one needs the same change in the other.
    trace_ppu_key_registers_when_pwr_state_change_t();
};
/// Wakerequest ("Set" or "CLR").
class trace_ppu_wakerequest_t : public described_trace_source_t<void(trace_source_details::fixed_text<60>)>
{
public:
    trace_ppu_wakerequest_t();
};

/// The six sources of the PPUv1, in the order they are listed.
struct PPUv1TraceSources
{
    /// Describes each source and adds it to `trace`.
    void registerWith(zg::ComponentTrace& trace);

    // Member order matches the argument order in registerWith, so a source added here must be
    // added there as well to be registered.
    trace_ppu_transition_status_t transition;
    trace_ppu_offlock_status_t lock;
    trace_ppu_pactive_port_status_t pactive;
    trace_ppu_wake_request_fail_t wakeFailed;
    trace_ppu_key_registers_when_pwr_state_change_t keyRegisters;
    trace_ppu_wakerequest_t wakeRequest;
};

}  // namespace PPUv1NS

#endif
