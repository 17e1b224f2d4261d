#ifndef FRAMEWORK_PV_CORE_BUSOPERATION_H
#define FRAMEWORK_PV_CORE_BUSOPERATION_H

#include <cstdint>

namespace pv {

/// The bus operation of a request (its ACE operation code); the bus trace
/// prints these names.
enum class BusOperation : std::uint32_t
{
    ReadNoSnoop = 0,
    ReadOnce = 1,
    ReadClean = 2,
    ReadShared = 3,
    ReadNotSharedDirty = 4,
    ReadUnique = 5,
    CleanShared = 6,
    CleanInvalid = 7,
    MakeInvalid = 8,
    CleanUnique = 9,
    MakeUnique = 10,
    WriteNoSnoop = 11,
    PseudoWriteOnce = 12,
    WriteUnique = 13,
    WriteLineUnique = 14,
    WriteBack = 15,
    WriteClean = 16,
    Evict = 17,
    Default = 18,
    MemoryBarrier = 19,
    SynchronisationBarrier = 20,
    NoOperation = 21,
    DebugRead = 22,
    DebugWrite = 23,
};

constexpr std::uint32_t kBusOperationCount = 24;

/// The operation's name as the bus trace prints it ("ReadNoSnoop"...), or
/// null for a code outside the enumeration.
char const* busOperationName(std::uint32_t operation);

/// Transaction-kind classes: an operation is first mapped to a class, and a
/// slave's served-class mask (bit n for class n) decides whether it carries
/// the operation out. 24 entries for non-shareable and system-shareable
/// accesses (attribute bits 9:8 equal to 0 or 3), then 24 for inner and
/// outer shareable ones (1 or 2).
extern std::uint8_t const kTransactionKindClasses[2 * kBusOperationCount];

/// The class of `operation` under the attribute word `attributes`; codes
/// outside the enumeration are their own class.
inline std::uint32_t transactionKindClass(std::uint32_t operation, std::uint32_t attributes)
{
    if (operation >= kBusOperationCount)
        return operation;
    std::uint32_t const shareability = (attributes >> 8) & 3;
    std::uint32_t const column = (shareability == 1 || shareability == 2) ? 1 : 0;
    return kTransactionKindClasses[column * kBusOperationCount + operation];
}

/// True when a slave whose served-class mask is `mask` carries out
/// `operation` (classes 32 and above are never served).
inline bool servesOperation(std::uint32_t mask, std::uint32_t operation, std::uint32_t attributes)
{
    std::uint32_t const cls = transactionKindClass(operation, attributes);
    return cls < 32 && ((mask >> cls) & 1) != 0;
}

/// The served-class mask of a default slave: the six reads, the six writes,
/// "Default", "DebugRead" and "DebugWrite".
constexpr std::uint32_t kDefaultServedClasses = 0xC5F83F;

/// True for the maintenance operations that move no data ("CleanShared",
/// "CleanInvalid", "MakeInvalid", "CleanUnique", "MakeUnique", "Evict",
/// "MemoryBarrier", "SynchronisationBarrier").
constexpr bool isMaintenanceOperation(std::uint32_t operation)
{
    return operation < 32 && ((0x1A07C0u >> operation) & 1) != 0;
}

}  // namespace pv

#endif
