#include "debug/voka_logger/CallLogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VOKA2Logger {

CallLogFile::~CallLogFile()
{
    close();
}

int CallLogFile::open(std::string const& path, bool* opened)
{
    *opened = false;
    if (fd_ >= 0)
        return 0;
    // Non-blocking, so that a FIFO put in the file's place cannot stall the
    // opening thread; the mode check below refuses it.
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return errno;
    struct stat status
    {};
    if (fstat(fd, &status) != 0) {
        int const error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return 0;
    }
    // A file that existed keeps its rights through O_CREAT; the log holds
    // every value a debugger reads or writes.
    if ((status.st_mode & 0777) != 0600 && fchmod(fd, 0600) != 0) {
        int const error = errno;
        ::close(fd);
        return error;
    }
    int const flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    base_ = 0;
    fileEnd_ = 0;
    pending_.clear();
    *opened = true;
    return 0;
}

void CallLogFile::seek(std::uint64_t at)
{
    if (at >= position())
        return;
    if (at >= base_) {
        pending_.resize(static_cast<std::size_t>(at - base_));
        return;
    }
    writePending();
    base_ = at;
}

void CallLogFile::writePending()
{
    if (fd_ < 0) {
        base_ += pending_.size();
        pending_.clear();
        return;
    }
    char const* data = pending_.data();
    std::size_t left = pending_.size();
    while (left > 0) {
        ssize_t const written = ::pwrite(fd_, data, left, static_cast<off_t>(base_));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // The stream's failed state: nothing more reaches the file.
            ::close(fd_);
            fd_ = -1;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        base_ += static_cast<std::uint64_t>(written);
    }
    base_ += left;
    if (base_ > fileEnd_)
        fileEnd_ = base_;
    pending_.clear();
}

void CallLogFile::flush()
{
    writePending();
    if (fd_ >= 0 && base_ < fileEnd_) {
        if (::ftruncate(fd_, static_cast<off_t>(base_)) == 0) {
            fileEnd_ = base_;
        } else {
            // Blanks parse as white space where stale text would not.
            std::string const blanks(static_cast<std::size_t>(fileEnd_ - base_), ' ');
            std::uint64_t const end = base_;
            pending_ = blanks;
            writePending();
            base_ = end;
        }
    }
}

void CallLogFile::close()
{
    flush();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool readHostName(std::string* name)
{
    char buffer[256] = {};
    if (gethostname(buffer, 255) != 0) {
        name->clear();
        return false;
    }
    buffer[255] = '\0';
    *name = buffer;
    return true;
}

}  // namespace VOKA2Logger
