#ifndef STAND_INS_ZENTRA_TRACETABLES_H
#define STAND_INS_ZENTRA_TRACETABLES_H

#include <cstddef>
#include <cstdint>

namespace zentra_standin {

/// The kinds of traced component the stand-in's models hold; bit k of a
/// source row's kind mask is kind k.
enum TraceKind : std::uint8_t
{
    kTraceCoreA64,
    kTraceCoreM,
    kTraceCache,
    kTraceTlb,
    kTraceWalkCache,
    kTracePVCache,
    kTraceGicDistributor,
    kTraceGicv3Redistributor,
    kTraceGicv4Redistributor,
    kTraceGicv3RedistributorInternal,
    kTraceGicv4RedistributorInternal,
    kTraceGicCpuInterface,
    kTraceGicv3Its,
    kTraceGicv4Its,
    kTraceKindCount
};

/// One element of an enumeration field.
struct TraceEnumElement
{
    std::uint32_t value;
    char const* name;
};

/// One field of a source as it is declared: type code (RUVO::v1 field
/// types), value size in bytes (0: variable, maxSize reserved), and, for an
/// enumeration, its elements.
struct TraceFieldRow
{
    char const* name;
    std::uint8_t type;
    std::uint16_t size;
    std::uint16_t maxSize;
    TraceEnumElement const* elements;
    std::size_t elementCount;
};

/// One source: its name, the kinds of component that have it (a mask of
/// TraceKind bits) and its fields in record order.
struct TraceSourceRow
{
    char const* name;
    std::uint32_t kinds;
    TraceFieldRow const* fields;
    std::size_t fieldCount;
};

/// One traced component below a model's view: its path below the view
/// ("l2", "its"), or, for a row of each core, below "cpuN." ("tlb"); a
/// cache's CACHE_TYPE.
struct TraceComponentRow
{
    char const* path;
    TraceKind kind;
    bool perCore;
    std::uint8_t cacheType;
};

/// Field rows as the source tables write them, for tables of other cores
/// (tests) too.
namespace rows {

/// Field type codes of the trace interface.
constexpr std::uint8_t kUnsigned = 0;
constexpr std::uint8_t kSigned = 1;
constexpr std::uint8_t kBool = 2;
constexpr std::uint8_t kEnum = 3;
constexpr std::uint8_t kText = 5;

/// Room of variable-size fields.
constexpr std::uint16_t kNameRoom = 64;
constexpr std::uint16_t kTextRoom = 256;
constexpr std::uint16_t kDataRoom = 256;

constexpr TraceFieldRow u8(char const* name)
{
    return {name, kUnsigned, 1, 1, nullptr, 0};
}
constexpr TraceFieldRow s8(char const* name)
{
    return {name, kSigned, 1, 1, nullptr, 0};
}
constexpr TraceFieldRow u16(char const* name)
{
    return {name, kUnsigned, 2, 2, nullptr, 0};
}
constexpr TraceFieldRow u32(char const* name)
{
    return {name, kUnsigned, 4, 4, nullptr, 0};
}
constexpr TraceFieldRow u64(char const* name)
{
    return {name, kUnsigned, 8, 8, nullptr, 0};
}
constexpr TraceFieldRow u128(char const* name)
{
    return {name, kUnsigned, 16, 16, nullptr, 0};
}
constexpr TraceFieldRow flag(char const* name)
{
    return {name, kBool, 1, 1, nullptr, 0};
}
constexpr TraceFieldRow text(char const* name, std::uint16_t room = kNameRoom)
{
    return {name, kText, 0, room, nullptr, 0};
}
constexpr TraceFieldRow bytes(char const* name, std::uint16_t room = kDataRoom)
{
    return {name, kUnsigned, 0, room, nullptr, 0};
}
template <std::size_t N>
constexpr TraceFieldRow named(char const* name, std::uint16_t size, TraceEnumElement const (&elements)[N])
{
    return {name, kEnum, size, size, elements, N};
}

}  // namespace rows

/// Every source of every kind, in one table.
TraceSourceRow const* traceSources();
std::size_t traceSourceCount();
/// The type name a component of `kind` reports (GetComponentType); null for
/// the two core kinds, whose views report their target names.
char const* traceKindName(TraceKind kind);

/// The components below a cluster's view (per core and shared) and below
/// the interrupt controller's view.
TraceComponentRow const* clusterComponents(std::size_t* count);
TraceComponentRow const* interruptControllerComponents(std::size_t* count);

/// CACHE_TYPE values of CACHE_INFO.
constexpr std::uint8_t kCacheInstruction = 0;
constexpr std::uint8_t kCacheData = 1;
constexpr std::uint8_t kCacheUnified = 2;

/// The CORE_INFO values the stand-in's cores report.
constexpr std::uint8_t kArchProfileM = 1;
constexpr std::uint8_t kArchProfileA64 = 2;
constexpr std::uint32_t kFeatureHasRme = 1;
constexpr std::uint64_t kQuantumSize = 10000;

}  // namespace zentra_standin

#endif
