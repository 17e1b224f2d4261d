#ifndef FRAMEWORK_ZG_SUPPORT_OSFILE_H
#define FRAMEWORK_ZG_SUPPORT_OSFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

// Files written at chosen positions, for logs and images whose writers keep
// their own buffering. A descriptor is owned by one thread at a time.

/// Creates or truncates path for writing, readable and writable by its owner
/// alone (0600; an existing file is given those rights too), never through a
/// symbolic link and never onto anything but a regular file of one name (a
/// FIFO put in its place cannot stall the caller; a hard link to another file
/// leaves that file as it was). What is found at the name is checked before
/// it is truncated or its rights change. Returns 0 and the descriptor in *fd,
/// or the system's error number (EINVAL for something other than a regular
/// file, EMLINK for a file with more than one name) and -1 in *fd.
int os_open_private_file(std::string const& path, int* fd);
/// The same for appending: the file is created when absent and kept as it is
/// otherwise (its rights set to 0600), and every write goes to its end.
int os_open_private_file_append(std::string const& path, int* fd);
/// Opens path for writing with open(2)'s flags (O_WRONLY among them) and
/// mode, as open(2) would, except for a named pipe that no one reads: where
/// open(2) would block the caller until a reader comes, whatever signals
/// arrive, this waits for the reader only until the process's interrupt is
/// requested (zg::processInterruptRequested), then fails with EINTR. Returns
/// the descriptor, in blocking mode, or -1 with errno set.
int os_open_waiting_for_reader(std::string const& path, int flags, unsigned mode);
/// Opens path for reading when it names a regular file (a link is followed),
/// without waiting for a writer of a FIFO found at the name: a FIFO, a
/// device, a directory or a socket is refused, so that no reader stalls or
/// reads for ever. Returns 0 and the descriptor (blocking) in *fd, or the
/// system's error number (EINVAL for something other than a regular file)
/// and -1 in *fd.
int os_open_regular_file(std::string const& path, int* fd);
/// Writes all size bytes at the descriptor's position (the end, for one from
/// os_open_private_file_append), retrying interrupted and short writes; false
/// when the file took fewer. A pipe or socket whose reader has gone fails the
/// write with errno EPIPE and raises no SIGPIPE.
bool os_write_file(int fd, void const* data, std::size_t size);
/// Writes all size bytes at offset, retrying interrupted and short writes.
/// False when the file took fewer; *written says how many it took.
bool os_write_file_at(int fd, void const* data, std::size_t size, std::uint64_t offset, std::size_t* written);
/// Cuts or extends the file to size bytes; false on failure.
bool os_truncate_file(int fd, std::uint64_t size);
/// Closes a descriptor from os_open_private_file or os_open_regular_file; -1
/// is ignored.
void os_close_file(int fd);

#endif
