#ifndef TESTS_PLUGINS_TEXT_TRACE_PELLAMREADER_H
#define TESTS_PLUGINS_TEXT_TRACE_PELLAMREADER_H

// The independent reader of Pellam traces (pellam_reader.py, standard
// library only, sharing no code with the plug-in) run on a trace file.
// PELLAM_READER names the script (a definition of the test program).

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace pellam_test {

/// Runs the reader on `path` with `options` (words of its command line):
/// its exit status and what it printed on either stream.
inline std::pair<int, std::string> readWithReader(std::string const& path, std::string const& options = "")
{
    std::string const command = "python3 " PELLAM_READER " " + options + " '" + path + "' 2>&1";
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, ""};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    int const status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace pellam_test

#endif
