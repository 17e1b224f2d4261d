#ifndef FRAMEWORK_ZG_INTERFACES_STREAMINTERFACE_H
#define FRAMEWORK_ZG_INTERFACES_STREAMINTERFACE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <cstdint>
#include <sstream>

namespace cp {

/// Interface "StreamInterface0": the named byte streams of one component's
/// checkpoint. The engine builds one per component and save or restore; a
/// stream interface is used by one thread at a time.
class StreamInterface : public vexal::Plexon
{
public:
    enum Mode : uint32_t
    {
        ModeRead = 0,
        ModeWrite = 1,  ///< from an empty stream
        ModeAppend = 2,
    };
    static constexpr uint32_t kInvalidHandle = 0xFFFFFFFFu;
    /// Largest byte count one read or write may be asked for.
    static constexpr uint32_t kMaxTransfer = 0x7FFFFFFFu;

    static char const* IFNAME();
    static uint32_t IFREVISION();

    ~StreamInterface() override;

    /// Opens the stream `name` (lowercase letters, digits, "." and "_") in
    /// `mode`; the handle, or kInvalidHandle.
    virtual uint32_t open(char const* name, uint32_t mode) = 0;
    virtual void close(uint32_t handle) = 0;
    /// Bytes read, 0 at the end of the stream, -1 on failure. `count` < 2^31.
    virtual int32_t read(uint32_t handle, void* buffer, uint32_t count) = 0;
    /// Bytes written, -1 on failure. `count` < 2^31.
    virtual int32_t write(uint32_t handle, void const* bytes, uint32_t count) = 0;

    /// Reads exactly `count` bytes. False on a failed read, and when the stream
    /// ends (or a read makes no progress) before `count` bytes have come.
    bool readFully(uint32_t handle, void* buffer, uint32_t count);
    /// Writes exactly `count` bytes. False on a failed write or one that makes
    /// no progress.
    bool writeFully(uint32_t handle, void const* bytes, uint32_t count);
    /// Reads to the end of the stream; on success `content` holds every byte read.
    bool readAll(uint32_t handle, std::stringstream& content);
    /// Opens `name` for reading, reads it whole and closes it.
    bool readStream(char const* name, std::stringstream& content);
    /// Writes the whole of `content`, as writeFully does.
    bool writeAll(uint32_t handle, std::stringstream const& content);
    /// Opens `name` for writing from empty, writes `content` and closes it.
    bool writeStream(char const* name, std::stringstream const& content);

private:
    bool writeBytes(uint32_t handle, char const* bytes, uint64_t count);
};

}  // namespace cp

#endif
