/*
 * Maps a regular file into memory in shared views: a path gives a descriptor, the descriptor a
 * mapping handle, and the handle any number of views. No state is kept between calls, so the
 * caller carries the read-only answer of the open to each view and closes descriptor and handle
 * separately.
 */
#include "Framework/zg/support/OSFileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::uint64_t os_mapping_granularity()
{
    constexpr std::uint64_t kGranularity = 0x10000;
    long const page = sysconf(_SC_PAGESIZE);
    // A failed sysconf gives -1 and falls back to 64 KiB, as does a 4096-byte page.
    return page > 0 && static_cast<std::uint64_t>(page) > kGranularity ? static_cast<std::uint64_t>(page)
                                                                       : kGranularity;
}

int os_file_size(std::string const& path, std::uint64_t* size)
{
    struct stat attributes = {};
    if (::stat(path.c_str(), &attributes) != 0) {
        *size = 0;
        return errno;
    }
    *size = static_cast<std::uint64_t>(attributes.st_size);
    return 0;
}

int os_mapped_file_open(std::string const& path, int* fd, bool* readOnly)
{
    *readOnly = false;
    *fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (*fd >= 0)
        return 0;
    *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (*fd < 0)
        return errno;
    *readOnly = true;
    return 0;
}

int os_file_mapping_create(int fd, int* mapping)
{
    *mapping = -1;
    struct stat attributes = {};
    if (::fstat(fd, &attributes) != 0)
        return errno;
    if (!S_ISREG(attributes.st_mode))
        return ENODEV;
    if (attributes.st_size == 0)
        return EINVAL;
    *mapping = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // The handle is a duplicate descriptor, so views can still be made after fd is closed. It
    // shares fd's access mode: a writable view of a file opened read-only fails in mmap.
    return *mapping < 0 ? errno : 0;
}

int os_map_view(int mapping, bool readOnly, std::uint64_t offset, std::uint64_t length, void** address)
{
    *address = nullptr;
    struct stat attributes = {};
    if (::fstat(mapping, &attributes) != 0)
        return errno;
    auto const size = static_cast<std::uint64_t>(attributes.st_size);
    // Testing offset first keeps the subtraction from wrapping, and offset + length is never
    // formed, so it cannot overflow. With size 100000 and offset 65536, 34464 bytes remain, and a
    // length of 40000 gives ENXIO.
    if (length == 0 || offset > size || length > size - offset)
        return ENXIO;
    int const protection = readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    void* const view =
        ::mmap(nullptr, static_cast<std::size_t>(length), protection, MAP_SHARED, mapping, static_cast<off_t>(offset));
    if (view == MAP_FAILED)
        return errno;
    *address = view;
    return 0;
}

int os_flush_view(void* address, std::uint64_t length)
{
    return ::msync(address, static_cast<std::size_t>(length), MS_SYNC) == 0 ? 0 : errno;
}

int os_unmap_view(void* address, std::uint64_t length)
{
    return ::munmap(address, static_cast<std::size_t>(length)) == 0 ? 0 : errno;
}

int os_close_mapped(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}
