#include "Framework/zg/support/OSProcess.h"

#include "Framework/zg/support/Messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11644473600ULL;

int toProt(int protection)
{
    switch (protection) {
    case os_prot_read:
        return PROT_READ;
    case os_prot_read_write:
        return PROT_READ | PROT_WRITE;
    case os_prot_execute:
        return PROT_EXEC;
    case os_prot_execute_read:
        return PROT_EXEC | PROT_READ;
    case os_prot_execute_read_write:
        return PROT_EXEC | PROT_READ | PROT_WRITE;
    default:
        return PROT_NONE;
    }
}

}  // namespace

// Every block starts one page early: the hidden first page records the length of
// the whole mapping, so that os_virtual_free needs only the address.
void* os_virtual_alloc(std::size_t size, int protection)
{
    std::size_t const page = os_page_size();
    if (size == 0 || size > SIZE_MAX - 2 * page)
        return nullptr;
    std::size_t const body = (size + page - 1) / page * page;
    std::size_t const length = body + page;
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    *static_cast<std::size_t*>(mapping) = length;
    char* address = static_cast<char*>(mapping) + page;
    if (mprotect(address, body, toProt(protection)) != 0) {
        munmap(mapping, length);
        return nullptr;
    }
    return address;
}

bool os_virtual_protect(void* address, std::size_t size, int protection)
{
    return mprotect(address, size, toProt(protection)) == 0;
}

std::size_t os_page_size()
{
    static std::size_t const size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

bool os_virtual_free(void* address)
{
    if (address == nullptr)
        return false;
    char* mapping = static_cast<char*>(address) - os_page_size();
    return munmap(mapping, *reinterpret_cast<std::size_t*>(mapping)) == 0;
}

bool os_copy_if_readable(void const* address, std::size_t size, void* out)
{
    // The kernel checks the source of a write to a pipe and fails with EFAULT
    // instead of raising a signal, so a pipe probes memory safely.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    ssize_t const expected = static_cast<ssize_t>(size);
    bool const readable = write(fds[1], address, size) == expected && read(fds[0], out, size) == expected;
    close(fds[0]);
    close(fds[1]);
    return readable;
}

bool os_parse_process_stat(std::string const& line, std::uint64_t* startTicks, char* state)
{
    // The command name ends at the last ')'; whatever precedes it is the name's.
    std::size_t const close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    if (!(fields >> field))
        return false;
    char const letter = field[0];
    for (int index = 4; index <= 22; ++index) {
        if (!(fields >> field))
            return false;
    }
    if (field.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (state)
        *state = letter;
    if (startTicks)
        *startTicks = std::strtoull(field.c_str(), nullptr, 10);
    return true;
}

std::uint64_t os_get_process_id()
{
    return static_cast<std::uint64_t>(getpid());
}

int os_getpid()
{
    return static_cast<int>(getpid());
}

namespace {

// Start of a process and its state ('Z': a zombie), or false when the process
// does not exist.
bool readProcessStat(std::uint64_t processId, std::uint64_t* startTicks, char* state)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%llu/stat", static_cast<unsigned long long>(processId));
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return false;
    return os_parse_process_stat(line, startTicks, state);
}

}  // namespace

std::uint64_t os_get_process_start_time()
{
    // The kernel's record of the start, in clock ticks since boot, converted to
    // 100-ns units. Nothing of the wall clock enters it: the boot time that
    // /proc/stat reports is the wall clock minus the time since boot, so it
    // moves with every step of the wall clock.
    // The value of one process never changes; a forked child asks again.
    static std::mutex lock;
    static std::uint64_t startTime = 0;
    static pid_t startPid = 0;
    std::lock_guard<std::mutex> guard(lock);
    if (startPid != getpid()) {
        std::uint64_t ticks = 0;
        errno = 0;
        if (!readProcessStat(os_get_process_id(), &ticks, nullptr)) {
            if (errno == 0)
                errno = ENOENT;
            os_fatal_call_failed("open", true);
        }
        long const reported = sysconf(_SC_CLK_TCK);
        std::uint64_t const hertz = reported > 0 ? static_cast<std::uint64_t>(reported) : 100U;
        startTime = ticks / hertz * 10000000ULL + ticks % hertz * 10000000ULL / hertz;
        startPid = getpid();
    }
    return startTime;
}

int os_get_process_times(os_process_times_t* times)
{
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return errno;
    times->user = static_cast<std::uint64_t>(usage.ru_utime.tv_sec) * 1000000ULL +
                  static_cast<std::uint64_t>(usage.ru_utime.tv_usec);
    times->kernel = static_cast<std::uint64_t>(usage.ru_stime.tv_sec) * 1000000ULL +
                    static_cast<std::uint64_t>(usage.ru_stime.tv_usec);
    return 0;
}

int os_get_system_time_us(std::uint64_t* microseconds)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *microseconds = (static_cast<std::uint64_t>(now.tv_sec) + kEpochDifference) * 1000000ULL +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000U;
    return 0;
}

bool os_gmtime(std::int64_t time, std::tm* result)
{
    time_t const value = static_cast<time_t>(time);
    return gmtime_r(&value, result) != nullptr;
}

std::uint64_t os_get_peak_memory_usage()
{
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024U;  // kilobytes on Linux
}

std::string os_get_user_name()
{
    long const suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024U);
    passwd entry;
    passwd* found = nullptr;
    int status;
    while ((status = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (status != 0 || found == nullptr) {
        errno = status != 0 ? status : ENOENT;
        os_fatal_call_failed("getpwuid_r", true);
    }
    return found->pw_name;
}

bool os_get_host_name(std::string* name)
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        name->clear();
        return false;
    }
    *name = buffer;
    return true;
}

bool os_process_is_alive(std::uint64_t processId)
{
    if (processId == 0 || processId > static_cast<std::uint64_t>(INT32_MAX))
        return false;
    char state = '?';
    if (!readProcessStat(processId, nullptr, &state))
        return false;
    return state != 'Z' && state != 'X';
}

std::string os_error_text(int code)
{
    // A code without a symbolic name has no message of its own either.
    if (code == 0 || strerrorname_np(code) == nullptr)
        return zg::msg::kFailedToTranslateError;
    return strerrordesc_np(code);
}

std::string os_last_error_text()
{
    return os_error_text(errno);
}

bool os_add_exit_handler(void (*handler)(int status, void* argument), void* argument)
{
    // A library unloaded before the exit would leave its handler pointing at
    // nothing: the reference taken here is never given back. The executable
    // itself is not found under its file name, and needs none.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(handler), &info) != 0 && info.dli_fname != nullptr)
        static_cast<void>(dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE));
    return on_exit(handler, argument) == 0;
}

void os_fatal_call_failed(char const* name, bool withSystemError)
{
    int const code = errno;
    std::fprintf(stderr, zg::msg::kFatalCallFailed, name);
    if (withSystemError) {
        if (code != 0 && strerrorname_np(code) != nullptr)
            std::fprintf(stderr, zg::msg::kFatalCallFailedCode, static_cast<unsigned>(code), strerrordesc_np(code));
        else
            std::fprintf(stderr, zg::msg::kFatalCallFailedCodeOnly, static_cast<unsigned>(code));
    } else {
        std::fputc('\n', stderr);
    }
    // No exit handlers: the caller may hold registry locks that they would take.
    std::fflush(nullptr);
    _exit(1);
}
