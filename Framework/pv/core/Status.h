#ifndef FRAMEWORK_PV_CORE_STATUS_H
#define FRAMEWORK_PV_CORE_STATUS_H

#include <cstdint>

namespace pv {

/// The status values of a bus request, as channels return them in a
/// Tx_Result and as they are written to per-beat status arrays. A generator's
/// boolean result is true exactly for TxStatusOK.
enum TxStatus : std::uint32_t
{
    /// What an access that nothing answered returns.
    TxStatusUnanswered = 0,
    TxStatusOK = 1,
    /// Slave error; also an access refused before it reached the bus.
    TxStatusAbort = 2,
    /// The access moved no data itself: no beats, a kind the slave does not
    /// serve, or an outcome held in the request's atomic or block record.
    TxStatusNoData = 5,
    TxStatusDecodeError = 6,
    /// An exclusive access that no exclusive monitor accepted (an exclusive
    /// store did not take place).
    TxStatusExclusiveFailed = 7,
    /// The path was reset while the request was in flight.
    TxStatusPathReset = 10,
};

/// True for a status that reports a failed access: everything but 1, 5 and 7.
constexpr bool isErrorStatus(std::uint32_t status)
{
    return status != TxStatusOK && status != TxStatusNoData && status != TxStatusExclusiveFailed;
}

/// Combines the statuses of two parts of one access (beats, pieces of a
/// split beat), `first` being the one that came first. An error wins over
/// everything (the first error when both are), then 5 over 7 and 7 over
/// success; 5 and 7 never hide an error, whatever their order.
constexpr std::uint32_t mergeStatus(std::uint32_t first, std::uint32_t second)
{
    if (isErrorStatus(first))
        return first;
    if (isErrorStatus(second))
        return second;
    if (first == TxStatusExclusiveFailed)
        return second == TxStatusOK ? first : second;
    return first == TxStatusOK ? second : first;
}

}  // namespace pv

#endif
