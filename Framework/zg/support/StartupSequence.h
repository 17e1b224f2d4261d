#ifndef FRAMEWORK_ZG_SUPPORT_STARTUPSEQUENCE_H
#define FRAMEWORK_ZG_SUPPORT_STARTUPSEQUENCE_H

#include <cstddef>
#include <cstdint>

// The library's load-time objects come into being in one fixed order, from one
// constructor of the library, before any export can be called, and are undone
// in the reverse order at unload. No object depends on the order in which the
// C++ runtime initialises translation units.
//
// A library contributes its objects as a static array of steps, wrapped in a
// static StartupSteps node of its own, and adds the node from a function marked
// __attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))); the sequence runs
// them at ZG_STARTUP_RUN_PRIORITY, after every registration and before ordinary
// static constructors. The linker keeps such a function only in an object file
// it links: Kelvane links every subsystem library whole.
//
// Ranks. Each library makes its objects inside its own band of 100 ranks:
// startupBand(subsystem, layer), that is 1000 times the number of its subsystem
// plus 100 times its layer within the subsystem. The component framework core
// is subsystem 1: support 1000, interfaces 1100, serialization 1200, parameters
// 1300, scheduler 1400, objects 1500, ports 1600. Later subsystems take 2000,
// 5000, 6000 and so on. A library uses only libraries below it, so the objects
// of lower layers are made first and released last. Each library defines the
// ranks of its own steps, beside them, as offsets into its band.

#define ZG_STARTUP_REGISTER_PRIORITY 101
#define ZG_STARTUP_RUN_PRIORITY 102

namespace zg {

/// The first rank of a library's band; the band ends 100 ranks later.
constexpr std::uint32_t startupBand(std::uint32_t subsystem, std::uint32_t layer)
{
    return 1000 * subsystem + 100 * layer;
}

/// One load-time object. make runs once at load; release, when not null, runs
/// once at unload, in the reverse of the order in which the makes ran. Steps of
/// one rank are made in the order in which they were added.
struct StartupStep
{
    std::uint32_t rank;
    char const* name;
    void (*make)();
    void (*release)();
};

/// A library's array of steps as the sequence links it. The library owns the
/// node: a static object, constant-initialised from the array, so that it is
/// ready before any constructor runs. The sequence sets next; the node and its
/// array must stay valid until unload.
struct StartupSteps
{
    template <std::size_t N>
    constexpr explicit StartupSteps(StartupStep const (&array)[N]) : steps(array), count(N)
    {
    }
    StartupSteps(StartupSteps const&) = delete;
    StartupSteps& operator=(StartupSteps const&) = delete;

    StartupStep const* steps;
    std::size_t count;
    StartupSteps* next = nullptr;
};

class StartupSequence
{
public:
    /// Appends a library's steps. Only from a registration constructor, on the
    /// loading thread, once per node.
    static void add(StartupSteps& steps);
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
