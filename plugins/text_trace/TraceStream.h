#ifndef PLUGINS_TEXT_TRACE_TRACESTREAM_H
#define PLUGINS_TEXT_TRACE_TRACESTREAM_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace dorvik {

/// One output stream of a trace: a file, a named pipe or character device, or
/// the standard output or error stream. Shared (std::shared_ptr) by the
/// instance and every per-component object writing to it; the last owner
/// flushes it and closes it unless it is a standard stream. Written on the
/// simulation thread only.
class TraceStream
{
public:
    /// Opens `path` for writing without following a symbolic link: a new file
    /// is made with mode 0600, an existing regular file is emptied, a named
    /// pipe or character device is written as it is; a directory or any other
    /// kind of file is refused. Null when the path cannot be opened.
    static std::shared_ptr<TraceStream> openFile(std::string const& path);
    /// The standard output or standard error stream, never closed.
    static std::shared_ptr<TraceStream> standardOutput();
    static std::shared_ptr<TraceStream> standardError();

    ~TraceStream();
    TraceStream(TraceStream const&) = delete;
    TraceStream& operator=(TraceStream const&) = delete;

    /// The stdio block of a file stream, in bytes (the standard streams keep
    /// theirs).
    static constexpr std::size_t kFileBlock = std::size_t{1} << 16;

    /// Writes `count` bytes with one buffered write. The first write or flush
    /// of the stream that fails prints "Failed to write trace-file '<name>'";
    /// later ones stay quiet so that a full disk does not flood standard
    /// error. The bytes of a failed write are lost.
    void write(char const* bytes, std::size_t count);
    void flush();
    bool isStandardStream() const { return standard_; }
    std::FILE* file() const { return file_; }
    std::string const& name() const { return name_; }

private:
    TraceStream(std::FILE* file, std::string name, bool standard);
    /// Prints the write failure once per stream.
    void reportFailure();

    std::FILE* file_;
    /// A file stream's descriptor, written through by its stdio stream (the
    /// stream's cookie points here); -1 for a standard stream.
    int descriptor_ = -1;
    /// The stdio block of a file stream, freed only after the destructor has
    /// closed the file; null for a standard stream.
    std::unique_ptr<char[]> block_;
    std::string name_;
    bool standard_;
    bool failureReported_ = false;
};

}  // namespace dorvik

#endif
