/*
 * Loads a plug-in library, finds its entry point and hands it a table of C functions that lead
 * back into the global instance. The TaviPlugin passes itself as the table's context, from which
 * each C function recovers the plug-in and its instance. Null arguments are refused with error
 * codes up front, and exceptions from the calls become codes as well. The library is opened before
 * the lookup and held by the TaviPlugin for its lifetime.
 */
#include "Framework/tavi/server/TaviPlugin.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviCFunctions.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "Framework/zg/support/OSLibrary.h"

namespace tavi {
namespace q0lyn {

namespace {

// The C functions handed to plug-ins. Their context is the TaviPlugin that
// loaded the caller; no exception leaves them.

template <class Body>
int guarded(Body const& body)
{
    try {
        return body();
    } catch (TaviErrorException const& e) {
        // Typed errors keep their own code; the handler below turns everything else, such as a
        // failed allocation, into E_internal_error.
        return e.getErrorCode();
    } catch (...) {
        return E_internal_error;
    }
}

int cRegisterChannel(void* context, TaviCChannelInfo const* info, uint64_t* channelId)
{
    if (info == nullptr || info->handleMessage == nullptr || channelId == nullptr)
        return E_unsupported_argument_value;
    if (context == nullptr)
        return E_invalid_context;
    return guarded([&] {
        TaviPlugin& plugin = *static_cast<TaviPlugin*>(context);
        *channelId = plugin.getGlobalInstance()->registerCChannel(info->handleMessage, info->context, plugin.getPath());
        return static_cast<int>(E_ok);
    });
}

int cUnregisterChannel(void* context, uint64_t channelId)
{
    if (context == nullptr)
        return E_invalid_context;
    return guarded([&] {
        static_cast<TaviPlugin*>(context)->getGlobalInstance()->unregisterChannel(channelId);
        return static_cast<int>(E_ok);
    });
}

int cHandleMessage(void* context, uint64_t const* message)
{
    if (context == nullptr)
        return E_invalid_context;
    // The first word is read only after the null test; its top nibble must be 0xE for the message
    // to be passed on.
    if (message == nullptr || u64json::topNibble(message[0]) != 0xE)
        return E_malformatted_request;
    return guarded([&] {
        static_cast<TaviPlugin*>(context)->getGlobalInstance()->taviHandleMessage(message);
        return static_cast<int>(E_ok);
    });
}

int cProcessAsyncMessages(void* context, uint64_t waitForMessage)
{
    if (context == nullptr)
        return E_invalid_context;
    return guarded([&] {
        // Only the low byte counts as the flag: 0x01 waits, 0x100 does not.
        return static_cast<TaviPlugin*>(context)->getGlobalInstance()->processAsyncMessages((waitForMessage & 0xFF) !=
                                                                                            0);
    });
}

}  // namespace

TaviSharedLibrary::TaviSharedLibrary(std::string const& path) : handle_(os_load_library_by_name(path))
{
    // The destructor does not run after a throwing constructor, and without a handle there is
    // nothing to release.
    if (handle_ == nullptr)
        throw TaviErrorExceptionString(E_error_loading_dso, msg::kFailedToOpenDso + path + msg::kQuote, std::string());
}

TaviSharedLibrary::~TaviSharedLibrary()
{
    if (handle_ != nullptr)
        os_free_library(handle_);
}

void* TaviSharedLibrary::getSymbol(char const* name)
{
    if (handle_ == nullptr)
        return nullptr;
    void* address = os_get_proc_address(handle_, name);
    if (address != nullptr)
        return address;
    const std::string text = os_library_error_text();
    if (text.empty())
        return nullptr;
    throw TaviInternalError(msg::kFailedToFindSymbol + std::string(name) + msg::kQuote + ": " + text);
}

TaviPlugin::TaviPlugin(TaviGlobalInstance* globalInstance, std::string const& path)
    : path_(path), library_(std::make_unique<TaviSharedLibrary>(path)), globalInstance_(globalInstance)
{
    // If this lookup or the test below throws, library_ is already built and releases the library
    // during unwinding.
    auto entry = reinterpret_cast<TaviInitPluginFunction>(library_->getSymbol(msg::kPluginEntryPoint));
    if (entry == nullptr)
        throw TaviErrorExceptionString(E_invalid_plugin, msg::kInvalidPluginEntry, std::string());
    TaviCFunctions functions{};
    functions.reserved = 0;
    // The plug-in may call back from inside its entry point, so path_ and globalInstance_ have to
    // be set by now; the initializer list has done that.
    functions.context = this;
    functions.registerChannel = &cRegisterChannel;
    functions.unregisterChannel = &cUnregisterChannel;
    functions.handleMessage = &cHandleMessage;
    functions.processAsyncMessages = &cProcessAsyncMessages;
    // The table is a local: a plug-in that needs the functions after this call has to copy the
    // entries, not the pointer.
    entry(&functions);
}

TaviPlugin::~TaviPlugin() = default;

}  // namespace q0lyn
}  // namespace tavi
