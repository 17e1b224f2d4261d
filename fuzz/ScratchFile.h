#ifndef FUZZ_SCRATCHFILE_H
#define FUZZ_SCRATCHFILE_H

// One scratch file for a fuzz target whose reader takes a path: made under
// TMPDIR (else /tmp) when the target starts, removed at exit.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz_support {

struct ScratchFile
{
    explicit ScratchFile(char const* prefix)
    {
        char const* base = std::getenv("TMPDIR");
        path = std::string(base != nullptr ? base : "/tmp") + "/" + prefix + ".XXXXXX";
        int const fd = mkstemp(&path[0]);
        if (fd >= 0)
            close(fd);
        else
            path.clear();
    }
    ~ScratchFile()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
    ScratchFile(ScratchFile const&) = delete;
    ScratchFile& operator=(ScratchFile const&) = delete;

    /// Replaces the file's contents; false when it cannot be written.
    bool write(unsigned char const* data, std::size_t size) const
    {
        if (path.empty())
            return false;
        std::FILE* const file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        return true;
    }

    /// Empty when no file could be made.
    std::string path;
};

}  // namespace fuzz_support

#endif
