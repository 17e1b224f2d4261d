#ifndef TESTS_PLATFORM_VISUALISATION_VISRECSCRIPT_H
#define TESTS_PLATFORM_VISUALISATION_VISRECSCRIPT_H

// Runs visrec.py, the independent reader and writer of recording files,
// which the build copies next to the test programs (tests run in their build
// directory; the kernel tests one level below).

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace visrec_test {

inline std::string scriptPath()
{
    for (char const* candidate : {"./visrec.py", "../visrec.py"}) {
        if (std::ifstream(candidate))
            return candidate;
    }
    return "visrec.py";
}

struct ScriptResult
{
    int status = -1;
    std::string out;
};

/// The system's Python (Debian's), not a wrapper found first on PATH.
inline std::string python()
{
    return std::ifstream("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

/// python3 visrec.py <arguments> with TZ=UTC; the arguments are quoted
/// by the caller where needed.
inline ScriptResult runScript(std::string const& arguments)
{
    ScriptResult result;
    std::string const command = "TZ=UTC " + python() + " " + scriptPath() + " " + arguments;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    int const status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string quoted(std::string const& text)
{
    return "'" + text + "'";
}

}  // namespace visrec_test

#endif
