#ifndef MODELS_REGISTERS_REGISTERBANK_H
#define MODELS_REGISTERS_REGISTERBANK_H

#include "models/registers/RegisterBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tq {
class VOKAInterface;
}

namespace ZimpaNS {

/// How a bus access to an entry is answered; the owning device decides what
/// each state means on its bus and may change it at run time.
enum EntryState : std::uint32_t
{
    Accessible = 0,
    Reserved = 1,
    Blocked = 2,
};

/// One register of a bank.
struct RegisterEntry
{
    std::unique_ptr<RegisterBase> reg;
    /// 1 while a bus write is being delivered to this register (writeFromBus):
    /// a write override of a register that repeats per channel finds the
    /// channel written by looking for it. 0 for every other write.
    std::uint8_t inWrite = 0;
    EntryState state = Accessible;
};

/// The registers of one register window of a device, ordered by byte offset:
/// exact lookup, reset in offset order, side-effect-free debug access and one
/// listing into a debug view. The bank owns its entries and registers; entry
/// addresses stay valid for the bank's life, so owners may keep pointers to
/// entries (per-channel arrays). Lookups allocate nothing. Simulation thread.
class RegisterBank
{
public:
    RegisterBank();
    ~RegisterBank();
    RegisterBank(RegisterBank const&) = delete;
    RegisterBank& operator=(RegisterBank const&) = delete;

    /// Enters the register, Accessible, under `offset`. An offset already
    /// taken keeps its first entry: the new register is deleted and the
    /// result is null.
    RegisterEntry* add(std::uint64_t offset, std::unique_ptr<RegisterBase> reg);
    /// Makes an R from the arguments and enters it; the register, or null
    /// when the offset was taken (then nothing is kept).
    template <class R, class... A>
    R* make(std::uint64_t offset, A&&... arguments)
    {
        auto reg = std::make_unique<R>(std::forward<A>(arguments)...);
        R* const made = reg.get();
        return add(offset, std::move(reg)) != nullptr ? made : nullptr;
    }

    /// The entry entered under exactly `offset`, or null.
    RegisterEntry* find(std::uint64_t offset) const
    {
        std::size_t low = 0;
        std::size_t high = slots_.size();
        while (low < high) {
            std::size_t const middle = low + (high - low) / 2;
            if (slots_[middle].offset < offset)
                low = middle + 1;
            else
                high = middle;
        }
        return low < slots_.size() && slots_[low].offset == offset ? slots_[low].entry.get() : nullptr;
    }

    std::size_t size() const { return slots_.size(); }
    std::uint64_t offsetAt(std::size_t index) const { return slots_[index].offset; }
    RegisterEntry& entryAt(std::size_t index) const { return *slots_[index].entry; }

    /// Resets every register, lowest offset first.
    void reset();

    /// Writes as a bus write does: `inWrite` is 1 while the register's write
    /// runs.
    static void writeFromBus(RegisterEntry& entry, std::uint32_t value)
    {
        entry.inWrite = 1;
        entry.reg->write(value);
        entry.inWrite = 0;
    }

    /// A debugger's read: 1 (failure) for an offset without register and for
    /// a write-only register; else the register's value without side effects
    /// and 0. The entry state is not consulted.
    std::uint32_t debugRead(std::uint64_t offset, std::uint32_t& value) const;
    /// A debugger's write: 1 for an offset without register and for a
    /// read-only register; else the register's write, with its side effects
    /// but without `inWrite`, and 0.
    std::uint32_t debugWrite(std::uint64_t offset, std::uint32_t value);

    /// Lists every register, lowest offset first, in `view` under `group`: its
    /// name, 32 bits, its description, its access as the display access, and
    /// its offset as the value the view hands back; reads and writes of the
    /// view reach debugRead and debugWrite of this bank. The bank must
    /// outlive the view's use of it.
    void listIn(tq::VOKAInterface& view, std::string const& group);

private:
    struct Slot
    {
        std::uint64_t offset;
        std::unique_ptr<RegisterEntry> entry;
    };

    static std::uint32_t viewRead(void* bank, std::uint32_t offset, void* data, std::uint32_t capacity,
                                  bool sideEffects);
    static std::uint32_t viewWrite(void* bank, std::uint32_t offset, void const* data, bool sideEffects);

    std::vector<Slot> slots_;
};

}  // namespace ZimpaNS

#endif
