#ifndef PLATFORM_HOST_BLOCKS_HOSTBLOCKSUPPORT_H
#define PLATFORM_HOST_BLOCKS_HOSTBLOCKSUPPORT_H

// What the components of this library share: their property table, their
// output drives, the state names of their traces, their standard-output
// traces and the children and wiring of the register blocks' 4 KB window.

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"

#include <cstddef>
#include <cstdint>

namespace host_blocks {

/// The property table of a component of this library, in the order every
/// generated component lists its properties; ends with a null name.
struct PropertyTable
{
    static constexpr std::size_t kCount = 29;
    FennickComponent::PropertyEntry entries[kCount];
};

/// The properties of one type: its name, category ("Bus", "Peripheral",
/// "Other"), description, version, documentation reference and model
/// quality and hardware version; every other property has the value all
/// these components share.
constexpr PropertyTable makeProperties(char const* name, char const* category, char const* description,
                                       char const* version, char const* documentation = "",
                                       char const* modelQuality = "", char const* hwVersion = "")
{
    return PropertyTable{{
        {"component_name", name, 0},
        {"component_type", category, 0},
        {"debugger_name", "", 0},
        {"debugger_start_command", "", 0},
        {"default_view", "auto", 0},
        {"deprecated", "0", 0},
        {"description", description, 0},
        {"documentation_file", documentation, 0},
        {"dso_safe", "0", 0},
        {"executes_software", "0", 0},
        {"expose_extern_sub_component_voka", "1", 0},
        {"factory_namespace", "", 0},
        {"has_voka", "1", 0},
        {"has_implicit_clk_in", "1", 0},
        {"hidden", "0", 0},
        {"hwversion", hwVersion, 0},
        {"icon_file", "", 0},
        {"ip_provider", "", 0},
        {"is_single_stepped", "0", 0},
        {"loadfile_extension", "", 0},
        {"mtdomains", "", 0},
        {"mtdomains_tool_config", "", 0},
        {"package", "", 0},
        {"modelquality", modelQuality, 0},
        {"resources_are_public", "0", 0},
        {"small_icon_file", "", 0},
        {"variant", "", 0},
        {"version", version, 0},
        {nullptr, nullptr, 0},
    }};
}

/// Whether anything is joined to an output port (its setValue peer group).
template <class Port>
bool connected(Port& port)
{
    return !port.setValue.getPeers().empty();
}

/// Whether a drive of an output reaches a model: something is joined to it
/// and the group has an implementation. An output joined only to a
/// composition's own port that nothing outside takes counts as unheard.
template <class Port>
bool listened(Port& port)
{
    return connected(port) && port.setValue.reachesImplementation();
}

/// Drives an output only when a model listens to it: an output nobody
/// listens to is skipped without a message.
template <class Port, class Value>
void drive(Port& port, Value value)
{
    if (listened(port))
        port.setValue(value);
}

/// A configuration bit as the signal it drives: 1 Set, 0 Clear.
inline zg::Signal::State stateOfBit(std::uint32_t value, unsigned bit)
{
    return ((value >> bit) & 1u) != 0 ? zg::Signal::Set : zg::Signal::Clear;
}

/// "Set" for the state Set (0), "Clear" for any other value.
char const* stateName(zg::Signal::State state);

/// Prints a trace line on standard output and flushes it.
void trace(char const* format, ...) __attribute__((format(printf, 1, 2)));

/// New factories of the bus library's decoder and bus slave, owned by the
/// caller (released with dereference): the makeFactory of a child row.
zg::ComponentFactory* makeBusDecoderFactory();
zg::ComponentFactory* makeBusSlaveFactory();

/// A new filter, owned by the caller, that hides a bus slave's "size" from
/// the parameters its composition shows: for a child whose size the
/// composition sets itself.
ParameterFilter* makeSlaveSizeFilter();

/// The forced parameters of a bus slave child serving one 4 KB window of a
/// block (with makeSlaveSizeFilter): its "size" set to 4096.
extern Meridan_NMS::ForcedParameter const kWindowSize[2];

/// Wires the bus slave child `index`: `bus` (one of the block's bus inputs)
/// to its "wendra_s", its "device" to `device`. Elaborating thread.
void connectFrameSlave(Meridan_NMS::CompositionChildren& children, std::size_t index, zg::Port& bus, zg::Port& device);

/// Wires a clock timer child `timer` (its "clk_in", "timer_callback" and
/// "timer_control") to the composition's `clock` input, to the internal
/// port `callback` whose signal is the expiry handler, and to the internal
/// port `control` through which the composition sets and cancels it.
/// Elaborating thread.
void connectClockTimer(zg::ComponentBase* timer, zg::Port& clock, zg::Port& callback, zg::Port& control);

/// Whether an access carries the Non-secure attribute.
template <class Transaction>
bool isNonSecure(Transaction const& access)
{
    return (access.attributeWord() & pv::TransactionAttributes::kNonSecure) != 0;
}

/// Bytes of an access of width 2^widthLog2; 0 for widths no access has.
inline std::uint32_t accessBytes(std::uint32_t widthLog2)
{
    return widthLog2 < 32 ? 1u << widthLog2 : 0;
}

/// Whether `offset` is not a multiple of the access width; widths no access
/// has count as misaligned.
inline bool misaligned(std::uint64_t offset, std::uint32_t widthLog2)
{
    return widthLog2 >= 32 || offset % accessBytes(widthLog2) != 0;
}

/// Gives a read the low bits of `value` that its width holds, whatever byte
/// of the word it addresses, and OK; an 8-byte read takes the whole value.
/// Wider reads (up to 64 bytes) receive zeros.
pv::Tx_Result answerLowBits(pv::ReadTransaction const& access, std::uint64_t value);

/// The data of a write, up to its first 8 bytes, little-endian.
std::uint64_t writtenData(pv::WriteTransaction const& access);

/// The children of a register block's 4 KB window: "busdecoder" (an address
/// decoder) and "wendraslave" (a bus slave whose "size" the block sets to
/// 4096 and hides).
extern Meridan_NMS::CompositionChildRow const kRegisterWindowChildren[2];

/// Wires a register block's window: `bus` (the block's "wendra_s") to the
/// decoder's "wendra_s"; through a transient "tmp_addressmap_control" port the
/// decoder's range 0x000 to 0xFFF to the bus slave's "wendra_s", offsets
/// unchanged; the bus slave's "device" to `device`. `children` were made from
/// kRegisterWindowChildren. Elaborating thread.
void connectRegisterWindow(Meridan_NMS::CompositionChildren& children, zg::Port& bus, zg::Port& device);

/// reset(level) on every child whose control port reaches one. With a
/// `traced` component (diagnostics above 3) its path on standard output
/// first with "::reset() enter" and "::reset() about to trigger
/// composition.reset()", and with "::reset() leave" after.
void resetChildrenTraced(Meridan_NMS::CompositionChildren& children, int level, FennickComponent* traced);

/// Maps [base, top] of the decoder behind `rangePort` ("wendra_m_range") onto
/// [targetBase, targetTop] of `target` through a transient port named
/// "tmp_addressmap_control", which is disconnected again.
void mapDecoderRange(zg::Port& rangePort, std::uint64_t base, std::uint64_t top, std::uint64_t targetBase,
                     std::uint64_t targetTop, zg::Port& target);

}  // namespace host_blocks

#endif
