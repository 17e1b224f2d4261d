/*
 * Ties together the parts of one instance: function decoder, pending requests, call stubs, logger
 * and connection. Responses are handed to the decoder, event callbacks are kept by name, and the
 * run state is read under its own mutex.
 */
#include "debug/tavi/instance/TaviInstance.h"

#include "debug/tavi/TaviErrorException.h"
#include "debug/tavi/instance/Messages.h"
#include "debug/tavi/instance/TaviInstanceAddOns.h"

namespace tavi {
namespace q0lyn {

// The decoder, the request set and the stubs merely store the addresses passed here, so it does
// not matter whether logger_ is already constructed. taviCall starts out on the throwing stub.
TaviInstance::TaviInstance(TaviConnectionInterface* connection, std::string const& name, unsigned)
    : functionDecoder(&logger_, this), pendingRequests_(&logger_), taviCallThrow(*this, true),
      taviCallNoThrow(*this, false), taviCall(&taviCallThrow), logger_(name)
{
    setConnectionInterface(connection);
}

TaviInstance::~TaviInstance() = default;

void TaviInstance::setConnectionInterface(TaviConnectionInterface* connection)
{
    connection_ = connection;
    // Updated together with connection_, so a null connection also clears the sink.
    globalSink_ = connection ? connection->getTaviInterface() : nullptr;
}

TaviErrorCode TaviInstance::registerInstance(std::string const&, unsigned)
{
    return E_not_implemented;
}

TaviInstanceAddOns* TaviInstance::getAddOns()
{
    // Created on first use; the instance keeps ownership and later calls return the same object.
    if (!addOns_)
        addOns_ = std::make_unique<TaviInstanceAddOns>(this);
    return addOns_.get();
}

void TaviInstance::publishCppInterfacePointer(std::string const&, void const*, std::type_info const&, size_t,
                                              std::string const&)
{
}

bool TaviInstance::sendRequest(TaviOutgoingRequest&, bool)
{
    throw TaviInternalError(msg::kNotImplementedYet);
}

void TaviInstance::sendResponse(TaviIncomingRequest& request)
{
    functionDecoder.sendResponse(request);
}

void TaviInstance::registerEventCallback(TaviEventCallbackDelegate const& delegate, std::string const& name,
                                         std::string const&, char const*)
{
    // A later registration under the same name replaces the delegate, unlike
    // TaviFunctionDecoder::addFunction, which keeps the first.
    eventCallbacks_[name] = delegate;
}

void TaviInstance::registerEventCallback(std::string const& name, std::string const& description,
                                         TaviEventCallbackDelegate const& delegate, char const* typeText)
{
    registerEventCallback(delegate, name, description, typeText);
}

void TaviInstance::dispatchEventCallback(TaviIncomingRequest&) {}

void TaviInstance::addInstanceRegistryChangedCallback(TaviEventCallback callback)
{
    registryChangedCallbacks_.push_back(std::move(callback));
}

void TaviInstance::enableShutdownLeaveEvent() {}

void TaviInstance::getRunState(bool& running, bool& hasRun, bool& hasStopped)
{
    // One lock covers all three copies, so the flags belong to the same moment.
    std::lock_guard<std::mutex> lock(runStateMutex_);
    running = running_;
    hasRun = hasRun_;
    hasStopped = hasStopped_;
}

}  // namespace q0lyn
}  // namespace tavi
