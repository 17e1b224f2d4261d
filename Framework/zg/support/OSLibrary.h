#ifndef FRAMEWORK_ZG_SUPPORT_OSLIBRARY_H
#define FRAMEWORK_ZG_SUPPORT_OSLIBRARY_H

#include <iosfwd>
#include <string>

// Dynamic libraries and module file names. A library named the Windows way,
// "X.dll", is looked for as "libX.so"; every other name is used as given.
// Directories returned here end with "/".

typedef void* os_library_t;

/// The file name under which this platform keeps a library: "Brisel.dll" becomes
/// "libBrisel.so" (a directory part is kept).
std::string os_library_file_name(std::string const& name);

/// Loads a library by the system's search order for this framework: first the
/// folder of the module that contains moduleAddress (unless skipModuleFolder or
/// no address is given), then the executable's folder, then the name as given
/// (the system search; an empty name is not tried). When all fail, writes three
/// lines to diagnostics (the errors of the first two attempts, empty when not
/// tried, and the last error) and returns null.
os_library_t os_load_library(void const* moduleAddress, std::string const& name, std::ostream& diagnostics,
                             bool skipModuleFolder);
/// Loads by the system search only; null for an empty name or a failure.
os_library_t os_load_library_by_name(std::string const& name);
/// False for a null handle or a failure.
bool os_free_library(os_library_t library);
void* os_get_proc_address(os_library_t library, char const* symbol);
/// The loader's text for the last failed load or lookup of the calling thread,
/// else os_last_error_text().
std::string os_library_error_text();
/// Looks the symbol up in the process's global scope.
void* os_get_proc_address_in_process(char const* symbol);

/// Full file name of a library loaded through os_load_library, or of the
/// executable when library is null. 0 or the system error code.
int os_get_module_file_name(os_library_t library, std::string* name);
/// The directory part of a path, with its trailing "/"; empty without one.
std::string os_split_directory(std::string const& path);
/// 0 or the system error code.
int os_get_executable_dir(std::string* directory);
/// Directory of the module that contains the address. EINVAL without an
/// address, else 0 or the system error code.
int os_get_module_dir(void const* address, std::string* directory);

#endif
