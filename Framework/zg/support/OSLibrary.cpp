/*
 * Loads shared libraries, looks up their symbols and finds the directories of modules. A load
 * first translates the file name, then tries full paths built from the directory lookups, and last
 * leaves the search to the loader. The loader keeps one pending error text per thread, so each
 * failed attempt must have its text fetched before the next loader call replaces it.
 */
#include "Framework/zg/support/OSLibrary.h"

#include "Framework/zg/support/OSProcess.h"

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <ostream>
#include <unistd.h>
#include <vector>

namespace {

// dlerror() text of the last failed call, or the text of errno when the loader
// kept none.
std::string takeLoaderError()
{
    // dlerror clears the text it returns: a second call without a new failure gets null and falls
    // back to the errno text.
    char const* text = dlerror();
    return text ? std::string(text) : os_last_error_text();
}

os_library_t tryLoad(std::string const& path, std::string* error)
{
    // RTLD_NOW makes an unresolved function fail the load here instead of at its first call.
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so this load does not expose
    // them to os_get_proc_address_in_process.
    os_library_t library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Without an error string the text stays pending in the loader, where os_library_error_text
    // can still fetch it.
    if (library == nullptr && error)
        *error = takeLoaderError();
    return library;
}

std::string joinPath(std::string const& directory, std::string const& name)
{
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

}  // namespace

std::string os_library_file_name(std::string const& name)
{
    static char const kSuffix[] = ".dll";
    std::size_t const slash = name.rfind('/');
    std::size_t const base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t const length = name.size() - base;
    // A base name of four characters or fewer has no stem before the suffix, so a plain ".dll" is
    // returned unchanged.
    if (length <= 4)
        return name;
    std::size_t const dot = name.size() - 4;
    for (int index = 0; index < 4; ++index) {
        // Only ASCII capitals are folded, whatever the locale, so "X.DLL" matches too.
        char c = name[dot + index];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kSuffix[index])
            return name;
    }
    // For "libs/X.dll", base is 5 and length 5, which gives "libs/" + "lib" + "X" + ".so".
    return name.substr(0, base) + "lib" + name.substr(base, length - 4) + ".so";
}

os_library_t os_load_library(void const* moduleAddress, std::string const& name, std::ostream& diagnostics,
                             bool skipModuleFolder)
{
    std::string const file = os_library_file_name(name);
    std::string moduleError;
    std::string executableError;
    std::string directory;

    if (!skipModuleFolder && moduleAddress != nullptr && os_get_module_dir(moduleAddress, &directory) == 0) {
        if (os_library_t library = tryLoad(joinPath(directory, file), &moduleError))
            return library;
    }
    if (os_get_executable_dir(&directory) == 0) {
        if (os_library_t library = tryLoad(joinPath(directory, file), &executableError))
            return library;
    } else {
        executableError = os_last_error_text();
    }
    // With an empty name the last attempt is skipped, and the third diagnostic line repeats the
    // executable folder's error.
    std::string lastError = executableError;
    if (!file.empty()) {
        // A name without a slash goes through the loader's search path; one with a slash is opened
        // as a path.
        if (os_library_t library = tryLoad(file, &lastError))
            return library;
    }
    diagnostics << moduleError << '\n' << executableError << '\n' << lastError << '\n';
    return nullptr;
}

os_library_t os_load_library_by_name(std::string const& name)
{
    if (name.empty())
        return nullptr;
    return tryLoad(os_library_file_name(name), nullptr);
}

bool os_free_library(os_library_t library)
{
    return library != nullptr && dlclose(library) == 0;
}

void* os_get_proc_address(os_library_t library, char const* symbol)
{
    // This early return records no loader error, so a text fetched afterwards does not describe
    // it.
    if (library == nullptr || symbol == nullptr)
        return nullptr;
    return dlsym(library, symbol);
}

std::string os_library_error_text()
{
    return takeLoaderError();
}

void* os_get_proc_address_in_process(char const* symbol)
{
    if (symbol == nullptr)
        return nullptr;
    return dlsym(RTLD_DEFAULT, symbol);
}

int os_get_module_file_name(os_library_t library, std::string* name)
{
    if (library != nullptr) {
        link_map* map = nullptr;
        if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
            return EINVAL;
        if (map->l_name != nullptr && map->l_name[0] != '\0') {
            *name = map->l_name;
            return 0;
        }
        // The main program's entry has no name of its own.
    }
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t const length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold a truncated path. A 256-byte path fills the first buffer and is read again with
        // 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            name->assign(buffer.data(), static_cast<std::size_t>(length));
            return 0;
        }
        // Ends the growth once the buffer has passed 1 MiB.
        if (buffer.size() > (1U << 20))
            return ENOMEM;
        buffer.resize(buffer.size() + 256);
    }
}

std::string os_split_directory(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int os_get_executable_dir(std::string* directory)
{
    std::string path;
    int const status = os_get_module_file_name(nullptr, &path);
    // On failure *directory keeps its old value, so callers must check the status before using it.
    if (status != 0)
        return status;
    *directory = os_split_directory(path);
    return 0;
}

int os_get_module_dir(void const* address, std::string* directory)
{
    if (address == nullptr)
        return EINVAL;
    Dl_info info;
    // dladdr reports failure only by returning 0 and sets no errno, hence the fixed code.
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return ENOENT;
    std::string path = info.dli_fname;
    // The executable's own entry may carry no path; ask the kernel for it.
    if (path.find('/') == std::string::npos)
        return os_get_executable_dir(directory);
    *directory = os_split_directory(path);
    return 0;
}
