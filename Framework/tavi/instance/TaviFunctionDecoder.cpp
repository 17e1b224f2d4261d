#include "Framework/tavi/instance/TaviFunctionDecoder.h"

#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviJsonTextParser.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviMessageRouting.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviFunctionInfo.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceCoreKeys.h"
#include "Framework/tavi/instance/TaviPeerCallBound.h"
#include "Framework/zg/support/ThreadKept.h"

#include <vector>

namespace tavi {
namespace q0lyn {

namespace {

constexpr char const kCheckArgumentsVariable[] = "TAVI_CHECK_UNSUPPORTED_ARGUMENTS";

/// First word of a request or notification: the top 7 bits of 0xE0 and 0xE1.
bool isRequestWord(uint64_t word)
{
    return (word >> 57) == (u64json::kRequest >> 57);
}

/// The function info as an object view; TaviInternalError when it is no container.
TaviU64JsonReader functionInfoReader(TaviValue const& info)
{
    const TaviValue::Type type = info.getType();
    if (type != TaviValue::Array && type != TaviValue::Object && type != TaviValue::Message)
        throw TaviInternalError(msg::kFunctionInfoNotContainer);
    uint64_t const* words = nullptr;
    size_t count = 0;
    info.getU64JsonDataForObjectOrArray(words, count);
    return TaviU64JsonReader(words, count);
}

/// Copies of proxied requests, one per nesting level of the calling thread:
/// a proxied call may come back into a proxy while its own copy is still
/// being read by its target.
struct ProxyScratch
{
    std::vector<std::unique_ptr<TaviU64JsonWriter>> writers;
    size_t depth = 0;
};

ProxyScratch& proxyScratch()
{
    return zg::threadKept<ProxyScratch>();
}

}  // namespace

TaviFunctionDecoder::FunctionMapEntry::~FunctionMapEntry() = default;

TaviFunctionDecoder::TaviFunctionDecoder(TaviLogger* logger, TaviInstance* instance)
    : logger_(logger), checkUnsupportedArguments_(getEnvU64(kCheckArgumentsVariable, 0) != 0), instance_(instance)
{
    registerFunction("instance_checkFunctionSupport", this, &TaviFunctionDecoder::handleCheckFunctionSupport,
                     msg::kInfoCheckFunctionSupport, msg::kTypeTextDecoder);
    registerFunction("instance_getFunctionInfo", this, &TaviFunctionDecoder::handleGetFunctionInfo,
                     msg::kInfoGetFunctionInfo, msg::kTypeTextDecoder);
    // Asks the proxy's target for the function's information.
    registerFunction("instance_registerProxyFunction", this, &TaviFunctionDecoder::handleRegisterProxyFunction,
                     msg::kInfoRegisterProxyFunction, msg::kTypeTextDecoder, Waits::MayWait);
    registerFunction("instance_unregisterProxyFunction", this, &TaviFunctionDecoder::handleUnregisterProxyFunction,
                     msg::kInfoUnregisterProxyFunction, msg::kTypeTextDecoder);
}

TaviFunctionDecoder::~TaviFunctionDecoder() = default;

void TaviFunctionDecoder::addFunction(std::string const& name, std::unique_ptr<FunctionMapEntry> entry,
                                      char const* functionInfo, char const* typeText, uint64_t const* proxyTarget)
{
    if (isRegistered(name))
        throw TaviInternalError(msg::kRegisterFunctionPrefix + name + msg::kRegisterFunctionAlready);
    TaviU64JsonWriter words;
    try {
        jsonTextToU64Json(functionInfo, words);
    } catch (TaviErrorException const& e) {
        TaviLogger(typeText).logError(msg::kFunctionInfoParseError, name.c_str(), e.what());
    }
    // What the text gave up to a parse error is kept when it is a whole value.
    TaviU64JsonReader reader(words.data(), words.size());
    reader.readValue(entry->functionInfo);
    std::unique_lock<zg::OrderedSharedMutex> lock(tableMutex_);
    // Another thread may have added the name while the text was read.
    if (!functions_.emplace(name, std::move(entry)).second)
        throw TaviInternalError(msg::kRegisterFunctionPrefix + name + msg::kRegisterFunctionAlready);
    if (proxyTarget != nullptr)
        proxies_[name] = *proxyTarget;
}

TaviFunctionDecoder::Waits TaviFunctionDecoder::judge(uint64_t const* message) const
{
    if (!isRequestWord(message[0]))
        return Waits::Never;
    try {
        TaviU64JsonReader reader(message, static_cast<size_t>(getU64JsonValueSize(message[0])));
        TaviU64JsonRequestView request = reader.readRequest();
        std::shared_ptr<FunctionMapEntry> entry;
        {
            std::shared_lock<zg::OrderedSharedMutex> lock(tableMutex_);
            if (proxies_.find(request.method) != proxies_.end())
                return Waits::MayWait;
            auto const it = functions_.find(request.method);
            if (it == functions_.end())
                return Waits::Never;
            entry = it->second;
        }
        // The judgement may look at the handler's own tables, under their
        // locks: not under this leaf.
        return entry->waitsFor(request);
    } catch (TaviErrorException const&) {
        return Waits::MayWait;
    }
}

bool TaviFunctionDecoder::neverWaits(uint64_t const* message) const
{
    return judge(message) != Waits::MayWait;
}

bool TaviFunctionDecoder::endsTheRun(uint64_t const* message) const
{
    return judge(message) == Waits::EndsTheRun;
}

void TaviFunctionDecoder::unregisterFunction(std::string const& name)
{
    std::shared_ptr<FunctionMapEntry> removed;
    std::unique_lock<zg::OrderedSharedMutex> lock(tableMutex_);
    auto it = functions_.find(name);
    if (it != functions_.end()) {
        // Deleted after the lock is released, when no handler runs it.
        removed = std::move(it->second);
        functions_.erase(it);
    }
}

void TaviFunctionDecoder::unregisterFunctionsOf(void const* object)
{
    std::vector<std::shared_ptr<FunctionMapEntry>> removed;
    std::unique_lock<zg::OrderedSharedMutex> lock(tableMutex_);
    for (auto it = functions_.begin(); it != functions_.end();) {
        if (object != nullptr && it->second->handlerObject() == object) {
            removed.push_back(std::move(it->second));
            it = functions_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TaviFunctionDecoder::isRegistered(std::string_view name) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(tableMutex_);
    return functions_.find(name) != functions_.end();
}

bool TaviFunctionDecoder::getFunctionInfo(std::string_view name, TaviValue& info) const
{
    std::shared_ptr<FunctionMapEntry> const entry = findEntry(name);
    if (entry == nullptr)
        return false;
    info = entry->functionInfo;
    return true;
}

std::shared_ptr<TaviFunctionDecoder::FunctionMapEntry> TaviFunctionDecoder::findEntry(std::string_view name) const
{
    std::shared_lock<zg::OrderedSharedMutex> lock(tableMutex_);
    auto it = functions_.find(name);
    return it == functions_.end() ? nullptr : it->second;
}

void TaviFunctionDecoder::taviHandleMessage(uint64_t const* message)
{
    try {
        if (isRequestWord(message[0])) {
            // Never throws; may destroy this decoder's instance, so nothing
            // of this object is touched once it returns.
            taviHandleRequest(message);
            return;
        }
        if (responseSink_ == nullptr)
            throw TaviInternalError(msg::kNoResponseHandler);
        responseSink_->taviHandleMessage(message);
    } catch (std::exception const& e) {
        logger_->logError(msg::kDroppedMessage, e.what());
    }
}

void TaviFunctionDecoder::taviHandleRequest(uint64_t const* message)
{
    const size_t size = static_cast<size_t>(message[0] & u64json::kLow48);
    int32_t code = 0;
    std::string text;
    std::string what;
    try {
        TaviIncomingRequest request(message, size);
        dispatch(request);
        return;
    } catch (TaviErrorException const& e) {
        // Only the request's construction throws: dispatch catches everything.
        code = e.getErrorCode();
        text = e.getMessage();
        what = e.what();
    }
    answerUnreadableRequest(message, size, code, text, what);
}

void TaviFunctionDecoder::answerUnreadableRequest(uint64_t const* message, size_t size, int32_t code,
                                                  std::string const& text, std::string const& what)
{
    // A request that expects a response and whose id and caller can be read
    // is answered, so that its caller does not wait for ever.
    if (u64json::topByte(message[0]) == 0xE0 && size >= 3 && sendSink_ != nullptr) {
        try {
            TaviU64JsonWriter response;
            TaviU64JsonScope scope = response.beginResponse(message[1] >> 32);
            response[1] = message[1];
            response[3] = static_cast<uint64_t>(static_cast<int64_t>(code));
            response.setSize(4);
            response.writeString(text);
            scope.finishResponse();
            sendSink_->taviHandleMessage(response.data());
            return;
        } catch (std::exception const& e) {
            logger_->logError(msg::kDroppedMessage, e.what());
            return;
        }
    }
    std::string call;
    appendU64JsonWordsAsJsonText(3, message, size, call);
    logger_->logError(msg::kCaughtInHandleRequest, what.c_str(), call.c_str());
}

void TaviFunctionDecoder::dispatch(TaviIncomingRequest& request)
{
    int32_t code = 0;
    std::string message;
    std::string data;
    std::string what;
    try {
        // Held while the handler runs: the table may drop the entry meanwhile.
        std::shared_ptr<FunctionMapEntry> const entry = findEntry(request.getMethodName());
        if (entry == nullptr) {
            throw TaviErrorExceptionString(E_function_not_supported_by_instance,
                                           msg::kFunctionNotSupportedPrefix + std::string(request.getMethodName()) +
                                               msg::kFunctionNotSupportedInstId +
                                               std::to_string(static_cast<int64_t>(request.getDestInstId())),
                                           std::string());
        }
        if (checkUnsupportedArguments_)
            checkArguments(*entry, request);
        // The handler answers the request itself. It may destroy the instance
        // that owns this decoder: nothing of this object is touched afterwards.
        entry->call(request);
        return;
    } catch (TaviErrorException const& e) {
        code = e.getErrorCode();
        message = e.getMessage();
        data = e.getData();
        what = e.what();
    } catch (std::exception const& e) {
        code = E_internal_error;
        message = msg::kHandlerFailedPrefix + std::string(e.what());
        what = message;
    }
    if (request.isNotification() || sendSink_ == nullptr) {
        logCaught(what.c_str(), request);
        return;
    }
    try {
        request.setErrorResponse(code, message, data);
        sendSink_->taviHandleMessage(request.getResponse().data());
    } catch (std::exception const& e) {
        logger_->logError(msg::kDroppedMessage, e.what());
    }
}

void TaviFunctionDecoder::logCaught(char const* what, TaviIncomingRequest& request)
{
    std::string call;
    appendU64JsonWordsAsJsonText(3, request.getMessage(), request.getMessageSize(), call);
    logger_->logError(msg::kCaughtInHandleRequest, what, call.c_str());
}

void TaviFunctionDecoder::sendResponse(TaviIncomingRequest& request)
{
    if (request.isNotification() || sendSink_ == nullptr)
        return;
    if (request.isResponseOpen())
        request.finishResponse();
    if (request.getResponse().empty())
        return;
    sendSink_->taviHandleMessage(request.getResponse().data());
}

void TaviFunctionDecoder::checkArguments(FunctionMapEntry const& entry, TaviIncomingRequest& request)
{
    TaviU64JsonReader infoReader = functionInfoReader(entry.functionInfo);
    TaviU64JsonObjectReader info = infoReader.readObject();
    TaviU64JsonObjectReader args;
    if (info.findMember(corekey::kArgs))
        args = info.reader().readObject();
    TaviU64JsonObjectReader& params = request.getParams();
    params.rewind();
    TaviU64JsonReader& reader = params.reader();
    std::string_view name;
    while (reader.cur() < params.objectEnd()) {
        reader.readStringView(name, true);
        reader.skipValue();
        if (name == "instId")
            continue;
        if (!args.isValid() || !args.findMemberByName(std::string(name))) {
            TaviErrorUnknownMember e{std::string(name)};
            e.setErrorCode(E_unsupported_argument_name);
            e.setMessage(msg::kUnsupportedArgument);
            params.rewind();
            throw e;
        }
    }
    params.rewind();
}

void TaviFunctionDecoder::handleCheckFunctionSupport(TaviIncomingRequest& request)
{
    bool supported = true;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(tableMutex_);
        TaviU64JsonArrayReader functions = request.getArgArray(corekey::kFunctions);
        TaviU64JsonReader& reader = functions.reader();
        std::string name;
        std::vector<std::string> wanted;
        while (supported && functions.hasNext()) {
            TaviU64JsonObjectReader element = reader.readObject();
            element.readString(corekey::kName, name);
            auto it = functions_.find(name);
            if (it == functions_.end()) {
                supported = false;
                break;
            }
            if (!element.findMember(corekey::kArgs))
                continue;
            element.reader().readStringArray(wanted);
            TaviU64JsonReader infoReader = functionInfoReader(it->second->functionInfo);
            TaviU64JsonObjectReader info = infoReader.readObject();
            if (!info.findMember(corekey::kArgs))
                throw TaviErrorUnknownMember(corekey::kArgs);
            TaviU64JsonObjectReader args = info.reader().readObject();
            for (std::string const& arg : wanted) {
                if (!args.findMemberByName(arg)) {
                    supported = false;
                    break;
                }
            }
        }
    }
    request.beginResult().writeBool(supported);
    sendResponse(request);
}

void TaviFunctionDecoder::handleGetFunctionInfo(TaviIncomingRequest& request)
{
    const std::string prefix = request.getArgStringOrDefault(corekey::kPrefix, std::string());
    TaviU64JsonWriter& writer = request.beginResult();
    TaviU64JsonScope object = writer.beginObject();
    std::shared_lock<zg::OrderedSharedMutex> lock(tableMutex_);
    for (auto it = functions_.lower_bound(prefix); it != functions_.end() && startsWith(it->first, prefix); ++it) {
        // Function names are often longer than a key holds.
        writer.writeString(it->first);
        object.incrementCount();
        writer.writeValue(it->second->functionInfo);
    }
    object.endObject();
    lock.unlock();
    sendResponse(request);
}

void TaviFunctionDecoder::handleRegisterProxyFunction(TaviIncomingRequest& request)
{
    const std::string name = request.getArgString(corekey::kName);
    uint64_t target = request.getCallerInstId();
    request.tryGetArgU64(corekey::kTargetInstId, target);
    if (isRegistered(name)) {
        request.setErrorResponse(E_function_already_registered, msg::kProxyAlreadyRegistered, std::string());
        sendResponse(request);
        return;
    }
    TaviFunctionInfoMap infos;
    TaviErrorCode code;
    {
        // The target, by default the caller, describes the function: a peer
        // that reads nothing until this answer never does.
        TaviPeerCallBound bound(*instance_, target);
        code = instance_->taviCallNoThrow.instance_getFunctionInfo(target, infos, name);
    }
    if (code != E_ok) {
        request.setErrorResponse(code, msg::kProxyFunctionInfoFailed, std::string());
        sendResponse(request);
        return;
    }
    auto found = infos.find(name);
    if (found == infos.end()) {
        request.setErrorResponse(E_unknown_function_name, msg::kProxyUnknownPrefix + name + msg::kProxyUnknownSuffix,
                                 std::string());
        sendResponse(request);
        return;
    }
    TaviU64JsonWriter words;
    writeFunctionInfo(words, found->second);
    std::string text;
    appendU64JsonWordsAsJsonText(0, words.data(), words.size(), text);
    addFunction(name,
                std::make_unique<FunctionMapEntryFunctionoid<TaviFunctionDecoder>>(
                    this, &TaviFunctionDecoder::callProxiedFunction),
                text.c_str(), msg::kTypeTextDecoder, &target);
    request.setVoidResponse();
    sendResponse(request);
}

void TaviFunctionDecoder::handleUnregisterProxyFunction(TaviIncomingRequest& request)
{
    const std::string name = request.getArgString(corekey::kName);
    std::shared_ptr<FunctionMapEntry> removed;
    {
        std::unique_lock<zg::OrderedSharedMutex> lock(tableMutex_);
        auto it = proxies_.find(name);
        if (it != proxies_.end()) {
            proxies_.erase(it);
            auto entry = functions_.find(name);
            if (entry != functions_.end()) {
                removed = std::move(entry->second);
                functions_.erase(entry);
            }
        }
    }
    if (removed == nullptr)
        request.setErrorResponse(E_unknown_function_name, msg::kNotAProxyFunction, std::string());
    else
        request.setVoidResponse();
    sendResponse(request);
}

void TaviFunctionDecoder::callProxiedFunction(TaviIncomingRequest& request)
{
    uint64_t target;
    {
        std::shared_lock<zg::OrderedSharedMutex> lock(tableMutex_);
        auto it = proxies_.find(request.getMethodName());
        if (it == proxies_.end())
            throw TaviInternalError(msg::kProxyUnregistered);
        target = it->second;
    }
    if (sendSink_ == nullptr)
        throw TaviErrorException(E_not_connected);
    ProxyScratch& scratch = proxyScratch();
    if (scratch.depth == scratch.writers.size())
        scratch.writers.push_back(std::make_unique<TaviU64JsonWriter>());
    TaviU64JsonWriter& copy = *scratch.writers[scratch.depth];
    struct Level
    {
        size_t& depth;
        explicit Level(size_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(scratch.depth);
    copyRequestForProxy(copy, request.getMessage(), request.getMessageSize(), target);
    sendSink_->taviHandleMessage(copy.data());
}

}  // namespace q0lyn
}  // namespace tavi
