/*
 * Keeps registers in a vector sorted by offset and offers them to a debug view. Sorting at
 * insertion is what lets find use a binary search and lets reset and listIn walk from the lowest
 * offset up. The view's callbacks receive the bank as an untyped pointer and forward to debugRead
 * and debugWrite, whose status they return.
 */
#include "models/registers/RegisterBank.h"

#include "Framework/components/VOKAInterface.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <algorithm>
#include <cstring>

namespace ZimpaNS {

namespace {

std::uint32_t displayAccess(RegisterAccess access)
{
    switch (access) {
    case ReadOnly:
        return vexal::VOKA_REG_READ_ONLY;
    case WriteOnly:
        return vexal::VOKA_REG_WRITE_ONLY;
    default:
        return vexal::VOKA_REG_READ_WRITE;
    }
}

}  // namespace

RegisterBank::RegisterBank() = default;

RegisterBank::~RegisterBank() = default;

RegisterEntry* RegisterBank::add(std::uint64_t offset, std::unique_ptr<RegisterBase> reg)
{
    // Finds the first slot not below offset: with slots 0x0, 0x4 and 0x10, adding 0x8 yields the
    // slot of 0x10, and the new one goes in before it.
    auto const at = std::lower_bound(slots_.begin(), slots_.end(), offset,
                                     [](Slot const& slot, std::uint64_t wanted) { return slot.offset < wanted; });
    if (at != slots_.end() && at->offset == offset)
        return nullptr;
    // The entry has its own heap allocation, so its address survives when the vector shifts or
    // grows.
    auto entry = std::make_unique<RegisterEntry>();
    entry->reg = std::move(reg);
    RegisterEntry* const added = entry.get();
    slots_.insert(at, Slot{offset, std::move(entry)});
    return added;
}

void RegisterBank::reset()
{
    for (Slot& slot : slots_)
        slot.entry->reg->reset();
}

std::uint32_t RegisterBank::debugRead(std::uint64_t offset, std::uint32_t& value) const
{
    RegisterEntry const* const entry = find(offset);
    if (entry == nullptr || entry->reg->access() == WriteOnly)
        return 1;
    // Uses peek, not read, because a subclass's read may have side effects.
    value = entry->reg->peek();
    return 0;
}

std::uint32_t RegisterBank::debugWrite(std::uint64_t offset, std::uint32_t value)
{
    RegisterEntry* const entry = find(offset);
    if (entry == nullptr || entry->reg->access() == ReadOnly)
        return 1;
    entry->reg->write(value);
    return 0;
}

void RegisterBank::listIn(tq::VOKAInterface& view, std::string const& group)
{
    view.setRegisterDefaultsStr(group, {this, &RegisterBank::viewRead}, {this, &RegisterBank::viewWrite}, false);
    for (Slot const& slot : slots_) {
        RegisterBase const& reg = *slot.entry->reg;
        // Offsets are narrowed to 32 bits for the view, so a listed bank must keep them below
        // 2^32.
        view.addRegisterStr(reg.name(), static_cast<std::uint32_t>(slot.offset), 32, reg.description(),
                            displayAccess(reg.access()), false, vexal::VOKA_REGTYPE_HEX, -1);
    }
}

std::uint32_t RegisterBank::viewRead(void* bank, std::uint32_t offset, void* data, std::uint32_t capacity, bool)
{
    std::uint32_t value = 0;
    std::uint32_t const status = static_cast<RegisterBank*>(bank)->debugRead(offset, value);
    // Clears the whole buffer first: a capacity of 8 gets four value bytes and four zeros. A
    // failed read delivers zeros, as value is then still 0.
    std::memset(data, 0, capacity);
    std::memcpy(data, &value, std::min<std::uint32_t>(capacity, sizeof value));
    return status;
}

std::uint32_t RegisterBank::viewWrite(void* bank, std::uint32_t offset, void const* data, bool)
{
    std::uint32_t value = 0;
    // Copies four bytes whatever the caller holds, so data must point to at least that many.
    std::memcpy(&value, data, sizeof value);
    return static_cast<RegisterBank*>(bank)->debugWrite(offset, value);
}

}  // namespace ZimpaNS
