#ifndef FRAMEWORK_TAVI_SERVER_TAVIPLUGIN_H
#define FRAMEWORK_TAVI_SERVER_TAVIPLUGIN_H

#include <memory>
#include <string>

namespace tavi {
namespace q0lyn {

class TaviGlobalInstance;

/// A shared library loaded through the OS layer ("X.dll" is looked for as
/// "libX.so"); released when the object goes.
class TaviSharedLibrary
{
public:
    /// TaviErrorExceptionString E_error_loading_dso "Failed to open DSO
    /// "<path>"" when the library cannot be loaded.
    explicit TaviSharedLibrary(std::string const& path);
    ~TaviSharedLibrary();
    TaviSharedLibrary(TaviSharedLibrary const&) = delete;
    TaviSharedLibrary& operator=(TaviSharedLibrary const&) = delete;

    /// The address of `name`; null without a library. A failed lookup
    /// raises TaviInternalError "Failed to find symbol "<name>": <system
    /// text>", or gives null when the system has no text for it.
    void* getSymbol(char const* name);

private:
    void* handle_ = nullptr;
};

/// One loaded debug-protocol plug-in: its library, whose entry point
/// "taviInitPlugin" received the C function table on loading. The record is
/// the context of the C functions and lives until the global instance that
/// loaded it is destroyed.
class TaviPlugin
{
public:
    /// Loads the library and calls its entry point on this thread.
    /// E_invalid_plugin "Invalid plugin entry point" without an entry point;
    /// the library's errors as TaviSharedLibrary raises them.
    TaviPlugin(TaviGlobalInstance* globalInstance, std::string const& path);
    ~TaviPlugin();
    TaviPlugin(TaviPlugin const&) = delete;
    TaviPlugin& operator=(TaviPlugin const&) = delete;

    std::string const& getPath() const { return path_; }
    TaviGlobalInstance* getGlobalInstance() const { return globalInstance_; }

private:
    std::string path_;
    std::unique_ptr<TaviSharedLibrary> library_;
    TaviGlobalInstance* globalInstance_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
