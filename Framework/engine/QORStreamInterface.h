#ifndef FRAMEWORK_ENGINE_QORSTREAMINTERFACE_H
#define FRAMEWORK_ENGINE_QORSTREAMINTERFACE_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/StreamInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor {

/// The checkpoint streams of one owner as files: stream `name` is the file
/// "<directory>/<prefix>-<name>". The directory is not created; a file that
/// cannot be opened still gets an id, and its reads and writes fail.
///
/// A stream read is a regular file (a directory or a FIFO at the name is
/// refused); a stream written is made readable and writable by its owner
/// alone, never through a symbolic link and never onto anything but a
/// regular file of one name. Every open, read, write and close is checked:
/// the first failure of each stream is kept, with the file and the system's
/// reason, for the caller to report (failures()).
///
/// Lives for one save or restore of one owner and closes what is left open
/// when it goes. One thread at a time; never throws.
class QORStreamInterface : public cp::StreamInterface
{
public:
    /// A stream's failure: the file and why, as a phrase that follows the
    /// file's name ("cannot be written: No space left on device").
    struct Failure
    {
        std::string file;
        std::string reason;
    };

    QORStreamInterface(std::string directory, std::string prefix);
    ~QORStreamInterface() override;
    QORStreamInterface(QORStreamInterface const&) = delete;
    QORStreamInterface& operator=(QORStreamInterface const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    /// -1 (kInvalidHandle) for a name outside "a"-"z", "0"-"9", "." and "_",
    /// or a mode other than read, write and append. Ids count up from 0 and
    /// are never reused.
    uint32_t open(char const* name, uint32_t mode) override;
    void close(uint32_t handle) override;
    int32_t read(uint32_t handle, void* buffer, uint32_t count) override;
    int32_t write(uint32_t handle, void const* bytes, uint32_t count) override;

    /// Whether `name` is a stream name: "a"-"z", "0"-"9", "." and "_", one
    /// character at least.
    static bool isStreamName(char const* name);
    /// The file of stream `name`.
    std::string path(std::string const& name) const;
    /// Closes every stream still open (its close checked as close's).
    void closeAll();
    /// The failures so far, one per stream at most, in the order they came.
    std::vector<Failure> const& failures() const { return m_failures; }

private:
    struct Stream
    {
        std::string file;
        /// The open descriptor, or -1 when the file did not open or is closed.
        int fd = -1;
        bool failed = false;
    };

    Stream* find(uint32_t handle);
    void fail(Stream& stream, char const* format, int error);
    void closeStream(Stream& stream);

    std::string m_directory;
    std::string m_prefix;
    std::map<std::uint32_t, Stream> m_streams;
    std::uint32_t m_nextId = 0;
    std::vector<Failure> m_failures;
    vexal::PlexonRegistry m_interfaceRegistry;
};

}  // namespace qor

#endif
