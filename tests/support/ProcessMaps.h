#ifndef TESTS_SUPPORT_PROCESSMAPS_H
#define TESTS_SUPPORT_PROCESSMAPS_H

#include <fstream>
#include <string>

namespace zg_test {

/// Whether the process maps a file (a library) whose path contains `part`.
inline bool mapsLibrary(char const* part)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

}  // namespace zg_test

#endif
