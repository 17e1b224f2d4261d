#ifndef FRAMEWORK_ZG_PORTS_PVTYPES_H
#define FRAMEWORK_ZG_PORTS_PVTYPES_H

// The records that travel through the bus and device ports (pv::Bus,
// pv::Device). The framework needs them complete to build those ports; what
// they mean and how accesses are routed is the bus library's, which extends
// them. Records passed by value reach each implementation as a fresh copy.

#include <cstdint>

namespace zg {

/// An inclusive range [first, last]; [1, 0] is the empty range.
template <class T>
struct range_t
{
    T first;
    T last;
};

}  // namespace zg

namespace pv {

/// The status of a bus or device access: 1 success, 2 abort (slave error);
/// the bus library defines further statuses. The zero record, which an access
/// that nothing answers returns, is a failure.
struct Tx_Result
{
    std::uint32_t status = 0;

    constexpr Tx_Result() = default;
    constexpr explicit Tx_Result(std::uint32_t value) : status(value) {}

    constexpr bool isOK() const { return status == 1; }
    constexpr bool operator==(Tx_Result const& other) const { return status == other.status; }
    constexpr bool operator!=(Tx_Result const& other) const { return status != other.status; }
};

/// A read handed to a device: the address (offset within the slave's window),
/// the access width as log2 of its byte count, and the buffer the read fills
/// (not owned).
struct ReadTransaction
{
    std::uint64_t address = 0;
    std::uint32_t widthLog2 = 0;
    std::uint8_t* data = nullptr;
};

/// A write handed to a device: address, width as log2 of its byte count, and
/// the data written (not owned).
struct WriteTransaction
{
    std::uint64_t address = 0;
    std::uint32_t widthLog2 = 0;
    std::uint8_t const* data = nullptr;
};

/// Passed by pointer or reference only; defined by the bus library.
class RevokeTransaction;
struct AccessRead;
struct AccessWrite;
template <class Access>
class DownstreamRequest;
class RemapRequest;
struct WendraSlaveRegionInfo;
struct slave_config_t;
struct DVMNodeRecord;

/// The direction of an address range of a bus slave and the way it is served;
/// the bus library names the values. Their width is fixed here so that ports
/// carrying them are built before the bus library.
enum accessType : std::uint32_t;
enum accessMode : std::uint32_t;

}  // namespace pv

namespace DVM {
class DownstreamVisitor;
class UpstreamVisitor;
class Message;
/// The answer of a DVM message handler; 0 is what an unanswered call gives.
enum error_response_t : std::uint32_t;
}  // namespace DVM

namespace ACE {
class SnoopRequest;
}

#endif
