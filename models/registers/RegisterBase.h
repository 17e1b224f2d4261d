#ifndef MODELS_REGISTERS_REGISTERBASE_H
#define MODELS_REGISTERS_REGISTERBASE_H

#include <cstdint>
#include <string>

namespace ZimpaNS {

/// Forbids copying and assignment; registers live on the heap and are
/// referred to by pointer.
class noncopyable
{
public:
    noncopyable(noncopyable const&) = delete;
    noncopyable& operator=(noncopyable const&) = delete;

protected:
    noncopyable() = default;
    ~noncopyable() = default;
};

/// Who may reach a register from the bus. The register stores it; the owning
/// device enforces it (its own writes through the kit are never refused).
enum RegisterAccess : std::uint32_t
{
    ReadOnly = 0,
    WriteOnly = 1,
    ReadWrite = 2,
};

/// One 32-bit memory-mapped register of a hand-written device model: its
/// name, description, reset value and access type, and how a write changes it
/// and a reset restores it. Decoding, tracing and refusing bus accesses are
/// the owner's business.
///
/// Two ways in: `write` is the register's own rule with its side effects (a
/// subclass may act on every write, from the bus or from the model); `store`
/// applies the same rule silently. `read` may act too in a subclass; `peek`
/// never does, and is what debuggers use.
///
/// Owned by its device (usually through a RegisterBank); simulation thread.
class RegisterBase : public noncopyable
{
public:
    /// Copies the texts; `resetValue` is kept as given, unmasked.
    RegisterBase(std::uint32_t resetValue, RegisterAccess access, std::string name, std::string description);
    virtual ~RegisterBase();

    virtual std::uint32_t read() = 0;
    virtual void write(std::uint32_t value) = 0;
    /// Back to the reset value; returns the value after the reset, so that an
    /// owner can drive outputs that mirror the register without reading again.
    virtual std::uint32_t reset() = 0;
    virtual std::uint32_t peek() const = 0;
    virtual void store(std::uint32_t value) = 0;

    std::string const& name() const { return name_; }
    std::string const& description() const { return description_; }
    std::uint32_t resetValue() const { return resetValue_; }
    RegisterAccess access() const { return access_; }

private:
    std::string description_;
    std::string name_;
    std::uint32_t resetValue_;
    RegisterAccess access_;
};

}  // namespace ZimpaNS

#endif
