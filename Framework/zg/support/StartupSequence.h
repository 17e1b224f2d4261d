#ifndef FRAMEWORK_ZG_SUPPORT_STARTUPSEQUENCE_H
#define FRAMEWORK_ZG_SUPPORT_STARTUPSEQUENCE_H

#include <cstddef>
#include <cstdint>

// The library's load-time objects come into being in one fixed order, from one
// constructor of the library, before any export can be called, and are undone
// in the reverse order at unload. No object depends on the order in which the
// C++ runtime initialises translation units.
//
// A library contributes its objects as a static array of steps and adds it from
// a function marked __attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY)));
// the sequence runs them at ZG_STARTUP_RUN_PRIORITY, after every registration
// and before ordinary static constructors. The linker keeps such a function only
// in an object file it links: Kelvane links every subsystem library whole.

#define ZG_STARTUP_REGISTER_PRIORITY 101
#define ZG_STARTUP_RUN_PRIORITY 102

namespace zg {

/// Positions in the load order, one per load-time object. Objects of one rank
/// are made in the order their steps were added. Steps of other code that must
/// sit between two objects take a rank between theirs.
enum StartupRank : std::uint32_t
{
    kRankGlobalSystemAttributes = 100,
    kRankEnvMutex = 200,
    kRankObjectRegistryMutex = 300,
    kRankAllocationMutex = 400,
    kRankWildcardParameterPattern = 500,
    kRankSingletonTable = 600,
    kRankNullPortSingleton = 700,
    kRankNullPortCache = 800,
    kRankRemoteConnectionFactory = 900,
    kRankInstPrefetchFactory = 1000,
    kRankDataPrefetchFactory = 1100,
    kRankCPIFactory = 1200,
    kRankUnpredRavlenFactory = 1300,
    kRankTraceBypassPrinter = 1400,
    kRankKeptStrings = 1500,
    kRankRavlenTraceFactory = 1600,
    kRankRemoteServerLock = 1700,
    kRankStartHandshake = 1800,
    kRankBusMapSingleton = 1900,
    kRankSimulationControllerMutexes = 2000,
};

/// One load-time object. make runs once at load; release, when not null, runs
/// once at unload, in the reverse of the order in which the makes ran.
struct StartupStep
{
    std::uint32_t rank;
    char const* name;
    void (*make)();
    void (*release)();
};

class StartupSequence
{
public:
    /// Maximum number of steps of one library.
    static constexpr std::size_t kCapacity = 64;

    /// Adds steps to the sequence. Only from a registration constructor, on the
    /// loading thread; the array must stay valid until unload.
    static void add(StartupStep const* steps, std::size_t count);
    /// Makes every object in rank order. Run once by the library constructor.
    static void makeAll();
    /// Undoes the made objects in reverse order. Run once by the library
    /// destructor.
    static void releaseAll();
    /// Whether makeAll has run and releaseAll has not.
    static bool isMade();
};

}  // namespace zg

#endif
