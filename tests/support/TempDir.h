#ifndef TESTS_SUPPORT_TEMPDIR_H
#define TESTS_SUPPORT_TEMPDIR_H

// Scratch files for tests: each test process gets directories of its own, so
// tests running in parallel never share a file, and nothing stays behind.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zg_test {

/// A fresh directory under TMPDIR (else /tmp), named after prefix, removed
/// with everything in it when the object goes, by the process that made it
/// (a forked child leaving through exit() leaves it alone). A static one lives
/// until the process exits, for files that the code under test reads at any
/// time.
class TempDir
{
public:
    explicit TempDir(char const* prefix = "meridan") : owner_(getpid())
    {
        char const* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + ".XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr)
            path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path_.empty() && getpid() == owner_)
            std::filesystem::remove_all(path_, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    /// Empty when the directory could not be made.
    std::string const& path() const { return path_; }

    /// The path of name (relative) in this directory.
    std::string file(std::string const& name) const { return path_ + "/" + name; }

    /// Writes the bytes to name in this directory; returns its path.
    std::string write(std::string const& name, std::string const& bytes) const
    {
        std::string const path = file(name);
        if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return path;
    }

private:
    pid_t owner_;
    std::string path_;
};

}  // namespace zg_test

#endif
