#ifndef FRAMEWORK_ZG_SUPPORT_OSNAMEDOBJECTS_H
#define FRAMEWORK_ZG_SUPPORT_OSNAMEDOBJECTS_H

#include <cstddef>
#include <string>

// Named objects shared by the processes of one user. Their system names end with
// the user's login name, so every user has objects of their own; they are made
// readable and writable for their owner only, and an object of that name that
// belongs to another user is refused (the process stops with a message).
// Failures of the system calls stop the process (os_fatal_call_failed).

typedef struct os_named_mutex_object* os_named_mutex_t;

/// A shared-memory object: its descriptor plus one, so that 0 means none.
typedef unsigned long long os_section_t;

/// Creates or opens the mutex named name + login name + "_lk" and waits for it
/// without limit. When a process died while holding it, the lock is still
/// granted and os_named_mutex_owner_died tells the new owner to repair what the
/// mutex guards.
os_named_mutex_t os_named_mutex_lock(std::string const& name);
/// True when the previous owner ended while it held the mutex.
bool os_named_mutex_owner_died(os_named_mutex_t mutex);
/// Releases the mutex and closes the handle.
void os_named_mutex_unlock(os_named_mutex_t mutex);

/// Opens the shared memory named name + login name, creating it zero-filled when
/// it does not exist, and maps size bytes rounded up to whole pages.
void* os_shared_memory_open(std::string const& name, std::size_t size, os_section_t* section);
/// Unmaps the view and closes the section.
void os_shared_memory_close(std::string const& name, void* address, std::size_t size, os_section_t section);

/// The system name of a per-user object: "/" + name + login name + suffix.
std::string os_user_object_name(std::string const& name, char const* suffix);

#endif
