#include "Framework/engine/QORStreamInterface.h"

#include "Framework/engine/Messages.h"
#include "Framework/zg/support/OSFile.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qor {

namespace text = engine_msg;

namespace qor_stream_interface_detail {

bool streamName(char const* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    for (char const* at = name; *at != '\0'; ++at) {
        char const c = *at;
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            return false;
    }
    return true;
}

/// Opens a regular file for reading without waiting for a FIFO's writer:
/// the descriptor (blocking), or -1 with the error number in *error (EISDIR
/// for a directory, EINVAL for anything else that is no regular file).
int openForReading(std::string const& file, int* error)
{
    int const fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat status
    {};
    *error = fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : S_ISREG(status.st_mode) ? 0 : EINVAL;
    if (*error != 0) {
        ::close(fd);
        return -1;
    }
    int const flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace qor_stream_interface_detail

namespace qsd = qor_stream_interface_detail;

bool QORStreamInterface::isStreamName(char const* name)
{
    return qsd::streamName(name);
}

QORStreamInterface::QORStreamInterface(std::string directory, std::string prefix)
    : m_directory(std::move(directory)), m_prefix(std::move(prefix)),
      m_interfaceRegistry(text::kRegistryStreamInterface, true)
{
    m_interfaceRegistry.RegisterInterface(cp::StreamInterface::IFNAME(), 0, static_cast<cp::StreamInterface*>(this));
}

QORStreamInterface::~QORStreamInterface()
{
    closeAll();
}

vexal::Plexon* QORStreamInterface::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return m_interfaceRegistry.ObtainInterface(name, minRevision, actualRevision);
}

std::string QORStreamInterface::path(std::string const& name) const
{
    return m_directory + "/" + m_prefix + "-" + name;
}

void QORStreamInterface::fail(Stream& stream, char const* format, int error)
{
    if (stream.failed)
        return;
    stream.failed = true;
    m_failures.push_back({stream.file, tq::formatString(format, std::strerror(error))});
}

uint32_t QORStreamInterface::open(char const* name, uint32_t mode)
{
    if (!isStreamName(name) || mode > ModeAppend)
        return kInvalidHandle;
    Stream stream;
    stream.file = path(name);
    int error = 0;
    if (mode == ModeRead) {
        stream.fd = qsd::openForReading(stream.file, &error);
        if (stream.fd < 0)
            fail(stream, error == EINVAL ? text::kStreamNotRegular : text::kStreamCannotOpen, error);
    } else {
        error = mode == ModeWrite ? os_open_private_file(stream.file, &stream.fd)
                                  : os_open_private_file_append(stream.file, &stream.fd);
        if (error != 0)
            fail(stream, error == EINVAL ? text::kStreamNotRegular : text::kStreamCannotCreate, error);
    }
    // A file that does not open keeps its id: its reads and writes answer -1.
    std::uint32_t const id = m_nextId++;
    m_streams.emplace(id, std::move(stream));
    return id;
}

QORStreamInterface::Stream* QORStreamInterface::find(uint32_t handle)
{
    auto const found = m_streams.find(handle);
    return found == m_streams.end() ? nullptr : &found->second;
}

void QORStreamInterface::closeStream(Stream& stream)
{
    if (stream.fd < 0)
        return;
    int const fd = stream.fd;
    stream.fd = -1;
    // A file system that reports a failed write only at the close (a full
    // disk over the network) fails the stream here. An interrupted close has
    // still closed the descriptor and lost nothing.
    if (::close(fd) != 0 && errno != EINTR)
        fail(stream, text::kStreamCannotClose, errno);
}

void QORStreamInterface::close(uint32_t handle)
{
    auto const found = m_streams.find(handle);
    if (found == m_streams.end())
        return;
    closeStream(found->second);
    m_streams.erase(found);
}

void QORStreamInterface::closeAll()
{
    for (auto& entry : m_streams)
        closeStream(entry.second);
    m_streams.clear();
}

int32_t QORStreamInterface::read(uint32_t handle, void* buffer, uint32_t count)
{
    Stream* stream = find(handle);
    if (stream == nullptr || stream->fd < 0 || count >= kMaxTransfer)
        return -1;
    for (;;) {
        ssize_t const got = ::read(stream->fd, buffer, count);
        if (got >= 0)
            return static_cast<int32_t>(got);
        if (errno == EINTR)
            continue;
        fail(*stream, text::kStreamCannotRead, errno);
        return -1;
    }
}

int32_t QORStreamInterface::write(uint32_t handle, void const* bytes, uint32_t count)
{
    Stream* stream = find(handle);
    if (stream == nullptr || stream->fd < 0 || count >= kMaxTransfer)
        return -1;
    errno = 0;
    if (!os_write_file(stream->fd, bytes, count)) {
        // A regular file that takes no byte without saying why is full.
        fail(*stream, text::kStreamCannotWrite, errno != 0 ? errno : ENOSPC);
        return -1;
    }
    return static_cast<int32_t>(count);
}

}  // namespace qor
