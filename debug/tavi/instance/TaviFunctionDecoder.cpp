/*
 * Keeps the registered functions in a map from name to entry; registration, lookup and removal all
 * go through that map, and each entry carries the function's description.
 */
#include "debug/tavi/instance/TaviFunctionDecoder.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/instance/Messages.h"

namespace tavi {
namespace q0lyn {

TaviFunctionDecoder::FunctionMapEntry::~FunctionMapEntry() = default;

TaviFunctionDecoder::TaviFunctionDecoder(TaviLogger* logger, TaviInstance* instance)
    : logger_(logger), checkUnsupportedArguments_(false), instance_(instance)
{
}

TaviFunctionDecoder::~TaviFunctionDecoder() = default;

void TaviFunctionDecoder::addFunction(std::string const& name, std::unique_ptr<FunctionMapEntry> entry, char const*,
                                      char const*)
{
    // emplace leaves an existing entry alone: a second registration under the same name is dropped
    // and the first stays in force.
    functions_.emplace(name, std::move(entry));
}

void TaviFunctionDecoder::unregisterFunction(std::string const& name)
{
    // Erasing an unknown name does nothing.
    functions_.erase(name);
}

bool TaviFunctionDecoder::isRegistered(std::string_view name) const
{
    return functions_.find(name) != functions_.end();
}

TaviValue const* TaviFunctionDecoder::getFunctionInfo(std::string_view name) const
{
    auto it = functions_.find(name);
    // The pointer leads into the entry, so it is valid only until that function is unregistered;
    // null means the name is unknown.
    return it == functions_.end() ? nullptr : &it->second->functionInfo;
}

void TaviFunctionDecoder::taviHandleMessage(uint64_t const*) {}
void TaviFunctionDecoder::taviHandleRequest(uint64_t const*) {}
void TaviFunctionDecoder::sendResponse(TaviIncomingRequest&) {}
void TaviFunctionDecoder::callProxiedFunction(TaviIncomingRequest&)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}

}  // namespace q0lyn
}  // namespace tavi
