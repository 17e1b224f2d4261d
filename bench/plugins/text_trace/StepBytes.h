#ifndef BENCH_PLUGINS_TEXT_TRACE_STEPBYTES_H
#define BENCH_PLUGINS_TEXT_TRACE_STEPBYTES_H

// The floor of a traced step: fwrite of the bytes the step writes, taken
// from a scratch file the trace wrote them to.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace dorvik_bench {

/// The bytes `write` (a callable taking the scratch file's path and
/// returning whether it wrote) left in a scratch file; empty on failure.
template <class Write>
std::string bytesWritten(Write write)
{
    char path[] = "/tmp/dorvik-bench.XXXXXX";
    int const descriptor = mkstemp(path);
    if (descriptor < 0)
        return {};
    close(descriptor);
    std::string bytes;
    if (write(static_cast<char const*>(path))) {
        if (std::FILE* const file = std::fopen(path, "r")) {
            char buffer[512];
            std::size_t read = 0;
            while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, read);
            std::fclose(file);
        }
    }
    std::remove(path);
    return bytes;
}

/// fwrite of `bytes` to /dev/null, once per iteration.
inline void fwriteFloor(benchmark::State& state, std::string const& bytes)
{
    std::FILE* const sink = std::fopen("/dev/null", "w");
    if (bytes.empty() || sink == nullptr) {
        if (sink != nullptr)
            std::fclose(sink);
        state.SkipWithError("no step written");
        return;
    }
    for (auto _ : state)
        std::fwrite(bytes.data(), 1, bytes.size(), sink);
    std::fclose(sink);
    state.SetLabel(std::to_string(bytes.size()) + " bytes a step");
}

}  // namespace dorvik_bench

#endif
