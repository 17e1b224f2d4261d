#ifndef FRAMEWORK_ZG_SUPPORT_OSPROCESS_H
#define FRAMEWORK_ZG_SUPPORT_OSPROCESS_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// Virtual memory, process, user and time queries, system error texts and the
// fatal stop. Every function may be called from any thread.

/// Memory protection: 1 read-only, 2 read-write, 3 execute, 4 execute and read,
/// 5 execute, read and write; any other value gives no access.
enum os_protection_t : int
{
    os_prot_read = 1,
    os_prot_read_write = 2,
    os_prot_execute = 3,
    os_prot_execute_read = 4,
    os_prot_execute_read_write = 5,
};

/// The size of a memory page in bytes.
std::size_t os_page_size();
/// Reserves and commits size bytes, zero-filled and page-aligned; null on failure.
void* os_virtual_alloc(std::size_t size, int protection);
/// Changes the protection of pages inside one os_virtual_alloc block.
bool os_virtual_protect(void* address, std::size_t size, int protection);
/// Releases a whole block given by the address os_virtual_alloc returned.
bool os_virtual_free(void* address);
/// Copies size bytes from address into out when that memory is mapped and
/// readable, without faulting when it is not; false then, and out may hold
/// part of the bytes. For addresses of unknown origin (an address inherited
/// through the environment from an earlier program image of this process).
bool os_copy_if_readable(void const* address, std::size_t size, void* out);

/// Processor time of the process, in microseconds.
struct os_process_times_t
{
    std::uint64_t user;
    std::uint64_t kernel;
};

std::uint64_t os_get_process_id();
int os_getpid();
/// When the process started, in 100-nanosecond units since the system booted:
/// field 22 of /proc/<pid>/stat (clock ticks since boot, taken by the kernel
/// from its boot-time clock when the process was made) times 10^7 over
/// sysconf(_SC_CLK_TCK), so its resolution is one clock tick. Steps of the wall
/// clock do not move it, so every caller in one process gets the same value.
/// Two processes that had the same id have different start times; the value
/// means nothing across machines or reboots.
std::uint64_t os_get_process_start_time();
/// 0 or the system error code.
int os_get_process_times(os_process_times_t* times);
/// Current UTC time in microseconds since 1601-01-01; always 0.
int os_get_system_time_us(std::uint64_t* microseconds);
/// UTC breakdown of a C time; true on success.
bool os_gmtime(std::int64_t time, std::tm* result);
/// Peak resident set of the process in bytes; 0 when unknown.
std::uint64_t os_get_peak_memory_usage();
/// Login name of the effective user; stops the process when it cannot be found.
std::string os_get_user_name();
/// The name of this host; false, with an empty name, when it cannot be read.
bool os_get_host_name(std::string* name);
/// False when no such process exists or it has ended (also when it is a zombie
/// waiting to be reaped).
bool os_process_is_alive(std::uint64_t processId);

/// Reads a process's stat line as the kernel writes it: the state letter (field
/// 3) and the start time in clock ticks since boot (field 22). The command name
/// in field 2 is chosen by the process and may hold spaces and parentheses.
/// False when the line has too few fields.
bool os_parse_process_stat(std::string const& line, std::uint64_t* startTicks, char* state);

/// The system's message for an error code, or "Failed to translate error".
std::string os_error_text(int code);
/// os_error_text of the calling thread's last error (errno).
std::string os_last_error_text();
/// Has handler(status, argument) run at the process's exit, on the thread that
/// calls exit and with the status it gives. Exit handlers and the destructors
/// of static objects run in the reverse of the order in which they were
/// registered: this one after those registered later (a function-local static
/// made from now on) and before those registered earlier. The module holding
/// the handler stays loaded from here to the process end, so that the handler
/// never outlives its code. False when it could not be registered. Any thread.
bool os_add_exit_handler(void (*handler)(int status, void* argument), void* argument);

/// Writes "FATAL ERROR: call to <name>() failed", with the calling thread's
/// last error when withSystemError is set, to standard error and ends the
/// process with exit status 1.
[[noreturn]] void os_fatal_call_failed(char const* name, bool withSystemError);

#endif
