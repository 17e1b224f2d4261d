#ifndef FRAMEWORK_ZG_SUPPORT_OSFILEMAPPING_H
#define FRAMEWORK_ZG_SUPPORT_OSFILEMAPPING_H

#include <cstddef>
#include <cstdint>
#include <string>

// A file mapped into memory in views, for images whose bytes the simulation
// reads and writes in place. Views are shared with the file: a byte written
// through a read-write view is in the file for every reader at once, and the
// system writes it back to the disk on its own. Every function returns 0 or
// the system's error number. Descriptors and views belong to one thread at a
// time.
//
// A view never reaches past the file's size as it is when the view is made.
// A file shortened by someone else while views of it exist makes accesses
// beyond its new end fault; image files must keep their size while in use.

/// The unit of view offsets: 64 KiB, or the page size where that is larger.
std::uint64_t os_mapping_granularity();

/// The size of the file at path (following links), without opening it.
int os_file_size(std::string const& path, std::uint64_t* size);

/// Opens the existing file at path for reading and writing, or for reading
/// only when that is refused (*readOnly then true). Descriptors are not
/// inherited by child processes. *fd is -1 on failure, which reports the
/// read-only attempt's error.
int os_mapped_file_open(std::string const& path, int* fd, bool* readOnly);

/// A mapping handle of the open file fd, from which views are made: fails
/// with ENODEV for anything but a regular file and with EINVAL for an empty
/// one (nothing can be mapped). *mapping is -1 on failure.
int os_file_mapping_create(int fd, int* mapping);

/// A view of `length` (above 0) bytes of the file from `offset` (a multiple
/// of os_mapping_granularity()), readable, and writable unless `readOnly`.
/// ENXIO when the view would reach past the file's current size.
int os_map_view(int mapping, bool readOnly, std::uint64_t offset, std::uint64_t length, void** address);

/// Writes the view's changed bytes to the file and waits for the disk.
int os_flush_view(void* address, std::uint64_t length);

/// Removes a view made by os_map_view.
int os_unmap_view(void* address, std::uint64_t length);

/// Closes a descriptor of os_mapped_file_open or os_file_mapping_create.
int os_close_mapped(int fd);

#endif
