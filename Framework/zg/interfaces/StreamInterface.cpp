#include "Framework/zg/interfaces/StreamInterface.h"

#include <algorithm>
#include <string>

namespace cp {

namespace {

constexpr uint32_t kReadBlock = 1024;

}  // namespace

StreamInterface::~StreamInterface() = default;

char const* StreamInterface::IFNAME()
{
    return "StreamInterface0";
}

uint32_t StreamInterface::IFREVISION()
{
    return 0;
}

bool StreamInterface::readFully(uint32_t handle, void* buffer, uint32_t count)
{
    char* at = static_cast<char*>(buffer);
    uint32_t remaining = count;
    while (remaining > 0) {
        uint32_t piece = std::min(remaining, kMaxTransfer);
        int32_t got = read(handle, at, piece);
        // 0 is the end of the stream: retrying would never complete the count.
        if (got <= 0 || static_cast<uint32_t>(got) > piece)
            return false;
        at += got;
        remaining -= static_cast<uint32_t>(got);
    }
    return true;
}

bool StreamInterface::writeBytes(uint32_t handle, char const* bytes, uint64_t count)
{
    while (count > 0) {
        uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(count, kMaxTransfer));
        int32_t put = write(handle, bytes, piece);
        // A write that makes no progress would be retried for ever.
        if (put <= 0 || static_cast<uint32_t>(put) > piece)
            return false;
        bytes += put;
        count -= static_cast<uint64_t>(put);
    }
    return true;
}

bool StreamInterface::writeFully(uint32_t handle, void const* bytes, uint32_t count)
{
    return writeBytes(handle, static_cast<char const*>(bytes), count);
}

bool StreamInterface::readAll(uint32_t handle, std::stringstream& content)
{
    std::string bytes;
    char block[kReadBlock];
    for (;;) {
        int32_t got = read(handle, block, kReadBlock);
        if (got < 0 || static_cast<uint32_t>(got) > kReadBlock)
            return false;
        if (got == 0)
            break;
        bytes.append(block, static_cast<size_t>(got));
    }
    content.str(bytes);
    content.clear();
    return true;
}

bool StreamInterface::readStream(char const* name, std::stringstream& content)
{
    uint32_t handle = open(name, ModeRead);
    if (handle == kInvalidHandle)
        return false;
    bool ok = readAll(handle, content);
    close(handle);
    return ok;
}

bool StreamInterface::writeAll(uint32_t handle, std::stringstream const& content)
{
    const std::string bytes = content.str();
    return writeBytes(handle, bytes.data(), bytes.size());
}

bool StreamInterface::writeStream(char const* name, std::stringstream const& content)
{
    uint32_t handle = open(name, ModeWrite);
    if (handle == kInvalidHandle)
        return false;
    bool ok = writeAll(handle, content);
    close(handle);
    return ok;
}

}  // namespace cp
