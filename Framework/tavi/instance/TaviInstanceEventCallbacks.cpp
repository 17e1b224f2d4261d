// The event callback functions of TaviInstance and the three global events
// that every instance follows.
#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviEventSourceInfo.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceCoreKeys.h"

#include <cstdio>

namespace tavi {
namespace q0lyn {

namespace {

constexpr char const kShutdownLeaveSource[] = "TAVI_SHUTDOWN_LEAVE";
constexpr char const kShutdownLeaveFunction[] = "ec_TaviInstance_TAVI_SHUTDOWN_LEAVE";
constexpr char const kRegistryChangedSource[] = "TAVI_INSTANCE_REGISTRY_CHANGED";
constexpr char const kRegistryChangedFunction[] = "ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED";
constexpr char const kRunningField[] = "RUNNING";

}  // namespace

void TaviInstance::registerEventCallback(TaviEventCallbackDelegate const& delegate, std::string const& name,
                                         std::string const& description, char const* typeText)
{
    eventCallbacks_[name] = delegate;
    const std::string info = msg::kEventCallbackInfoHead + description + msg::kEventCallbackInfoTail;
    functionDecoder.registerFunction(name, this, &TaviInstance::dispatchEventCallback, info.c_str(), typeText);
}

void TaviInstance::registerEventCallback(std::string const& name, std::string const& description,
                                         TaviEventCallbackDelegate const& delegate, char const* typeText)
{
    registerEventCallback(delegate, name, description, typeText);
}

void TaviInstance::dispatchEventCallback(TaviIncomingRequest& request)
{
    TaviEventCallbackDelegate delegate;
    auto it = eventCallbacks_.find(request.getMethodName());
    if (it != eventCallbacks_.end())
        delegate = it->second;
    const uint64_t esId = request.getArgU64(corekey::kEsId);
    TaviValueMap fields;
    request.getArgValueMap(corekey::kFields, fields);
    const uint64_t time = request.getArgU64(corekey::kTime);
    const uint64_t sInstId = request.getArgU64(corekey::kSInstId);
    bool syncEc = false;
    request.tryGetArgBool(corekey::kSyncEc, syncEc);

    // The delegate may destroy this instance; the destructor then answers the
    // request and clears `attached`, and nothing of `this` is touched again.
    HandledRequest handled{&request, handledRequests_, true};
    handledRequests_ = &handled;
    std::string errorText;
    TaviErrorCode code = E_ok;
    try {
        code = delegate(esId, fields, time, sInstId, syncEc, errorText);
    } catch (std::exception const& e) {
        std::string text = msg::kEventCallbackException + std::string(request.getMethodName()) + ": " + e.what() +
                           "\n" + msg::kEventCallbackCallWas;
        appendU64JsonWordsAsJsonText(3, request.getMessage(), request.getMessageSize(), text);
        text += "\n";
        {
            std::unique_lock<std::mutex> lock = TaviLogger::lockConsole();
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        }
        if (!handled.attached)
            return;
        handledRequests_ = handled.next;
        throw;
    }
    if (!handled.attached)
        return;
    handledRequests_ = handled.next;
    if (!request.isNotification()) {
        if (code != E_ok)
            request.setErrorResponse(code, errorText, std::string());
        else
            request.setVoidResponse();
        sendResponse(request);
    } else if (code != E_ok) {
        const std::string name(request.getMethodName());
        logger_.logError(msg::kEventCallbackFailed, name.c_str(), getErrorCodeName(code), errorText.c_str());
    }
}

void TaviInstance::answerHandledRequests()
{
    for (HandledRequest* handled = handledRequests_; handled != nullptr; handled = handled->next) {
        TaviIncomingRequest& request = *handled->request;
        if (registered_ && !request.isNotification() && globalSink_ != nullptr) {
            if (request.isResponseOpen())
                request.finishResponse();
            if (request.getResponse().empty())
                request.setVoidResponse();
            try {
                globalSink_->taviHandleMessage(request.getResponse().data());
            } catch (std::exception const&) {
            }
        }
        handled->attached = false;
    }
    handledRequests_ = nullptr;
}

uint64_t TaviInstance::createGlobalEventStream(char const* sourceName, char const* ecFunc)
{
    TaviEventSourceInfo source;
    taviCallThrow.event_getEventSource(0, sourceName, source);
    uint64_t esId = ~0ull;
    taviCallThrow.eventStream_create(0, source.evSrcId, instanceInfo.instId, nullptr, ecFunc, false, 0, nullptr, false,
                                     false, nullptr, 0, false, esId);
    return esId;
}

void TaviInstance::enableShutdownLeaveEvent()
{
    if (shutdownLeaveEsId_ == ~0ull)
        shutdownLeaveEsId_ = createGlobalEventStream(kShutdownLeaveSource, kShutdownLeaveFunction);
}

void TaviInstance::addInstanceRegistryChangedCallback(TaviEventCallback callback)
{
    registryChangedCallbacks_.push_back(std::move(callback));
    if (registryChangedEsId_ == ~0ull)
        registryChangedEsId_ = createGlobalEventStream(kRegistryChangedSource, kRegistryChangedFunction);
}

void TaviInstance::getRunState(bool& running, bool& hasRun, bool& hasStopped)
{
    std::lock_guard<std::mutex> lock(runStateMutex_);
    running = running_;
    hasRun = hasRun_;
    hasStopped = hasStopped_;
}

TaviErrorCode TaviInstance::onShutdownLeave(uint64_t, TaviValueMap const&, uint64_t, uint64_t, bool, std::string&)
{
    registered_ = false;
    return E_ok;
}

TaviErrorCode TaviInstance::onSimulationTime(uint64_t, TaviValueMap const& fields, uint64_t, uint64_t, bool,
                                             std::string&)
{
    {
        std::lock_guard<std::mutex> lock(runStateMutex_);
        auto it = fields.find(kRunningField);
        running_ = it != fields.end() && it->second.getAsBool(false);
        if (running_)
            hasRun_ = true;
        else
            hasStopped_ = true;
    }
    runStateChanged_.notify_all();
    return E_ok;
}

TaviErrorCode TaviInstance::onRegistryChanged(uint64_t esId, TaviValueMap const& fields, uint64_t time,
                                              uint64_t sInstId, bool syncEc, std::string& errorText)
{
    TaviErrorCode result = E_ok;
    // By index: a callback may add another.
    for (size_t i = 0; i < registryChangedCallbacks_.size(); ++i) {
        try {
            const TaviErrorCode code = registryChangedCallbacks_[i](esId, fields, time, sInstId, syncEc, errorText);
            if (result == E_ok)
                result = code;
        } catch (TaviErrorException const& e) {
            result = static_cast<TaviErrorCode>(e.getErrorCode());
        }
    }
    if (result != E_ok)
        logger_.logWarning(msg::kRegistryChangedBadStatus);
    return result;
}

}  // namespace q0lyn
}  // namespace tavi
