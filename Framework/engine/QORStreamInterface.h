#ifndef FRAMEWORK_ENGINE_QORSTREAMINTERFACE_H
#define FRAMEWORK_ENGINE_QORSTREAMINTERFACE_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/StreamInterface.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace qor {

/// The checkpoint streams of one owner as files: stream `name` is the file
/// "<directory>/<prefix>-<name>", opened in binary mode. The directory is not
/// created; a file that cannot be opened still gets an id, and its reads and
/// writes fail. Lives for one save or restore of one owner and closes what
/// is left open when it goes. One thread at a time; never throws.
class QORStreamInterface : public cp::StreamInterface
{
public:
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

private:
    std::fstream* find(uint32_t handle);

    std::string m_directory;
    std::string m_prefix;
    std::map<std::uint32_t, std::unique_ptr<std::fstream>> m_streams;
    std::uint32_t m_nextId = 0;
    vexal::PlexonRegistry m_interfaceRegistry;
};

}  // namespace qor

#endif
