#ifndef FRAMEWORK_PV_ZOLVAR_CONFIGREADER_H
#define FRAMEWORK_PV_ZOLVAR_CONFIGREADER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Zolvar {

class BusMaster;

/// Reads a Zolvar configuration file line by line into a cache's settings.
/// A line is everything up to its line feed, however long: only its first
/// kKeptCharacters characters are looked at, the rest is skipped, so a long
/// line never becomes a second line. A carriage return before the line feed
/// belongs to the line end. Numbers are hexadecimal, at most 64 bits.
class ConfigReader
{
public:
    static constexpr std::size_t kKeptCharacters = 4096;

    explicit ConfigReader(BusMaster& cache) : cache_(cache) {}

    /// Applies every line of file; returns whether all were accepted. Prints
    /// each failed line's message but never ends the process.
    bool read(std::FILE* file);

    /// Applies one line (without its line end; length characters at text).
    bool applyLine(std::uint64_t number, char const* text, std::size_t length);

private:
    BusMaster& cache_;
};

}  // namespace Zolvar

#endif
