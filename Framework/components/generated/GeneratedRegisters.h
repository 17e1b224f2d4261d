#ifndef FRAMEWORK_COMPONENTS_GENERATED_GENERATEDREGISTERS_H
#define FRAMEWORK_COMPONENTS_GENERATED_GENERATEDREGISTERS_H

// The register table of a generated register block: one static table per
// block, in offset order, from which the block's debug view lists its
// registers and by which the block decodes bus offsets. What a register does
// when written stays in the block's own write function; the table only names
// the registers and says which of them a debugger may write.
//
//   GeneratedRegisterRow const kRows[] = {
//       {0x000, "CTRL", "Default", 32, "", 0x1, DebugWrite::ReadWrite},
//       {0x004, "STATUS", "Default", 32, "", 0x0, DebugWrite::ReadOnly},
//   };
//   GeneratedRegisterTable const Component__Block::kRegisterTable = {kRows, 2};
//   ... kType = {..., &generatedRegisterTable<Component__Block>};
//
// where Component__Block has the members
//   std::uint32_t debugReadRegister(std::uint32_t offset);
//   void debugWriteRegister(std::uint32_t offset, std::uint32_t value);

#include "Framework/components/OffsetLookup.h"
#include "Framework/components/VOKAViewTables.h"
#include "Framework/components/generated/ComponentTypes.h"

#include <cstddef>
#include <cstdint>

class FennickComponent;

namespace Meridan_NMS {

/// What a debugger's register write does: goes through the block's write
/// path (ReadWrite), or is refused with the read-only report of the block's
/// type (ReadOnly; ComponentTypes.def) and changes nothing.
enum class DebugWrite : std::uint8_t
{
    ReadOnly,
    ReadWrite
};

/// One register of a generated block. The offset is the register's byte
/// offset in the block's window and its id in the debug view.
struct GeneratedRegisterRow
{
    std::uint32_t offset;
    char const* name;
    /// The debug view's register groups ("Default" for the host blocks).
    char const* group;
    std::uint32_t bitWidth;
    char const* description;
    /// The value after the block's reset (or its constant value).
    std::uint32_t resetValue;
    DebugWrite debugWrite;
};

/// A block's registers: static rows sorted by offset, without repeats.
struct GeneratedRegisterTable
{
    GeneratedRegisterRow const* rows;
    std::size_t count;
    /// The rows' indices in the order the debug view lists them, `count` of
    /// them; null lists them in offset order.
    std::uint16_t const* listing = nullptr;

    /// The row of exactly `offset`, or null. Allocates nothing.
    GeneratedRegisterRow const* find(std::uint64_t offset) const { return zg::findByOffset(rows, count, offset); }
    /// The position of a row of this table.
    std::size_t indexOf(GeneratedRegisterRow const& row) const { return static_cast<std::size_t>(&row - rows); }
};

/// Hands the debug view of `component` (made and recorded already) the
/// table's registers in listing order, each 32 bits wide (its row's width),
/// hexadecimal, read through `read` and written through `write` (ReadWrite
/// rows) or the read-only report of `type` (ReadOnly rows), then the "ETFR"
/// register under the type's id, through FennickComponent::setupVOKA.
/// `read` and `write` take the component as their object. Elaborating thread.
void setupRegisterTable(FennickComponent* component, ComponentType type, GeneratedRegisterTable const& table,
                        zg::VOKAFunction<zg::RegisterWideFunction> read,
                        zg::VOKAFunction<zg::RegisterWideFunction> write);

namespace generated_registers_detail {

template <class Component>
zg::AccessFuncResult readRegister(void* component, std::uint32_t offset, std::uint64_t* words, bool /*doSideEffects*/)
{
    words[0] = static_cast<Component*>(static_cast<FennickComponent*>(component))->debugReadRegister(offset);
    return 0;
}

template <class Component>
zg::AccessFuncResult writeRegister(void* component, std::uint32_t offset, std::uint64_t* words, bool /*doSideEffects*/)
{
    static_cast<Component*>(static_cast<FennickComponent*>(component))
        ->debugWriteRegister(offset, static_cast<std::uint32_t>(words[0]));
    return 0;
}

}  // namespace generated_registers_detail

/// The register-table routine (GeneratedTypeDescription::registers) of a
/// block of class Component: Component::kRegisterTable read and written
/// through Component::debugReadRegister and debugWriteRegister, which the
/// debug view calls on the simulation thread.
template <class Component>
void generatedRegisterTable(FennickComponent* component)
{
    setupRegisterTable(component, Component::kType.type, Component::kRegisterTable,
                       {component, &generated_registers_detail::readRegister<Component>},
                       {component, &generated_registers_detail::writeRegister<Component>});
}

}  // namespace Meridan_NMS

#endif
