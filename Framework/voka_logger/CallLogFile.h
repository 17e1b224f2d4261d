#ifndef FRAMEWORK_VOKA_LOGGER_CALLLOGFILE_H
#define FRAMEWORK_VOKA_LOGGER_CALLLOGFILE_H

// The file of one call log.

#include <cstdint>
#include <string>
#include <string_view>

namespace VOKA2Logger {

/// A document file written at a movable position. Writes collect in memory
/// and reach the file at flush, so each flush costs one system call; after a
/// flush the file ends exactly where the written text ends (anything the file
/// held beyond it is cut off). A file that could not be opened, or whose write
/// failed, takes and drops everything without a report. Not thread-safe.
class CallLogFile
{
public:
    CallLogFile() = default;
    ~CallLogFile();
    CallLogFile(CallLogFile const&) = delete;
    CallLogFile& operator=(CallLogFile const&) = delete;

    /// Creates or truncates path for writing, readable and writable by its
    /// owner alone (0600; an existing file is given those rights too), and
    /// never through a symbolic link nor onto anything but a regular file of
    /// one name (a hard link to another file leaves that file untouched).
    /// 0 on success, else the system's error number. False in `*opened` when
    /// it failed.
    int open(std::string const& path, bool* opened);
    bool isOpen() const { return fd_ >= 0; }

    void write(std::string_view text) { pending_.append(text.data(), text.size()); }
    void write(char c) { pending_.push_back(c); }
    /// The position the next write goes to.
    std::uint64_t position() const { return base_ + pending_.size(); }
    /// Moves the write position back to `at`; a position ahead of the
    /// current one changes nothing.
    void seek(std::uint64_t at);
    /// Writes what is pending and cuts the file after it.
    void flush();
    /// Flushes and closes; later writes are dropped.
    void close();

private:
    void writePending();

    int fd_ = -1;
    std::uint64_t base_ = 0;     // file position of pending_[0]
    std::uint64_t fileEnd_ = 0;  // bytes the file holds
    std::string pending_;
};

}  // namespace VOKA2Logger

#endif
