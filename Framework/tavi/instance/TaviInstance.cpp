/*
 * Connects one instance to the others: registers it under its name, sends its requests, waits for
 * their answers and handles its built-in functions. sendRequest numbers a request, enters it in
 * the pending set and hands it to the send sink; the answer comes back through the function
 * decoder, which forwards it to that set. A waiting thread delivers its own message queue if it
 * has one and otherwise sleeps on the set. A call given up at a thread's deadline, in the teardown
 * or at the run's end gets an E_timeout response, which is parsed like one that was received. The
 * connection must be set before registration; unregister goes the other way, from the event
 * streams to the registry entry, the channel and the connection.
 */
#include "Framework/tavi/instance/TaviInstance.h"

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviCallDeadline.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceCoreKeys.h"
#include "Framework/tavi/instance/TaviPeerCallBound.h"
#include "Framework/tavi/instance/TaviRegistration.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/zg/support/DebuggerWait.h"
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/ThreadKept.h"
#include "Framework/zg/support/TypeName.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tavi {
namespace q0lyn {

namespace {

// A thread that owns a message queue receives a response only by
// delivering its queue, and the queue offers no timed wait: such a thread
// sleeps on the pending requests' condition at most this long between
// deliveries (a response stored by another thread still wakes it at once).
constexpr std::chrono::microseconds kQueueDeliveryInterval{1000};

// Joined with an interface's name it gives the function that publishes it; handleGetCppInterface
// cuts it off again to find the interface.
constexpr char const kCppInterfaceFunctionPrefix[] = "instance_getCppInterface";
// sizeof counts the terminating zero, which is taken off: 25 - 1 = 24 characters.
constexpr size_t kCppInterfaceFunctionPrefixLength = sizeof kCppInterfaceFunctionPrefix - 1;

/// One call of an instance waiting for its answer, as the code its thread
/// runs meanwhile sees it (zg::DebuggerWait): the method, the destination,
/// whether the answer has come. A wait for an instance of another process
/// (a debugger) is given up at the run's end; so is any wait of a thread
/// that serves the debug queue meanwhile (servesQueue), which the end must
/// not wait for.
class AnswerWait
{
public:
    AnswerWait(TaviPendingRequestSet& set, TaviOutgoingRequest const& request, bool inProcess)
        : awaited_{&set, &request}, method_(request),
          wait_(method_.text, TaviPendingRequestSet::destinationOf(&request), &answerHasCome, &awaited_, !inProcess,
                request.getSentStamp())
    {
    }
    bool givenUp() const { return wait_.givenUp(); }
    void servesQueue() { wait_.allowGiveUp(); }

private:
    // What answerHasCome needs, handed through the wait as one untyped pointer.
    struct Awaited
    {
        TaviPendingRequestSet* set;
        TaviOutgoingRequest const* request;
    };
    static bool answerHasCome(void const* context)
    {
        auto const* awaited = static_cast<Awaited const*>(context);
        return awaited->set->hasResponse(*awaited->request);
    }
    /// The request's method, cut to fit.
    struct MethodName
    {
        explicit MethodName(TaviOutgoingRequest const& request)
        {
            try {
                TaviU64JsonWriter const& words = request.getRequestWords();
                TaviIncomingRequest const view(words.data(), words.size());
                std::string_view const method = view.getMethodName();
                // At most 63 characters are kept, so that the terminating zero still fits into the
                // 64.
                std::size_t const kept = std::min(method.size(), sizeof text - 1);
                std::memcpy(text, method.data(), kept);
                text[kept] = '\0';
            } catch (TaviErrorException const&) {
                // A request its sender could not write has no name to report.
            }
        }
        char text[64] = {};
    };

    // The order of these members matters: wait_ is built from the addresses of awaited_ and of
    // method_'s text, so both must be constructed before it and destroyed after it.
    Awaited awaited_;
    MethodName method_;
    zg::DebuggerWait wait_;
};

/// Serials of the instances, never given twice in a process.
std::atomic<uint64_t> nextInstanceSerial{1};

/// The calling thread's last failure through each of the instances it
/// failed through most recently, the newest last.
struct ThreadLastErrors
{
    // Pairs of an instance's serial and its error text. The serial is the key rather than the
    // address, so that an instance built where an earlier one stood does not find the other's
    // errors.
    std::vector<std::pair<uint64_t, std::string>> entries;
};
ThreadLastErrors& threadLastErrors()
{
    return zg::threadKept<ThreadLastErrors>();
}

/// instance_ping2's comparison of a returned payload with the one sent.
bool samePayload(TaviValue const& a, TaviValue const& b)
{
    // The types must agree before the contents count: an unsigned 5 and a signed 5 differ, though
    // their number words are equal.
    if (a.getType() != b.getType())
        return false;
    switch (a.getType()) {
    case TaviValue::Null:
        return true;
    case TaviValue::Boolean:
    case TaviValue::NumberU64:
    case TaviValue::NumberS64:
        return a.getNumberWord() == b.getNumberWord();
    case TaviValue::NumberDouble:
        return a.getAsDouble() == b.getAsDouble();
    case TaviValue::String:
    case TaviValue::ByteArray:
        return a.getBytes() == b.getBytes();
    default:
        return a.getWords() == b.getWords();
    }
}

}  // namespace

// Wires the decoder to the pending requests and the connection first, then adds the built-in
// functions, and only then registers, so that the functions can be found as soon as others can
// reach the instance. Without a connection or with an empty name the instance stays unregistered
// until registerInstance is called. With THROW_ON_ERROR in the flags, a failed registration leaves
// the constructor as an exception.
TaviInstance::TaviInstance(TaviConnectionInterface* connection, std::string const& name, unsigned flags)
    : functionDecoder(&logger_, this), pendingRequests_(&logger_), taviCallThrow(*this, true),
      taviCallNoThrow(*this, false), taviCall(&taviCallThrow), logger_(name),
      serial_(nextInstanceSerial.fetch_add(1, std::memory_order_relaxed))
{
    // Requests and responses arrive through the same channel, whose sink is the decoder; this is
    // how the responses reach the threads that wait for them.
    functionDecoder.forwardResponsesTo(&pendingRequests_);
    setConnectionInterface(connection);
    registerFunction("instance_getProperties", this, &TaviInstance::handleGetProperties, msg::kInfoGetProperties,
                     msg::kTypeTextInstance);
    registerFunction("instance_ping", this, &TaviInstance::handlePing, msg::kInfoPing, msg::kTypeTextInstance);
    registerFunction("instance_ping2", this, &TaviInstance::handlePing2, msg::kInfoPing2, msg::kTypeTextInstance,
                     &TaviInstance::waitsOfPing2);
    publishCppInterface(msg::kCppInterfaceTaviInstance, this, msg::kCppInterfaceTaviInstanceDescription);
    properties["pid"] = TaviValue::makeU64(os_get_process_id());
    properties["taviU64JsonVersion"] = TaviValue::makeS64(1);
    if (globalSink_ != nullptr && !name.empty())
        registerInstance(name, flags);
    registerEventCallback(TaviEventCallbackDelegate::bind<TaviInstance, &TaviInstance::onShutdownLeave>(this),
                          "ec_TaviInstance_TAVI_SHUTDOWN_LEAVE", msg::kShutdownLeaveDescription,
                          msg::kTypeTextInstance);
    registerEventCallback(TaviEventCallbackDelegate::bind<TaviInstance, &TaviInstance::onSimulationTime>(this),
                          "ec_TaviInstance_TAVI_SIMULATION_TIME_EVENT", msg::kSimulationTimeDescription,
                          msg::kTypeTextInstance);
    // Its callbacks clean up after an instance that left (the event add-on
    // destroys the streams and buffers it was called by), asking others.
    registerEventCallback(TaviEventCallbackDelegate::bind<TaviInstance, &TaviInstance::onRegistryChanged>(this),
                          "ec_TaviInstance_TAVI_INSTANCE_REGISTRY_CHANGED", msg::kRegistryChangedDescription,
                          msg::kTypeTextInstance, TaviFunctionDecoder::Waits::MayWait);
}

TaviInstance::~TaviInstance()
{
    // Done in the destructor's body, while all members still exist: the calls need the connection
    // and the pending requests, and add-ons that are destroyed may still remove their functions
    // from the decoder.
    unregister();
    addOns_.reset();
}

void TaviInstance::unregister()
{
    if (registered_) {
        // Errors are of no use any more: the instance goes either way. An
        // instance unregistered by someone else gets no answers any more;
        // the calls wait a bounded time.
        struct Stream
        {
            uint64_t instId;
            uint64_t esId;
        } const streams[] = {{1, simulationTimeEsId_}, {0, shutdownLeaveEsId_}, {0, getRegistryChangedStreamId()}};
        // teardownCall asks no target again that has timed out once. These three calls and the
        // unregistration below therefore wait out at most two time-outs, one for instance 1 and
        // one for instance 0.
        for (Stream const& stream : streams) {
            // All ones marks a stream that does not exist, so there is nothing to destroy.
            if (stream.esId != corekey::kAllOnes)
                teardownCall("eventStream_destroy", stream.instId, corekey::kEsId, stream.esId);
        }
    }
    // A TAVI_SHUTDOWN_LEAVE during the calls above leaves the instance
    // unregistered: then it answers and unregisters nothing.
    answerHandledRequests();
    if (registered_) {
        // Cleared before the call, whose wait may deliver queued messages: an unregister reached
        // from one of them finds the work taken.
        registered_ = false;
        teardownCall("instanceRegistry_unregisterInstance", 0, corekey::kAInstId, instanceInfo.instId);
        if (connection_ != nullptr) {
            // A standard exception from the connection is dropped, so that the pointers to it are
            // cleared below all the same.
            try {
                connection_->unregisterChannel(channelId_);
            } catch (std::exception const&) {
            }
            setConnectionInterface(nullptr);
        }
    }
}

void TaviInstance::setConnectionInterface(TaviConnectionInterface* connection)
{
    // A null connection disconnects the instance: both sinks become null and the id part is reset,
    // after which sendRequest answers requests itself with E_not_connected and drops
    // notifications.
    connection_ = connection;
    // Null for a connection that offers no registrations (and for a null one);
    // getCallbackRegistration and isInProcess have an answer for that case.
    registrationSource_ = dynamic_cast<TaviRegistrationSource*>(connection);
    senderConnection_ = connection;
    globalSink_ = connection != nullptr ? connection->getTaviInterface() : nullptr;
    sendSink_ = globalSink_;
    if (globalSink_ == nullptr)
        setInstIdPart(kNoInstIdPart);
    functionDecoder.setSendSink(globalSink_);
}

void TaviInstance::replaceLoggerName(std::string const& name)
{
    // The decoder and the pending requests keep pointers to the logger: it
    // is rebuilt in place under its new name.
    const uint32_t flags = logger_.getFlags();
    logger_.~TaviLogger();
    new (&logger_) TaviLogger(name);
    // The new logger starts with the flags its constructor gives it, so the earlier ones are put
    // back.
    logger_.setFlags(flags);
}

TaviErrorCode TaviInstance::registerInstance(std::string const& name, unsigned flags)
{
    // The flag decides two things: how a failure of this registration is reported, and whether
    // later calls made through taviCall throw.
    bool const throwOnError = (flags & THROW_ON_ERROR) != 0;
    taviCall = throwOnError ? &taviCallThrow : &taviCallNoThrow;
    if (logger_.getName() != name)
        replaceLoggerName(name);
    if (connection_ == nullptr) {
        if (throwOnError) {
            throw TaviErrorExceptionString(
                E_not_connected, msg::kRegisterFailedPrefix + name + msg::kRegisterFailedNoConnection, std::string());
        }
        return E_not_connected;
    }
    // The channel comes first because its id is part of the registration request, and because the
    // answer to that request already arrives through it.
    channelId_ = connection_->registerChannel(&functionDecoder);
    TaviInstanceInfo info;
    TaviErrorCode code = E_ok;
    try {
        TaviOutgoingRequest request;
        // Called without throwing whatever the flags say: the channel has to be given back below
        // before an error may leave this method.
        code =
            taviCallNoThrow.instanceRegistry_registerInstance(request, name, channelId_, (flags & UNIQUIFY) != 0, info);
    } catch (TaviErrorException const& e) {
        code = static_cast<TaviErrorCode>(e.getErrorCode());
    }
    // Undoes the channel, so that a failed attempt leaves the instance unregistered and
    // registerInstance can be called again.
    if (code != E_ok) {
        registered_ = false;
        connection_->unregisterChannel(channelId_);
        channelId_ = corekey::kAllOnes;
        if (throwOnError)
            throw TaviErrorExceptionString(code, msg::kRegisterFailedPrefix + name + msg::kRegisterFailed,
                                           std::string());
        return code;
    }
    instanceInfo = std::move(info);
    registered_ = true;
    properties["instName"] = TaviValue::makeString(instanceInfo.instName);
    properties["instId"] = TaviValue::makeU64(instanceInfo.instId);
    // The instance is registered by now; without this stream it still works, so a failure is only
    // logged and E_ok is returned.
    try {
        enableShutdownLeaveEvent();
    } catch (TaviErrorException const&) {
        logger_.logWarning(msg::kShutdownLeaveStreamFailed);
    }
    return E_ok;
}

bool TaviInstance::getCallbackRegistration(uint64_t instId, std::shared_ptr<TaviRegistration const>& registration)
{
    // False only when the connection has registrations but none for `instId`. A connection without
    // them gives true with a null registration, so the caller must be ready for null even on
    // success.
    registration = registrationSource_ != nullptr ? registrationSource_->getRegistration(instId) : nullptr;
    return registration != nullptr || registrationSource_ == nullptr;
}

bool TaviInstance::isInProcess(uint64_t instId) const
{
    // Without a source of registrations there is nothing to tell processes apart by, and the
    // target counts as one of this process.
    return registrationSource_ == nullptr || registrationSource_->isInProcess(instId);
}

TaviInstanceAddOns* TaviInstance::getAddOns()
{
    // Built on first use, so an instance whose add-ons are never asked for carries none.
    if (!addOns_)
        addOns_ = std::make_unique<TaviInstanceAddOns>(this);
    return addOns_.get();
}

void TaviInstance::publishCppInterfacePointer(std::string const& interfaceName, void const* object,
                                              std::type_info const& type, size_t sizeOf, std::string const& description)
{
    // A null object publishes nothing, so its function stays unknown to callers.
    if (object == nullptr)
        return;
    const std::string info = msg::kInfoCppInterfaceHead + description + msg::kInfoCppInterfaceTail;
    // Goes before the table entry: a name published twice raises here, and the pointer published
    // first stays as it was.
    functionDecoder.registerFunction(kCppInterfaceFunctionPrefix + interfaceName, this,
                                     &TaviInstance::handleGetCppInterface, info.c_str(), msg::kTypeTextInstance);
    TaviCppInterfacePointer& pointer = cppInterfaces_[interfaceName];
    pointer.pointer = reinterpret_cast<uintptr_t>(object);
    pointer.typeIdName = zg::undecoratedTypeName(type);
    pointer.typeIdHashCode = type.hash_code();
    pointer.sizeOf = sizeOf;
    pointer.pid = os_get_process_id();
}

TaviFunctionDecoder::Waits TaviInstance::waitsOfPing2(TaviU64JsonRequestView& request) const
{
    // A recursive ping calls its caller back.
    request.params.rewind();
    if (!request.params.findMember(corekey::kRecursive))
        return TaviFunctionDecoder::Waits::Never;
    uint64_t const recursive = request.params.reader().readU64();
    return recursive != 0 && recursive != corekey::kAllOnes ? TaviFunctionDecoder::Waits::MayWait
                                                            : TaviFunctionDecoder::Waits::Never;
}

// ---- Calls ----

bool TaviInstance::sendRequest(TaviOutgoingRequest& request, bool throwOnError)
{
    // Returns true only for an answer without error. False stands for a notification, for a
    // no-wait request just sent and, when `throwOnError` is false, for an error, whose text
    // lastError then gives. Calling it again with a request that holds its response sends nothing
    // and only parses it.
    TaviU64JsonWriter& words = request.getRequestWords();
    TaviU64JsonRequestWriter& writer = request.getRequestWriter();
    if (!request.isResponseExpected()) {
        // A notification has no answer to match, so it gets id 0 and is not entered in the pending
        // set; without a sink it is dropped.
        writer.setNotification(true);
        writer.finish();
        words[0] = (words[0] & ~(uint64_t(0xFF) << 56)) | u64json::kNotification;
        words[1] = 0;
        if (sendSink_ != nullptr)
            sendSink_->taviHandleMessage(words.data());
        return false;
    }
    if (!request.hasResponse()) {
        // Answered at once or not: the caller waits for its answer.
        if (!request.isNoWait())
            zg::ThreadWait::check(msg::kWaitForResponse);
        const uint64_t part = getInstIdPart();
        // The instance's part sets these ids apart from other instances' ids, the counter from
        // each other: a part of 7 << 32 and a count of 5 give 0x0000000700000005. Relaxed order is
        // enough, since only uniqueness matters.
        const uint64_t id = part | requestCounter_.fetch_add(1, std::memory_order_relaxed);
        request.setRequestId(id);
        words[1] = id;
        writer.setNotification(false);
        writer.finish();
        // Replaces the top byte of the first word, which holds the kind of message, and keeps the
        // other 56 bits.
        words[0] = (words[0] & ~(uint64_t(0xFF) << 56)) | u64json::kRequest;
        // Without an id of its own or a sink the request cannot go out. It gets an error response
        // made here, so the code below treats it like any answered call.
        if ((part >> 32) == (kNoInstIdPart >> 32) || sendSink_ == nullptr) {
            TaviIncomingRequest view(words.data(), words.size());
            TaviU64JsonWriter const& response =
                view.setErrorResponse(E_not_connected, msg::kNoInstIdYet, std::string());
            request.setResponse(response.data(), response.size());
        } else if (pendingRequests_.add(&request)) {
            // Before it leaves: what its receiver sends once it has it is read later.
            request.setSentStamp(zg::DebuggerWait::nextStamp());
            try {
                sendSink_->taviHandleMessage(words.data());
            } catch (...) {
                // The exception may destroy the request on its way out, so the set must not keep a
                // pointer to it.
                pendingRequests_.withdraw(&request);
                throw;
            }
            // The request stays in the pending set; its sender has to keep it alive until it is
            // answered or withdrawn.
            if (request.isNoWait())
                return false;
            // A call that gives up at the calling thread's deadline holds its
            // E_timeout answer, which ends the wait below.
            TaviCallDeadlineScope::Clock::time_point deadline;
            // Without a deadline for this thread the wait below has no fixed end. With one, the
            // request holds a response after this block, either the real one or the one from
            // giveUp.
            if (currentCallDeadline(deadline)) {
                auto const sent = std::chrono::steady_clock::now();
                if (!waitForResponseUntil(request, deadline))
                    giveUp(request, GivenUp::AtDeadline, std::chrono::steady_clock::now() - sent);
            }
            if (!pendingRequests_.hasResponse(request)) {
                int const result = waitForever(request);
                if (result != E_ok) {
                    // The caller destroys the request once this throws: a
                    // late response must find it gone from the set.
                    pendingRequests_.withdraw(&request);
                    throw TaviErrorException(result);
                }
            }
        }
    }
    request.parseResponse();
    if (request.getErrorCode() == E_ok)
        return true;
    // Needed only to name the addressed instance in the error; it stays 0 when the words are too
    // short or of another form.
    uint64_t target = 0;
    if (words.size() > 2 && u64json::topNibble(words[0]) == 0xE)
        target = words[2];
    // Built even when nothing is thrown, because its full description becomes the thread's last
    // error.
    TaviErrorExceptionRequest error(request, logger_.getName(), logger_.describeInstance(target));
    if (throwOnError)
        throw error;
    setLastError(error.getFullDescription());
    return false;
}

std::string TaviInstance::lastError() const
{
    // Looks only at the calling thread's failures; the text is empty when this instance has none
    // among those kept.
    for (auto const& entry : threadLastErrors().entries) {
        if (entry.first == serial_)
            return entry.second;
    }
    return std::string();
}

void TaviInstance::setLastError(std::string text)
{
    // Moves the instance to the end: with failures of A, B and C kept, a new one of A leaves B, C,
    // A. Only an instance not yet in a full list pushes out the oldest entry.
    auto& entries = threadLastErrors().entries;
    auto const found =
        std::find_if(entries.begin(), entries.end(), [this](auto const& entry) { return entry.first == serial_; });
    if (found != entries.end())
        entries.erase(found);
    else if (entries.size() >= kLastErrorsPerThread)
        entries.erase(entries.begin());
    entries.emplace_back(serial_, std::move(text));
}

void TaviInstance::sendResponse(TaviIncomingRequest& request)
{
    functionDecoder.sendResponse(request);
}

bool TaviInstance::sendRequestWithin(TaviOutgoingRequest& request, std::chrono::milliseconds timeout)
{
    // sendRequest leaves this check out for a no-wait request, but this method waits for one as
    // well, so it is made here before anything is sent.
    if (request.isResponseExpected())
        zg::ThreadWait::check(msg::kWaitForResponse);
    sendRequest(request, false);
    // Only a request still without an answer needs the bounded wait; a notification and a call
    // answered at once are finished.
    if (!request.isResponseExpected() || request.getErrorCode() != E_no_response_yet)
        return true;
    bool answered;
    try {
        answered = waitForResponse(request, timeout);
    } catch (...) {
        pendingRequests_.withdraw(&request);
        throw;
    }
    // Timed out: the wait has already withdrawn the request, so the caller may destroy it.
    if (!answered)
        return false;
    // The request holds its response now: sendRequest only parses it.
    sendRequest(request, false);
    return true;
}

int TaviInstance::waitForever(TaviOutgoingRequest& request)
{
    // E_ok means that the wait is over, not that the call succeeded: the request then holds an
    // answer or the E_timeout response put in its place. Any other result is an error of the
    // message queue; the request is then still pending, and the caller has to withdraw it.
    AnswerWait answer(pendingRequests_, request, isInProcess(TaviPendingRequestSet::destinationOf(&request)));
    TeardownWatch teardown;
    while (!pendingRequests_.hasResponse(request)) {
        if (answer.givenUp()) {
            giveUpAtEnd(request);
            break;
        }
        // A thread with a queue must deliver it itself, since its answer may be among the
        // messages. Without a connection the thread is treated as one that has no queue.
        int const result = senderConnection_ != nullptr ? senderConnection_->processAsyncMessages(true)
                                                        : E_current_thread_does_not_have_a_message_queue;
        if (result == E_ok) {
            answer.servesQueue();
            if (teardownWaitOver(request, teardown))
                break;
            continue;
        }
        // A real failure of the queue ends the wait; only the lack of a queue leads on to the
        // sleep below.
        if (result != E_current_thread_does_not_have_a_message_queue)
            return result;
        // Any other thread gets the response from whichever thread delivers
        // it: for ever until the teardown begins, then at most its time-out.
        using Clock = std::chrono::steady_clock;
        // Sleeps in slices of kTeardownPollInterval, because neither the run's end nor the
        // teardown is an answer that would wake it.
        while (!pendingRequests_.waitForResponseUntil(request, Clock::now() + kTeardownPollInterval)) {
            if (answer.givenUp()) {
                giveUpAtEnd(request);
                break;
            }
            if (teardownWaitOver(request, teardown))
                break;
        }
        break;
    }
    return E_ok;
}

bool TaviInstance::giveUpAtEnd(TaviOutgoingRequest& request)
{
    // Withdrawing comes first: once the request is out of the set, no other thread can store a
    // response while giveUp writes its own. True from withdraw means that the real answer came in
    // time, and it is kept. Either way the request is answered, hence the constant true.
    if (!pendingRequests_.withdraw(&request))
        giveUp(request, GivenUp::AtTheEnd, std::chrono::steady_clock::duration::zero());
    return true;
}

bool TaviInstance::teardownWaitOver(TaviOutgoingRequest& request, TeardownWatch& watch)
{
    if (connection_ == nullptr || !connection_->isTearingDown())
        return false;
    auto const now = std::chrono::steady_clock::now();
    // The time-out runs from the first look that finds the teardown begun, not from the start of
    // the call. With a time-out of 2 s and a first look at 10 s, the wait ends at the first look
    // from 12 s on, however long it lasted before.
    if (!watch.seen) {
        watch.seen = true;
        watch.since = now;
        return false;
    }
    if (now - watch.since < teardownTimeout_)
        return false;
    if (!pendingRequests_.withdraw(&request))
        giveUp(request, GivenUp::InTeardown, teardownTimeout_);
    return true;
}

void TaviInstance::giveUp(TaviOutgoingRequest& request, GivenUp when, std::chrono::steady_clock::duration waited)
{
    // Answers the request in its receiver's place. The request must be out of the pending set by
    // now, or a late response could be written at the same time.
    TaviU64JsonWriter& words = request.getRequestWords();
    TaviIncomingRequest view(words.data(), words.size());
    char const* response = msg::kCallGivenUpAtEndResponse;
    // At the run's end nothing is logged, and `waited` is not used; the other two cases warn with
    // the method, the destination and the milliseconds waited.
    if (when != GivenUp::AtTheEnd) {
        std::string const method(view.getMethodName());
        auto const destination = static_cast<unsigned long long>(words.size() > 2 ? words[2] : 0);
        auto const ms =
            static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
        bool const inTeardown = when == GivenUp::InTeardown;
        logger_.logWarning(inTeardown ? msg::kCallGivenUpInTeardown : msg::kCallGivenUpAtDeadline, method.c_str(),
                           destination, ms);
        response = inTeardown ? msg::kCallGivenUpResponse : msg::kCallGivenUpAtDeadlineResponse;
    }
    // Built from the request's own words, as its receiver would build it, so that parseResponse
    // needs no special case.
    TaviU64JsonWriter const& answer = view.setErrorResponse(E_timeout, response, std::string());
    request.setResponse(answer.data(), answer.size());
}

bool TaviInstance::waitForResponse(TaviOutgoingRequest& request, std::chrono::milliseconds timeout)
{
    // Zero means no limit, not an immediate return; callers that pass a computed time-out must
    // keep this in mind.
    if (timeout.count() == 0) {
        if (!pendingRequests_.hasResponse(request)) {
            int const result = waitForever(request);
            if (result != E_ok)
                throw TaviErrorException(result);
        }
        return true;
    }
    return waitForResponseUntil(request, std::chrono::steady_clock::now() + timeout);
}

bool TaviInstance::waitForResponseUntil(TaviOutgoingRequest& request, std::chrono::steady_clock::time_point deadline)
{
    try {
        // A response that is there already needs no delivery of the queue:
        // the queued messages of the calling thread run no earlier than they
        // would have.
        if (pendingRequests_.hasResponse(request))
            return true;
        AnswerWait answer(pendingRequests_, request, isInProcess(TaviPendingRequestSet::destinationOf(&request)));
        // Stays true while this thread can deliver a queue. The first delivery that does not
        // return E_ok turns it off for the rest of the wait.
        bool serves = senderConnection_ != nullptr;
        while (!pendingRequests_.hasResponse(request)) {
            auto const now = std::chrono::steady_clock::now();
            // An answer may arrive between the last look and the withdrawal; withdraw then returns
            // true and the call counts as answered.
            if (now >= deadline)
                return pendingRequests_.withdraw(&request);
            if (answer.givenUp())
                return giveUpAtEnd(request);
            if (serves && senderConnection_->processAsyncMessages(false) == E_ok) {
                answer.servesQueue();
                if (pendingRequests_.hasResponse(request))
                    return true;
                // Sleeps until the deadline or the delivery interval, whichever comes first: with
                // 300 microseconds left it is 300, not 1000. `now` was read before the delivery,
                // so a delivery that took longer than the interval is followed by no sleep at all.
                pendingRequests_.waitForResponseUntil(request, std::min(deadline, now + kQueueDeliveryInterval));
                continue;
            }
            // Any other thread gets the response from whichever thread
            // delivers it; it looks now and then whether the end gave up.
            serves = false;
            pendingRequests_.waitForResponseUntil(request, std::min(deadline, now + kTeardownPollInterval));
        }
        return true;
    } catch (...) {
        // However the wait fails, the request leaves the set, since the caller may destroy it
        // next.
        pendingRequests_.withdraw(&request);
        throw;
    }
}

TaviErrorCode TaviInstance::teardownCall(char const* method, uint64_t instId, TaviU64JsonKey const& key, uint64_t value,
                                         std::string* errorText)
{
    // Preset to the time-out, which is the result both for a target skipped as silent and for a
    // call that runs out below.
    TaviErrorCode code = E_timeout;
    std::string text = getErrorCodeName(E_timeout);
    bool silent;
    {
        // The lock covers only the look-up. Holding it during the call would keep it across a wait
        // that may deliver messages and run handlers.
        std::lock_guard<zg::OrderedMutex> lock(silentTargetsMutex_);
        silent = std::find(silentTargets_.begin(), silentTargets_.end(), instId) != silentTargets_.end();
    }
    if (!silent) {
        TaviOutgoingRequest request(true);
        try {
            request.beginRequest(method, instId);
            request.params().member(key).writeU64(value);
            if (sendRequestWithin(request, teardownTimeout_)) {
                code = static_cast<TaviErrorCode>(request.getErrorCode());
                text = request.getErrorMessage();
            } else {
                logger_.logWarning(msg::kTeardownCallTimedOut, method, static_cast<unsigned long long>(instId),
                                   static_cast<unsigned long long>(teardownTimeout_.count()));
                // Remembers the target, so that later teardown calls to it return E_timeout at
                // once and do not wait the full time again.
                std::lock_guard<zg::OrderedMutex> lock(silentTargetsMutex_);
                silentTargets_.push_back(instId);
            }
        } catch (TaviErrorException const& e) {
            // Errors become a code and a text and do not leave as exceptions, so that unregister
            // can go on with its next step.
            code = static_cast<TaviErrorCode>(e.getErrorCode());
            text = e.getMessage();
        } catch (std::exception const& e) {
            code = E_internal_error;
            text = e.what();
        }
    }
    if (errorText != nullptr)
        *errorText = text;
    return code;
}

// ---- Built-in functions ----

void TaviInstance::handleGetProperties(TaviIncomingRequest& request)
{
    request.beginResult().writeValueMap(properties);
    sendResponse(request);
}

void TaviInstance::handlePing(TaviIncomingRequest& request)
{
    TaviValue payload;
    request.tryGetArgValue(corekey::kPayload, payload);
    request.beginResult().writeValue(payload);
    sendResponse(request);
}

void TaviInstance::handlePing2(TaviIncomingRequest& request)
{
    TaviValue payload;
    bool const hasPayload = request.tryGetArgValue(corekey::kPayload, payload);
    uint64_t recursive = corekey::kAllOnes;
    uint64_t nCalls = corekey::kAllOnes;
    uint64_t seqNr = corekey::kAllOnes;
    // An argument that is missing leaves its variable at all ones, which stands for "not given"
    // from here on.
    request.tryGetArgU64(corekey::kRecursive, recursive);
    request.tryGetArgU64(corekey::kNCalls, nCalls);
    request.tryGetArgU64(corekey::kSeqNr, seqNr);
    // Unbounded, either number would hold the calling thread for ever (or
    // exhaust its stack); no debugger needs more than these.
    if (recursive != corekey::kAllOnes && recursive > kMaxPingRecursion)
        throw TaviErrorExceptionCString(E_unsupported_argument_value, msg::kPing2RecursiveTooLarge);
    if (nCalls != corekey::kAllOnes && nCalls > kMaxPingCalls)
        throw TaviErrorExceptionCString(E_unsupported_argument_value, msg::kPing2CallsTooLarge);

    TaviPingResult result;
    result.payload = payload;
    result.seqNr = seqNr;
    result.recursive = recursive;
    // Only a recursive ping counts its calls, so the count starts from 0 here and is left alone
    // for a plain ping.
    if (recursive != 0 && recursive != corekey::kAllOnes) {
        result.numCallsOk = 0;
        // The repetition happens at the last level only. With recursive 3 and nCalls 5 this level
        // makes one call with recursive 2, the next one call with recursive 1, and that one five
        // plain calls.
        const uint64_t calls = recursive == 1 && nCalls != corekey::kAllOnes ? nCalls : 1;
        const uint64_t caller = request.getCallerInstId();
        // The caller is called back: a peer that reads nothing until this
        // answer never answers. Each call waits at most the answer bound, and
        // the first one that runs out ends the calls, which would each wait
        // as long again.
        for (uint64_t i = 0; i < calls; ++i) {
            TaviOutgoingRequest inner;
            TaviPingResult answer;
            int32_t code = E_ok;
            try {
                TaviPeerCallBound bound(*this, caller);
                // Each argument is passed on only where it has a use: the depth less one while
                // some is left, nCalls down to the level that repeats, and the call's index from 0
                // as the sequence number if the caller sent one.
                code = taviCallNoThrow.instance_ping2(inner, caller, hasPayload ? &payload : nullptr,
                                                      recursive > 1 ? recursive - 1 : corekey::kAllOnes,
                                                      recursive >= 2 ? nCalls : corekey::kAllOnes,
                                                      seqNr != corekey::kAllOnes ? i : corekey::kAllOnes, answer);
            } catch (TaviErrorException const& e) {
                code = e.getErrorCode();
            }
            // Adds what the deeper levels counted. If the plain answers carry no count, recursive
            // 3 with nCalls 5 gives 5, then 5 + 1 = 6, then 6 + 1 = 7 at the outermost level.
            if (answer.numCallsOk != corekey::kAllOnes)
                result.numCallsOk += answer.numCallsOk;
            // Each call adds either one error or one to the count, and the payload is judged
            // before the code. Codes are widened with their sign, so -5 is stored as
            // 0xFFFFFFFFFFFFFFFB.
            if (!samePayload(answer.payload, payload))
                result.errors.push_back(E_io_error);
            else if (code != E_ok)
                result.errors.push_back(static_cast<uint64_t>(static_cast<int64_t>(code)));
            else
                ++result.numCallsOk;
            if (code == E_timeout)
                break;
        }
    }
    request.beginResult().writePingResult(result);
    sendResponse(request);
}

void TaviInstance::handleGetCppInterface(TaviIncomingRequest& request)
{
    // One handler serves all published interfaces and tells them apart by the name it was called
    // under. The length is checked first, because substr throws when it starts beyond the end.
    const std::string_view method = request.getMethodName();
    auto it = cppInterfaces_.end();
    if (method.size() >= kCppInterfaceFunctionPrefixLength)
        it = cppInterfaces_.find(std::string(method.substr(kCppInterfaceFunctionPrefixLength)));
    // Three outcomes: an unknown interface, a request that has an origin set, and the pointer
    // itself. The pointer is a bare address that means nothing in another process, so it goes only
    // to requests without an origin.
    if (it == cppInterfaces_.end())
        request.setErrorResponse(E_function_not_supported_by_instance, msg::kCppInterfaceUnsupported, std::string());
    else if (currentRequestOrigin() != nullptr)
        request.setErrorResponse(E_not_compatible, msg::kCppInterfaceInProcessOnly, std::string());
    else
        request.beginResult().writeCppInterfacePointer(it->second);
    sendResponse(request);
}

}  // namespace q0lyn
}  // namespace tavi
