#ifndef PLATFORM_HOST_HOSTCONNECTIONS_H
#define PLATFORM_HOST_HOSTCONNECTIONS_H

#include <cstddef>
#include <cstdint>

namespace Meridan_NMS {

/// One side of a host connection row: a child's published port, one of the
/// host's own published ports, or one of its unpublished members (a bus
/// junction or an internal line), by name.
struct HostPortRef
{
    enum Kind : std::uint8_t
    {
        kChildPort,
        kOwnPort,
        kInternalPort
    };
    /// `index` of a plain port.
    static constexpr std::uint32_t kPlain = 0xFFFFFFFFu;
    /// `index` taking the row's element number i.
    static constexpr std::uint32_t kEach = 0xFFFFFFFEu;

    Kind kind;
    /// The child's row index (Component__Halvo_Host::Child); kChildPort only.
    std::size_t child;
    char const* name;
    /// kPlain, kEach, or the element of a port array.
    std::uint32_t index;
};

/// One row of the host's connection list: `source` connected to `target`,
/// once for each i from 0 to count - 1 (kEach sides take i). A range row
/// instead maps [base, top] of the decoder whose "wendra_m_range" is `source`
/// onto [targetBase, targetTop] of `target`.
struct HostConnectionRow
{
    HostPortRef source;
    HostPortRef target;
    std::uint32_t count;
    bool range;
    std::uint64_t base;
    std::uint64_t top;
    std::uint64_t targetBase;
    std::uint64_t targetTop;
};

/// The host's connection list, in the order it is made: the signal rows with
/// the bus connections and address ranges at their place. Built once.
extern HostConnectionRow const kHostConnections[];
extern std::size_t const kHostConnectionCount;

constexpr HostPortRef childPort(std::size_t child, char const* name, std::uint32_t index = HostPortRef::kPlain)
{
    return {HostPortRef::kChildPort, child, name, index};
}

constexpr HostPortRef ownPort(char const* name, std::uint32_t index = HostPortRef::kPlain)
{
    return {HostPortRef::kOwnPort, 0, name, index};
}

constexpr HostPortRef internalPort(char const* name, std::uint32_t index = HostPortRef::kPlain)
{
    return {HostPortRef::kInternalPort, 0, name, index};
}

/// `source` to `target`.
constexpr HostConnectionRow link(HostPortRef source, HostPortRef target)
{
    return {source, target, 1, false, 0, 0, 0, 0};
}

/// `source` to `target` for i = 0 to count - 1.
constexpr HostConnectionRow linkEach(std::uint32_t count, HostPortRef source, HostPortRef target)
{
    return {source, target, count, false, 0, 0, 0, 0};
}

/// Decoder `child`'s range [base, top] to `target`, seen there as
/// [targetBase, targetTop].
constexpr HostConnectionRow decoderRange(std::size_t child, std::uint64_t base, std::uint64_t top,
                                         std::uint64_t targetBase, std::uint64_t targetTop, HostPortRef target)
{
    return {childPort(child, "wendra_m_range"), target, 1, true, base, top, targetBase, targetTop};
}

}  // namespace Meridan_NMS

#endif
