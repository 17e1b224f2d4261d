#ifndef TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_FUZZSEEDS_H
#define TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_FUZZSEEDS_H

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tavi {
namespace test {

/// Writes a table case as a seed of the wire protocol's fuzz target when the
/// environment names a seed folder (TAVI_WIRE_FUZZ_SEEDS), so that the seeds
/// follow the tables: the mode byte, the piece-size byte, then the stream.
inline void writeFuzzSeed(std::string const& name, uint8_t mode, std::string const& stream)
{
    char const* folder = std::getenv("TAVI_WIRE_FUZZ_SEEDS");
    if (folder == nullptr)
        return;
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    out << static_cast<char>(mode) << static_cast<char>(0) << stream;
}

}  // namespace test
}  // namespace tavi

#endif
