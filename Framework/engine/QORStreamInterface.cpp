#include "Framework/engine/QORStreamInterface.h"

#include "Framework/engine/Messages.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace qor {

namespace text = engine_msg;

namespace qor_stream_interface_detail {

bool isStreamName(char const* name)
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

void printException(std::exception const& error)
{
    std::fprintf(stderr, "%s\n", error.what());
}

}  // namespace qor_stream_interface_detail

namespace qsd = qor_stream_interface_detail;

QORStreamInterface::QORStreamInterface(std::string directory, std::string prefix)
    : m_directory(std::move(directory)), m_prefix(std::move(prefix)),
      m_interfaceRegistry(text::kRegistryStreamInterface, true)
{
    m_interfaceRegistry.RegisterInterface(cp::StreamInterface::IFNAME(), 0, static_cast<cp::StreamInterface*>(this));
}

QORStreamInterface::~QORStreamInterface()
{
    for (auto& entry : m_streams) {
        try {
            if (entry.second->is_open())
                entry.second->close();
        } catch (std::exception const& error) {
            qsd::printException(error);
        }
    }
    m_streams.clear();
}

vexal::Plexon* QORStreamInterface::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return m_interfaceRegistry.ObtainInterface(name, minRevision, actualRevision);
}

uint32_t QORStreamInterface::open(char const* name, uint32_t mode)
{
    if (!qsd::isStreamName(name))
        return kInvalidHandle;
    std::ios::openmode how = std::ios::binary;
    switch (mode) {
    case ModeRead:
        how |= std::ios::in;
        break;
    case ModeWrite:
        how |= std::ios::out | std::ios::trunc;
        break;
    case ModeAppend:
        how |= std::ios::out | std::ios::app;
        break;
    default:
        return kInvalidHandle;
    }
    try {
        auto stream = std::make_unique<std::fstream>();
        // A file that does not open leaves the stream failed: its reads and
        // writes answer -1.
        stream->open(m_directory + "/" + m_prefix + "-" + name, how);
        std::uint32_t const id = m_nextId++;
        m_streams.emplace(id, std::move(stream));
        return id;
    } catch (std::exception const& error) {
        qsd::printException(error);
        return kInvalidHandle;
    }
}

std::fstream* QORStreamInterface::find(uint32_t handle)
{
    auto const found = m_streams.find(handle);
    return found == m_streams.end() ? nullptr : found->second.get();
}

void QORStreamInterface::close(uint32_t handle)
{
    auto const found = m_streams.find(handle);
    if (found == m_streams.end())
        return;
    try {
        found->second->close();
    } catch (std::exception const& error) {
        qsd::printException(error);
    }
    m_streams.erase(found);
}

int32_t QORStreamInterface::read(uint32_t handle, void* buffer, uint32_t count)
{
    std::fstream* stream = find(handle);
    if (stream == nullptr || !stream->is_open() || count >= kMaxTransfer)
        return -1;
    try {
        stream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
        std::streamsize const got = stream->gcount();
        // The end of the file ends a read short; it is not a failure.
        if (stream->eof())
            stream->clear();
        else if (stream->fail())
            return -1;
        return static_cast<int32_t>(got);
    } catch (std::exception const& error) {
        qsd::printException(error);
        return -1;
    }
}

int32_t QORStreamInterface::write(uint32_t handle, void const* bytes, uint32_t count)
{
    std::fstream* stream = find(handle);
    if (stream == nullptr || !stream->is_open() || count >= kMaxTransfer)
        return -1;
    try {
        std::streampos const before = stream->tellp();
        stream->write(static_cast<char const*>(bytes), static_cast<std::streamsize>(count));
        if (stream->fail())
            return -1;
        return static_cast<int32_t>(stream->tellp() - before);
    } catch (std::exception const& error) {
        qsd::printException(error);
        return -1;
    }
}

}  // namespace qor
