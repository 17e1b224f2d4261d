#ifndef PLUGINS_TEXT_TRACE_TRACESTREAM_H
#define PLUGINS_TEXT_TRACE_TRACESTREAM_H

#include "Framework/trace/format/TextBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace dorvik {

/// One output stream of a trace: a file, a named pipe or character device, or
/// the standard output or error stream. Shared (std::shared_ptr) by the
/// instance and every per-component object writing to it; the last owner
/// flushes it and closes it unless it is a standard stream. Written on the
/// simulation thread only.
///
/// A file stream keeps its bytes in its own block and writes the block
/// through os_write_file when it is full: a step is composed right in that
/// block (`text`, then `commit`), so that a traced step costs no stdio call.
/// A standard stream passes each commit on to stdio at once, so that its
/// lines keep their place among the process's other output. As stdio does
/// with its streams, exit() writes what the file streams still keep.
class TraceStream
{
public:
    /// Opens `path` for writing without following a symbolic link: a new file
    /// is made with mode 0600, an existing regular file is emptied, a named
    /// pipe or character device is written as it is; a directory or any other
    /// kind of file is refused. A named pipe is opened once its reader comes;
    /// the wait ends without a stream when the process's interrupt is
    /// requested (SIGINT, SIGTERM). Null when the path cannot be opened.
    static std::shared_ptr<TraceStream> openFile(std::string const& path);
    /// The standard output or standard error stream, never closed.
    static std::shared_ptr<TraceStream> standardOutput();
    static std::shared_ptr<TraceStream> standardError();

    ~TraceStream();
    TraceStream(TraceStream const&) = delete;
    TraceStream& operator=(TraceStream const&) = delete;

    /// The block of a file stream, in bytes: a larger block than stdio's
    /// default takes one system call for hundreds of steps rather than for
    /// a few dozen.
    static constexpr std::size_t kFileBlock = std::size_t{1} << 16;

    /// Where the stream's next bytes are appended; they are the stream's once
    /// `commit` is called. Nothing else may be done with the stream between
    /// appending and the commit.
    zg::TextBuffer& text() { return pending_; }
    /// Takes the bytes appended to `text`: a file stream writes its block
    /// once it is full, a standard stream writes them to stdio at once. The
    /// first write or flush of the stream that fails prints "Failed to write
    /// trace-file '<name>'"; later ones stay quiet so that a full disk does
    /// not flood standard error. The bytes of a failed write are lost.
    void commit()
    {
        if (pending_.size() >= limit_)
            drain();
    }
    /// Appends `count` bytes and commits them.
    void write(char const* bytes, std::size_t count)
    {
        pending_.append(bytes, count);
        commit();
    }
    /// Writes the bytes kept and flushes stdio's buffer of a standard stream.
    void flush();
    bool isStandardStream() const { return file_ != nullptr; }
    /// The stdio stream of a standard stream; null for a file stream.
    std::FILE* file() const { return file_; }
    std::string const& name() const { return name_; }

private:
    TraceStream(std::FILE* file, int descriptor, std::string name);
    /// Writes the bytes kept and empties the block.
    void drain();
    /// Drains every file stream open: run by exit(). The simulation thread
    /// must not be writing then.
    static void drainOpenStreams();
    /// Prints the write failure once per stream.
    void reportFailure();

    /// A standard stream's stdio stream; null for a file stream.
    std::FILE* file_;
    /// A file stream's descriptor; -1 for a standard stream.
    int descriptor_;
    std::string name_;
    bool failureReported_ = false;
    /// The size from which a commit writes the bytes kept.
    uint64_t limit_;
    zg::TextBuffer pending_;
};

}  // namespace dorvik

#endif
