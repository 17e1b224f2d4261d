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
#include <mutex>
#include <vector>

namespace tavi {
namespace q0lyn {

namespace {

/// An event call whose delegate runs on this thread; linked through the
/// dispatching frames of every instance, innermost first.
struct HandledRequest
{
    TaviInstance* instance;
    TaviIncomingRequest* request;
    HandledRequest* next;
    /// Cleared when the instance's unregistration answered the call and
    /// took the frame out of the list.
    bool attached;
};
thread_local HandledRequest* handledOnThisThread = nullptr;

constexpr char const kShutdownLeaveSource[] = "TAVI_SHUTDOWN_LEAVE";
constexpr char const kShutdownLeaveFunction[] = "ec_TaviInstance_TAVI_SHUTDOWN_LEAVE";
constexpr char const kRegistryChangedSource[] = "TAVI_INSTANCE_REGISTRY_CHANGED";
constexpr char const kRegistryChangedFunction[] = "ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED";
constexpr char const kRunningField[] = "RUNNING";

}  // namespace

void TaviInstance::registerEventCallback(TaviEventCallbackDelegate const& delegate, std::string const& name,
                                         std::string const& description, char const* typeText,
                                         TaviFunctionDecoder::Waits waits)
{
    eventCallbacks_[name] = delegate;
    const std::string info = msg::kEventCallbackInfoHead + description + msg::kEventCallbackInfoTail;
    functionDecoder.registerFunction(name, this, &TaviInstance::dispatchEventCallback, info.c_str(), typeText, waits);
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
    HandledRequest handled{this, &request, handledOnThisThread, true};
    handledOnThisThread = &handled;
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
            std::unique_lock<zg::OrderedMutex> lock = TaviLogger::lockConsole();
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        }
        if (!handled.attached)
            return;
        handledOnThisThread = handled.next;
        throw;
    }
    if (!handled.attached)
        return;
    handledOnThisThread = handled.next;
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
    for (HandledRequest** link = &handledOnThisThread; *link != nullptr;) {
        HandledRequest& handled = **link;
        if (handled.instance != this) {
            link = &handled.next;
            continue;
        }
        TaviIncomingRequest& request = *handled.request;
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
        handled.attached = false;
        *link = handled.next;
    }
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
    {
        std::lock_guard<zg::OrderedMutex> lock(registryChangedMutex_);
        registryChangedCallbacks_.push_back(std::move(callback));
        if (registryChangedEsId_ != ~0ull || registryStreamPending_)
            return;
        registryStreamPending_ = true;
    }
    // No lock while the stream is created: the call waits for instance 0,
    // and meanwhile other threads add callbacks and deliver events.
    uint64_t esId = ~0ull;
    try {
        esId = createGlobalEventStream(kRegistryChangedSource, kRegistryChangedFunction);
    } catch (...) {
        std::lock_guard<zg::OrderedMutex> lock(registryChangedMutex_);
        registryStreamPending_ = false;
        throw;
    }
    std::lock_guard<zg::OrderedMutex> lock(registryChangedMutex_);
    registryChangedEsId_ = esId;
    registryStreamPending_ = false;
}

uint64_t TaviInstance::getRegistryChangedStreamId() const
{
    std::lock_guard<zg::OrderedMutex> lock(registryChangedMutex_);
    return registryChangedEsId_;
}

void TaviInstance::getRunState(bool& running, bool& hasRun, bool& hasStopped)
{
    std::lock_guard<zg::OrderedMutex> lock(runStateMutex_);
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
        std::lock_guard<zg::OrderedMutex> lock(runStateMutex_);
        auto it = fields.find(kRunningField);
        running_ = it != fields.end() && it->second.getAsBool(false);
        if (running_)
            hasRun_ = true;
        else
            hasStopped_ = true;
    }
    return E_ok;
}

TaviErrorCode TaviInstance::onRegistryChanged(uint64_t esId, TaviValueMap const& fields, uint64_t time,
                                              uint64_t sInstId, bool syncEc, std::string& errorText)
{
    // A copy, called with no lock held: a callback may add another, or run
    // long and make calls while other threads add theirs.
    std::vector<TaviEventCallback> callbacks;
    {
        std::lock_guard<zg::OrderedMutex> lock(registryChangedMutex_);
        callbacks = registryChangedCallbacks_;
    }
    TaviErrorCode result = E_ok;
    for (TaviEventCallback const& callback : callbacks) {
        try {
            const TaviErrorCode code = callback(esId, fields, time, sInstId, syncEc, errorText);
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
