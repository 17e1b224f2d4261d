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
