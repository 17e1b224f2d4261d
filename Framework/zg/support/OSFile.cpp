#include "Framework/zg/support/OSFile.h"

#include "Framework/zg/support/ProcessInterrupt.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace os_file_detail {

/// The status of an open descriptor: 0, fstat's error, or EINVAL when it is
/// no regular file.
int regularFileStatus(int opened, struct stat& status)
{
    if (fstat(opened, &status) != 0)
        return errno;
    return S_ISREG(status.st_mode) ? 0 : EINVAL;
}

/// Hands out a descriptor opened with O_NONBLOCK (which only kept the open
/// from waiting on a FIFO) for blocking use.
void handOutBlocking(int opened, int* fd)
{
    int const flags = fcntl(opened, F_GETFL);
    if (flags >= 0)
        fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    *fd = opened;
}

int openPrivate(std::string const& path, int placement, int* fd)
{
    *fd = -1;
    // Opened without truncation: what is found at the name is checked before
    // anything of it changes; O_TRUNC in placement truncates it afterwards.
    // Non-blocking, so that opening a FIFO put in the file's place returns at
    // once; the mode check below refuses it.
    int const opened =
        ::open(path.c_str(), O_WRONLY | O_CREAT | (placement & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (opened < 0)
        return errno;
    struct stat status
    {};
    int error = regularFileStatus(opened, status);
    // A hard link names a file that lives on under another name as well:
    // truncating it, appending to it or changing its rights would reach that
    // file.
    if (error == 0 && status.st_nlink > 1)
        error = EMLINK;
    // A file that existed keeps its rights through O_CREAT: they are set here.
    if (error == 0 && (status.st_mode & 0777) != 0600 && fchmod(opened, 0600) != 0)
        error = errno;
    if (error == 0 && (placement & O_TRUNC) != 0 && status.st_size != 0 && ftruncate(opened, 0) != 0)
        error = errno;
    if (error != 0) {
        ::close(opened);
        return error;
    }
    handOutBlocking(opened, fd);
    return 0;
}

/// Hands every byte the descriptor (opened with O_NONBLOCK) gives to
/// take(bytes, count), which answers 0 or an error number, until its end;
/// answers 0, the first error number, or EINTR once the interrupt is
/// requested. A named pipe whose writer has not come or not written yet polls
/// as not ready, never as ended: the wait is cut in short polls, between
/// which the interrupt is checked. It is checked before every read as well,
/// so that a writer that never stops cannot hold the reader either.
template <class Take>
int readToEnd(int opened, Take take)
{
    constexpr int kPollMilliseconds = 20;
    char chunk[65536];
    for (;;) {
        if (zg::processInterruptRequested())
            return EINTR;
        pollfd ready{opened, POLLIN, 0};
        int const polled = ::poll(&ready, 1, kPollMilliseconds);
        if (polled < 0 && errno != EINTR)
            return errno;
        if (polled <= 0)
            continue;
        ssize_t const count = ::read(opened, chunk, sizeof chunk);
        if (count == 0)
            return 0;
        if (count < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return errno;
        }
        if (int const refused = take(chunk, static_cast<std::size_t>(count)))
            return refused;
    }
}

/// Opens path for reading without waiting for a named pipe's writer.
int openForReading(std::string const& path, int* opened)
{
    *opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return *opened < 0 ? errno : 0;
}

}  // namespace os_file_detail

int os_open_waiting_for_reader(std::string const& path, int flags, unsigned mode)
{
    // A non-blocking open of a named pipe without a reader fails at once with
    // ENXIO: it is tried again every few milliseconds while the interrupt is
    // not requested. Any other file opens as a blocking open opens it.
    constexpr timespec kRetry{0, 20L * 1000 * 1000};
    for (;;) {
        int const opened = ::open(path.c_str(), flags | O_NONBLOCK, static_cast<mode_t>(mode));
        if (opened >= 0) {
            int fd = -1;
            os_file_detail::handOutBlocking(opened, &fd);
            return fd;
        }
        if (errno == EINTR)
            continue;
        if (errno != ENXIO)
            return -1;
        // ENXIO also means a device file without its device: only a pipe waits.
        struct stat status
        {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
            errno = ENXIO;
            return -1;
        }
        if (zg::processInterruptRequested()) {
            errno = EINTR;
            return -1;
        }
        nanosleep(&kRetry, nullptr);
    }
}

int os_open_private_file(std::string const& path, int* fd)
{
    return os_file_detail::openPrivate(path, O_TRUNC, fd);
}

int os_open_private_file_append(std::string const& path, int* fd)
{
    return os_file_detail::openPrivate(path, O_APPEND, fd);
}

int os_open_regular_file(std::string const& path, int* fd)
{
    *fd = -1;
    int opened = -1;
    int error = os_file_detail::openForReading(path, &opened);
    if (error != 0)
        return error;
    struct stat status
    {};
    error = os_file_detail::regularFileStatus(opened, status);
    if (error != 0) {
        ::close(opened);
        return error;
    }
    os_file_detail::handOutBlocking(opened, fd);
    return 0;
}

int os_open_input_file(std::string const& path, int* fd)
{
    *fd = -1;
    int opened = -1;
    int error = os_file_detail::openForReading(path, &opened);
    if (error != 0)
        return error;
    struct stat status
    {};
    if (fstat(opened, &status) != 0) {
        error = errno;
        ::close(opened);
        return error;
    }
    if (!S_ISFIFO(status.st_mode)) {
        os_file_detail::handOutBlocking(opened, fd);
        return 0;
    }
    int const copy = memfd_create("input", MFD_CLOEXEC);
    if (copy < 0) {
        error = errno;
        ::close(opened);
        return error;
    }
    error = os_file_detail::readToEnd(opened, [copy](char const* bytes, std::size_t count) {
        errno = 0;
        if (os_write_file(copy, bytes, count))
            return 0;
        return errno != 0 ? errno : EIO;
    });
    ::close(opened);
    if (error == 0 && ::lseek(copy, 0, SEEK_SET) != 0)
        error = errno;
    if (error != 0) {
        ::close(copy);
        return error;
    }
    *fd = copy;
    return 0;
}

std::FILE* os_open_input_stream(std::string const& path)
{
    int fd = -1;
    int const error = os_open_input_file(path, &fd);
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    std::FILE* const stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        int const failed = errno;
        ::close(fd);
        errno = failed;
    }
    return stream;
}

int os_read_input_file(std::string const& path, std::string* bytes)
{
    bytes->clear();
    int opened = -1;
    int error = os_file_detail::openForReading(path, &opened);
    if (error != 0)
        return error;
    error = os_file_detail::readToEnd(opened, [bytes](char const* chunk, std::size_t count) {
        try {
            bytes->append(chunk, count);
        } catch (std::bad_alloc const&) {
            return ENOMEM;
        }
        return 0;
    });
    ::close(opened);
    return error;
}

bool os_write_file(int fd, void const* data, std::size_t size)
{
    // A pipe whose reader has gone raises SIGPIPE, whose default action ends
    // the process: the writes run with the signal held back on this thread,
    // and one they raised is taken back before the mask is restored, so the
    // caller sees a failed write (EPIPE) instead. A SIGPIPE pending from
    // before stays pending.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    bool const held = pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask) == 0;
    sigset_t pending;
    bool const pendingBefore = held && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;

    auto const* bytes = static_cast<char const*>(data);
    std::size_t done = 0;
    bool brokenPipe = false;
    while (done < size) {
        ssize_t const n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            brokenPipe = n < 0 && errno == EPIPE;
            break;
        }
        done += static_cast<std::size_t>(n);
    }

    if (held) {
        int const error = errno;
        if (brokenPipe && !pendingBefore) {
            timespec const now{0, 0};
            while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        errno = error;
    }
    return done == size;
}

bool os_write_file_at(int fd, void const* data, std::size_t size, std::uint64_t offset, std::size_t* written)
{
    auto const* bytes = static_cast<char const*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t const n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    *written = done;
    return done == size;
}

bool os_truncate_file(int fd, std::uint64_t size)
{
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

void os_close_file(int fd)
{
    if (fd >= 0)
        ::close(fd);
}
