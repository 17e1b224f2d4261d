#include "Framework/pv/core/BusOperation.h"

namespace pv {

namespace {

char const* const kOperationNames[kBusOperationCount] = {
    "ReadNoSnoop",     "ReadOnce",           "ReadClean",
    "ReadShared",      "ReadNotSharedDirty", "ReadUnique",
    "CleanShared",     "CleanInvalid",       "MakeInvalid",
    "CleanUnique",     "MakeUnique",         "WriteNoSnoop",
    "PseudoWriteOnce", "WriteUnique",        "WriteLineUnique",
    "WriteBack",       "WriteClean",         "Evict",
    "Default",         "MemoryBarrier",      "SynchronisationBarrier",
    "NoOperation",     "DebugRead",          "DebugWrite",
};

}  // namespace

// clang-format off
std::uint8_t const kTransactionKindClasses[2 * kBusOperationCount] = {
    // Non-shareable and system-shareable: every read is ReadNoSnoop, every
    // write WriteNoSnoop, CleanUnique, MakeUnique and Evict NoOperation.
    0, 0, 0, 0, 0, 0, 6, 7, 8, 21, 21, 11, 11, 11, 11, 11, 11, 21, 18, 19, 20, 21, 22, 23,
    // Inner and outer shareable: ReadNoSnoop reads as ReadOnce and
    // WriteNoSnoop writes as PseudoWriteOnce.
    1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
};
// clang-format on

char const* busOperationName(std::uint32_t operation)
{
    return operation < kBusOperationCount ? kOperationNames[operation] : nullptr;
}

}  // namespace pv
