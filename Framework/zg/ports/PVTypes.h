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

template <class T>
constexpr bool operator==(range_t<T> const& a, range_t<T> const& b)
{
    return a.first == b.first && a.last == b.last;
}
template <class T>
constexpr bool operator!=(range_t<T> const& a, range_t<T> const& b)
{
    return !(a == b);
}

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

/// Whether an access of 1 << `widthLog2` bytes at `address` is naturally
/// aligned: its address a multiple of its width (never for 2^64 bytes or
/// more).
constexpr bool isNaturallyAligned(std::uint32_t widthLog2, std::uint64_t address)
{
    return widthLog2 < 64 && (address & ((std::uint64_t{1} << widthLog2) - 1)) == 0;
}

/// The attribute block of a bus transaction: what a master says about an
/// access besides its address. Channels are keyed by it, so every field is
/// compared. A legacy transaction may carry one (or none, then a block of
/// zeros with master id all ones stands in).
struct TransactionAttributes
{
    /// Bits 3:0 inner and 7:4 outer memory attributes.
    static constexpr std::uint32_t kMemoryAttributes = 0xFF;
    /// Bits 9:8: 0 non-shareable, 1 inner, 2 outer, 3 system.
    static constexpr std::uint32_t kShareability = 0x300;
    static constexpr std::uint32_t kPrivileged = 1u << 10;
    static constexpr std::uint32_t kNonSecure = 1u << 11;
    static constexpr std::uint32_t kInstructionFetch = 1u << 12;
    static constexpr std::uint32_t kExclusive = 1u << 17;
    static constexpr std::uint32_t kDebug = 1u << 18;
    /// Set on requests replayed from a legacy transaction; cleared by the
    /// legacy access adapter on the way in.
    static constexpr std::uint32_t kLegacyReplay = 1u << 19;
    static constexpr std::uint32_t kBit20 = 1u << 20;
    /// The request is not routed by its address (payload requests).
    static constexpr std::uint32_t kNotRoutedByAddress = 1u << 22;
    /// High bit of the two-bit security state (the low one is kNonSecure).
    static constexpr std::uint32_t kSecurityHigh = 1u << 26;

    /// Payload kinds, bits 3:0 of fourthWord.
    static constexpr std::uint32_t kPayloadNone = 0;
    static constexpr std::uint32_t kPayloadAtomic = 2;
    static constexpr std::uint32_t kPayloadAccess64 = 3;

    std::uint32_t attributes = 0;
    /// All ones when the master set none.
    std::uint32_t masterId = 0xFFFFFFFF;
    /// Core-specific additional signals; carried, never interpreted here.
    std::uint32_t userFlags = 0;
    /// Bits 3:0 name the record that Request::payload points to (kPayload*);
    /// the other bits are carried and compared only.
    std::uint32_t fourthWord = 0;
    std::uint64_t extendedId = 0;

    /// The master id as slaves see it: the upper 16 bits of masterId.
    constexpr std::uint32_t masterId16() const { return masterId >> 16; }
    /// Labels the access with the 16-bit master id `id` (its low 16 bits),
    /// keeping the lower half of masterId.
    constexpr void setMasterId16(std::uint32_t id) { masterId = (masterId & 0xFFFFu) | (id << 16); }

    constexpr std::uint32_t payloadKind() const { return fourthWord & 0xF; }
    constexpr std::uint32_t shareability() const { return (attributes & kShareability) >> 8; }
    constexpr bool isDebug() const { return (attributes & kDebug) != 0; }
    constexpr bool isExclusive() const { return (attributes & kExclusive) != 0; }
    constexpr bool isNonSecure() const { return (attributes & kNonSecure) != 0; }

    constexpr bool operator==(TransactionAttributes const& other) const
    {
        return attributes == other.attributes && masterId == other.masterId && userFlags == other.userFlags &&
               fourthWord == other.fourthWord && extendedId == other.extendedId;
    }
    constexpr bool operator!=(TransactionAttributes const& other) const { return !(*this == other); }
};

struct Request;

/// A read handed to a device or arriving at a bus port's legacy behaviours:
/// the address (offset within the slave's window for a device), the access
/// width as log2 of its byte count (0xFFFFFFFF: none), and the buffer the
/// read fills (not owned), then what a burst or a routed access adds. Passed
/// by value: every field is a copy, the pointed-to records are shared.
struct ReadTransaction
{
    std::uint64_t address = 0;
    std::uint32_t widthLog2 = 0;
    std::uint8_t* data = nullptr;
    /// The attribute block of the access, null when the caller gave none.
    /// Not owned; valid for the duration of the call.
    TransactionAttributes const* attributes = nullptr;
    /// Beats of (1 << widthLog2) bytes each, laid out one after the other.
    std::uint32_t beats = 1;
    /// Beats transferred; a receiver that answers beat by beat counts them.
    std::uint32_t beatsDone = 0;
    /// One status byte per beat (1 OK, 2 abort...), null when not wanted.
    std::uint8_t* beatStatus = nullptr;
    /// The bus request this access comes from when a bus slave hands it to
    /// its device, else null. A device may report a direct-access range in it.
    Request* request = nullptr;

    /// The attribute word, 0 when no attribute block was given.
    std::uint32_t attributeWord() const { return attributes != nullptr ? attributes->attributes : 0; }
    /// The master id as devices see it: the upper 16 bits of the second
    /// attribute word (0xFFFF when no block was given).
    std::uint32_t masterId16() const { return attributes != nullptr ? attributes->masterId16() : 0xFFFFu; }

    /// Stores `value` as the read's data and gives OK. A 4-byte (or wider)
    /// access receives the value whole (little-endian, in the first four
    /// bytes); a 1- or 2-byte access receives the bytes of the value starting
    /// at byte (address mod 4), as many as the width and at most up to the
    /// value's last byte. A null data buffer receives nothing.
    inline Tx_Result setReturnData32(std::uint32_t value) const;
};

/// A write handed to a device or arriving at a bus port's legacy behaviours:
/// as ReadTransaction, with the data written (not owned).
struct WriteTransaction
{
    std::uint64_t address = 0;
    std::uint32_t widthLog2 = 0;
    std::uint8_t const* data = nullptr;
    TransactionAttributes const* attributes = nullptr;
    std::uint32_t beats = 1;
    std::uint32_t beatsDone = 0;
    std::uint8_t* beatStatus = nullptr;
    Request* request = nullptr;

    std::uint32_t attributeWord() const { return attributes != nullptr ? attributes->attributes : 0; }
    std::uint32_t masterId16() const { return attributes != nullptr ? attributes->masterId16() : 0xFFFFu; }
};

inline Tx_Result ReadTransaction::setReturnData32(std::uint32_t value) const
{
    // Through a local copy of the pointer: a byte store could alias this
    // record, so storing through `data` itself reloads it for every byte and
    // keeps the four stores of a word from merging into one.
    std::uint8_t* const out = data;
    if (out != nullptr) {
        if (widthLog2 >= 2 && widthLog2 != 0xFFFFFFFFu) {
            for (unsigned i = 0; i < 4; ++i)
                out[i] = static_cast<std::uint8_t>(value >> (8 * i));
        } else {
            unsigned const width = widthLog2 == 1 ? 2 : (widthLog2 == 0 ? 1 : 0);
            unsigned const lane = static_cast<unsigned>(address & 3);
            for (unsigned i = 0; i < width && lane + i < 4; ++i)
                out[i] = static_cast<std::uint8_t>(value >> (8 * (lane + i)));
        }
    }
    return Tx_Result(1);
}

/// Passed by pointer or reference only; defined by the bus library.
class RevokeTransaction;
struct AccessRead;
struct AccessWrite;
template <class Access>
struct DownstreamRequest;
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
