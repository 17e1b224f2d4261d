#include "plugins/text_trace/TraceStream.h"

#include "Framework/zg/support/OSFile.h"
#include "plugins/text_trace/Messages.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dorvik {

namespace {

/// The file streams open, drained when the process ends by exit() as stdio
/// drains its own streams then: a run ended by a fatal error keeps the tail
/// of its trace.
std::vector<TraceStream*>& openFileStreams()
{
    static std::vector<TraceStream*> streams;
    return streams;
}

}  // namespace

TraceStream::TraceStream(std::FILE* file, int descriptor, std::string name)
    : file_(file), descriptor_(descriptor), name_(std::move(name)), limit_(file != nullptr ? 1 : kFileBlock),
      // A file stream's block with room for a step beyond its limit; a
      // standard stream's holds a step at a time.
      pending_(file != nullptr ? 512 : kFileBlock + 4096)
{
}

TraceStream::~TraceStream()
{
    // Kept bytes that cannot be written fail here at the latest.
    flush();
    if (isStandardStream())
        return;
    std::vector<TraceStream*>& open = openFileStreams();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    ::close(descriptor_);
}

void TraceStream::drainOpenStreams()
{
    for (TraceStream* stream : openFileStreams())
        stream->drain();
}

std::shared_ptr<TraceStream> TraceStream::openFile(std::string const& path)
{
    // The trace holds register and memory contents: a new file is private to
    // its owner, and a link planted under the name cannot redirect the
    // writes. A pipe or /dev/null is accepted so that traces can be streamed;
    // a pipe is waited for until its reader comes, as long as the run is not
    // asked to end meanwhile.
    int const fd = os_open_waiting_for_reader(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    struct stat status
    {};
    bool const usable = ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) ||
                                                      (S_ISREG(status.st_mode) && ::ftruncate(fd, 0) == 0));
    if (!usable) {
        ::close(fd);
        return nullptr;
    }
    // Writes go through os_write_file, so that a pipe whose reader has gone
    // fails the write (reported once, the run goes on) instead of ending the
    // process by SIGPIPE.
    std::shared_ptr<TraceStream> stream(new TraceStream(nullptr, fd, path));
    // The list is made before the drain is registered, so that it is still
    // there when the drain runs.
    std::vector<TraceStream*>& open = openFileStreams();
    static bool const drainedAtExit = std::atexit(&drainOpenStreams) == 0;
    (void)drainedAtExit;
    open.push_back(stream.get());
    return stream;
}

std::shared_ptr<TraceStream> TraceStream::standardOutput()
{
    return std::shared_ptr<TraceStream>(new TraceStream(stdout, -1, "STDOUT"));
}

std::shared_ptr<TraceStream> TraceStream::standardError()
{
    return std::shared_ptr<TraceStream>(new TraceStream(stderr, -1, "STDERR"));
}

void TraceStream::drain()
{
    std::size_t const count = static_cast<std::size_t>(pending_.size());
    if (count != 0) {
        bool const written = isStandardStream() ? std::fwrite(pending_.data(), 1, count, file_) == count
                                                : os_write_file(descriptor_, pending_.data(), count);
        if (!written)
            reportFailure();
    }
    pending_.reset();
}

void TraceStream::flush()
{
    drain();
    if (isStandardStream() && std::fflush(file_) != 0)
        reportFailure();
}

void TraceStream::reportFailure()
{
    if (isStandardStream())
        std::clearerr(file_);
    if (failureReported_)
        return;
    failureReported_ = true;
    std::string const text = msg::kFailedToWrite + name_ + "'";
    std::fprintf(stderr, msg::kErrorFormat, text.c_str());
}

}  // namespace dorvik
