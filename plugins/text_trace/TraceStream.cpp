#include "plugins/text_trace/TraceStream.h"

#include "Framework/zg/support/OSFile.h"
#include "plugins/text_trace/Messages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvik {

namespace {

// A file stream's stdio writes go through os_write_file, so that a pipe whose
// reader has gone fails the write (reported once, the run goes on) instead of
// ending the process by SIGPIPE. The cookie points at the stream's
// descriptor.
ssize_t writeDescriptor(void* cookie, char const* bytes, std::size_t count)
{
    // stdio takes a short count as an error on the stream.
    return os_write_file(*static_cast<int const*>(cookie), bytes, count) ? static_cast<ssize_t>(count) : 0;
}

int closeDescriptor(void* cookie)
{
    return ::close(*static_cast<int const*>(cookie));
}

}  // namespace

TraceStream::TraceStream(std::FILE* file, std::string name, bool standard)
    : file_(file), name_(std::move(name)), standard_(standard)
{
}

TraceStream::~TraceStream()
{
    if (file_ == nullptr)
        return;
    // Buffered bytes that cannot be written fail here at the latest.
    if (std::fflush(file_) != 0)
        reportFailure();
    if (!standard_)
        std::fclose(file_);
}

std::shared_ptr<TraceStream> TraceStream::openFile(std::string const& path)
{
    // The trace holds register and memory contents: a new file is private to
    // its owner, and a link planted under the name cannot redirect the
    // writes. A pipe or /dev/null is accepted so that traces can be streamed.
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    } while (fd < 0 && errno == EINTR);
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
    std::shared_ptr<TraceStream> stream(new TraceStream(nullptr, path, false));
    stream->descriptor_ = fd;
    cookie_io_functions_t const functions{nullptr, &writeDescriptor, nullptr, &closeDescriptor};
    std::FILE* const file = ::fopencookie(&stream->descriptor_, "w", functions);
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    stream->file_ = file;
    // A traced step writes a few hundred bytes: a larger block than stdio's
    // default takes one system call for hundreds of steps rather than for
    // a few dozen. The block is the stream's, freed after the file is
    // closed; stdio keeps its own block if it refuses this one.
    stream->block_.reset(new char[kFileBlock]);
    if (std::setvbuf(file, stream->block_.get(), _IOFBF, kFileBlock) != 0)
        stream->block_.reset();
    return stream;
}

std::shared_ptr<TraceStream> TraceStream::standardOutput()
{
    return std::shared_ptr<TraceStream>(new TraceStream(stdout, "STDOUT", true));
}

std::shared_ptr<TraceStream> TraceStream::standardError()
{
    return std::shared_ptr<TraceStream>(new TraceStream(stderr, "STDERR", true));
}

void TraceStream::write(char const* bytes, std::size_t count)
{
    if (count != 0 && std::fwrite(bytes, 1, count, file_) != count)
        reportFailure();
}

void TraceStream::flush()
{
    if (std::fflush(file_) != 0)
        reportFailure();
}

void TraceStream::reportFailure()
{
    std::clearerr(file_);
    if (failureReported_)
        return;
    failureReported_ = true;
    std::string const text = msg::kFailedToWrite + name_ + "'";
    std::fprintf(stderr, msg::kErrorFormat, text.c_str());
}

}  // namespace dorvik
