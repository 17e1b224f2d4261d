#ifndef FRAMEWORK_PV_CORE_ATOMICACCESS_H
#define FRAMEWORK_PV_CORE_ATOMICACCESS_H

#include <cstdint>

namespace far_atomic {

/// Far atomic operations; M is the memory value, O the operand.
enum far_atomic_op_t : std::uint32_t
{
    Add = 0,             ///< M + O modulo 2^width
    Clear = 1,           ///< M AND NOT O
    ExclusiveOr = 2,     ///< M XOR O
    Set = 3,             ///< M OR O
    SignedMax = 4,       ///< larger as signed numbers
    SignedMin = 5,       ///< smaller as signed numbers
    UnsignedMax = 6,     ///< larger as unsigned numbers
    UnsignedMin = 7,     ///< smaller as unsigned numbers
    Swap = 8,            ///< O; the old value is always returned
    CompareAndSwap = 9,  ///< N when M equals C (operands C then N); old value always returned
    NoOperation = 16,    ///< M unchanged, succeeds
};

}  // namespace far_atomic

namespace pv {

/// A far atomic operation that a master attaches to a write and the slave
/// owning the memory carries out in place. The slave leaves the status and,
/// when asked, the memory value from before the operation in the record.
struct AtomicAccess
{
    enum Status : std::uint32_t
    {
        NotPerformed = 0,
        Performed = 1,
        NotSupported = 2,
    };

    /// The operand, its first `length` bytes; for CompareAndSwap the compare
    /// value followed, at byte `length`, by the new value.
    std::uint8_t operands[32] = {};
    /// The memory bytes before the operation, the first `length` of them.
    std::uint8_t oldValue[16] = {};
    std::uint32_t status = NotPerformed;
    std::uint8_t operation = far_atomic::NoOperation;
    /// Width in bytes: 1, 2, 4, 8, or 16 for Clear, Set, Swap and
    /// CompareAndSwap.
    std::uint8_t length = 0;
    std::uint8_t returnOldValue = 0;
    std::uint8_t oldValueValid = 0;
    /// Memory and operands hold big-endian numbers. Kept only for Add and the
    /// four max/min operations, whose result depends on the byte order.
    std::uint8_t bigEndian = 0;
    /// Set by the slave that took the operation; 0 until then.
    std::uint8_t handled = 0;

    /// Prepares the record. The old value is returned when `returnOld` is set
    /// and always for codes 8 to 15. Operands are copied only when `length`
    /// is at most 16 (2 x length bytes for CompareAndSwap); a longer record
    /// fails when performed.
    void init(std::uint32_t op, bool bigEndianFlag, bool returnOld, std::uint8_t const* operandBytes,
              std::uint32_t operandLength);

    /// Carries the operation out on the `length` bytes at `memory`: captures
    /// the old value first when asked, then applies the operation; status 1
    /// when applied (a CompareAndSwap mismatch included), 2 when the
    /// operation and width are not supported, memory then left unchanged.
    void perform(std::uint8_t* memory);

    /// Stores a status given by a slave that performs or refuses the
    /// operation by itself.
    void setStatus(std::uint32_t value) { status = value; }

    /// For a slave that performed the operation itself and only reports the
    /// old value: copies it from `memory` when asked (widths 1, 2, 4, 8, 16;
    /// for another width only the valid flag is set); status 1.
    void complete(std::uint8_t const* memory);

    static std::uint16_t load16(void const* bytes, bool bigEndianOrder);
    static std::int16_t loadSigned16(void const* bytes, bool bigEndianOrder);
    static std::uint32_t load32(void const* bytes, bool bigEndianOrder);
    static std::int32_t loadSigned32(void const* bytes, bool bigEndianOrder);
    static std::uint64_t load64(void const* bytes, bool bigEndianOrder);
    static std::int64_t loadSigned64(void const* bytes, bool bigEndianOrder);
    static void store16(void* bytes, std::uint16_t value, bool bigEndianOrder);
    static void store32(void* bytes, std::uint32_t value, bool bigEndianOrder);
    static void store64(void* bytes, std::uint64_t value, bool bigEndianOrder);
};

/// A 64-byte block access that a slave serves in place: operations 0 and 1
/// write the block, 2 reads it; others are not supported.
struct Access64
{
    std::uint8_t unused = 0;
    std::uint8_t operation = 0;
    /// 1 performed, 2 not supported; 0 until a slave answers.
    std::uint32_t status = 0;
    std::uint8_t data[64] = {};

    /// Serves the block on the 64 bytes at `memory`.
    void perform(std::uint8_t* memory);
    void setStatus(std::uint32_t value) { status = value; }
};

/// What Request::payload points to: a payload request's two values and the
/// kind of record they describe. For kind 2 value2 is the address of an
/// AtomicAccess, for kind 3 that of an Access64; value1 is the record's size
/// as the master gave it (64 for the generator's atomic no-operation).
/// Owned by the master that sends the request.
struct UserPayloadBase
{
    static constexpr std::uint32_t kAtomic = 2;
    static constexpr std::uint32_t kAccess64 = 3;

    std::uint64_t value1 = 0;
    std::uint64_t value2 = 0;
    std::uint32_t kind = 0;

    UserPayloadBase() = default;
    UserPayloadBase(std::uint64_t first, std::uint64_t second, std::uint32_t payloadKind)
        : value1(first), value2(second), kind(payloadKind)
    {
    }
    static UserPayloadBase forAtomic(AtomicAccess& record)
    {
        return UserPayloadBase(64, reinterpret_cast<std::uintptr_t>(&record), kAtomic);
    }
    static UserPayloadBase forAccess64(Access64& record)
    {
        return UserPayloadBase(sizeof(Access64), reinterpret_cast<std::uintptr_t>(&record), kAccess64);
    }

    /// The atomic record when the kind is 2, else null.
    AtomicAccess* atomic() const
    {
        // The payload carries the record's address as a 64-bit value.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return kind == kAtomic ? reinterpret_cast<AtomicAccess*>(static_cast<std::uintptr_t>(value2)) : nullptr;
    }
    /// The block record when the kind is 3, else null.
    Access64* access64() const
    {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return kind == kAccess64 ? reinterpret_cast<Access64*>(static_cast<std::uintptr_t>(value2)) : nullptr;
    }
};

}  // namespace pv

#endif
