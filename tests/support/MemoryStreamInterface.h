#ifndef TESTS_SUPPORT_MEMORYSTREAMINTERFACE_H
#define TESTS_SUPPORT_MEMORYSTREAMINTERFACE_H

// Checkpoint streams held in memory, for tests and benchmarks of checkpoint
// code that runs without the engine's file-backed streams. Names follow the
// engine's rule (a to z, 0 to 9, "." and "_"); handles count up from 0.

#include "Framework/zg/interfaces/StreamInterface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace cp_test {

class MemoryStreamInterface : public cp::StreamInterface
{
public:
    std::map<std::string, std::string> files;
    /// Largest transfer per read or write call, to exercise the loops.
    uint32_t maxTransfer = 0x7FFFFFFF;
    /// When set, reads and writes make no progress (return 0).
    bool stall = false;
    /// Number of read and write calls made.
    int calls = 0;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t* actual) override
    {
        if (name == nullptr || std::strcmp(name, IFNAME()) != 0)
            return nullptr;
        if (actual != nullptr)
            *actual = 0;
        return this;
    }

    uint32_t open(char const* name, uint32_t mode) override
    {
        if (name == nullptr || *name == '\0' || mode > ModeAppend)
            return kInvalidHandle;
        for (char const* p = name; *p != '\0'; ++p) {
            bool allowed = (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '.' || *p == '_';
            if (!allowed)
                return kInvalidHandle;
        }
        if (mode == ModeRead && files.count(name) == 0)
            return kInvalidHandle;
        if (mode == ModeWrite)
            files[name].clear();
        Handle handle{name, mode == ModeRead ? 0 : files[name].size(), true};
        m_handles.push_back(handle);
        return static_cast<uint32_t>(m_handles.size() - 1);
    }

    void close(uint32_t handle) override
    {
        if (handle < m_handles.size())
            m_handles[handle].open = false;
    }

    int32_t read(uint32_t handle, void* buffer, uint32_t count) override
    {
        ++calls;
        Handle* h = find(handle);
        if (h == nullptr || count >= 0x7FFFFFFF)
            return -1;
        if (stall)
            return 0;
        std::string const& file = files[h->name];
        size_t n = std::min<size_t>({count, maxTransfer, file.size() - h->position});
        std::memcpy(buffer, file.data() + h->position, n);
        h->position += n;
        return static_cast<int32_t>(n);
    }

    int32_t write(uint32_t handle, void const* bytes, uint32_t count) override
    {
        ++calls;
        Handle* h = find(handle);
        if (h == nullptr || count >= 0x7FFFFFFF)
            return -1;
        if (stall)
            return 0;
        std::string& file = files[h->name];
        size_t n = std::min<size_t>(count, maxTransfer);
        file.replace(h->position, std::min(n, file.size() - h->position), static_cast<char const*>(bytes), n);
        h->position += n;
        return static_cast<int32_t>(n);
    }

    size_t openHandles() const
    {
        return static_cast<size_t>(
            std::count_if(m_handles.begin(), m_handles.end(), [](Handle const& h) { return h.open; }));
    }

private:
    struct Handle
    {
        std::string name;
        size_t position;
        bool open;
    };

    Handle* find(uint32_t handle)
    {
        return handle < m_handles.size() && m_handles[handle].open ? &m_handles[handle] : nullptr;
    }

    std::vector<Handle> m_handles;
};

}  // namespace cp_test

#endif
