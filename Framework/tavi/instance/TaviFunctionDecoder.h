#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIFUNCTIONDECODER_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIFUNCTIONDECODER_H

#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/zg/support/LockOrder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace tavi {
namespace q0lyn {

class TaviIncomingRequest;
class TaviInstance;
class TaviLogger;
class TaviU64JsonWriter;

/// The message sink of one instance: answers the requests sent to it through
/// its function table and hands responses on to the instance's pending
/// requests. Requests are handled on the thread that delivers them; the
/// function table (with its proxy functions) may change on any thread while
/// other threads dispatch, under a shared lock that dispatch holds only to
/// find an entry, never while a handler runs. An entry removed meanwhile
/// stays alive until the handlers running it return. Dispatch allocates
/// nothing. No exception leaves taviHandleMessage.
class TaviFunctionDecoder : public TaviInterface
{
public:
    /// Whether a function's handler may wait for another instance's answer
    /// (it asks other instances, sends events whose callbacks may be
    /// synchronous) or changes what the simulation thread is doing (a reset,
    /// a run, a stop). A thread that waits for an answer itself handles
    /// meanwhile only calls of functions that never wait (neverWaits); the
    /// others are deferred until its wait is over, so that nothing runs
    /// nested in its own wait.
    /// EndsTheRun: never waits, and asks for the run's end, which answers
    /// what its sender has deferred: it goes ahead of those.
    enum class Waits : std::uint8_t
    {
        Never,
        MayWait,
        EndsTheRun
    };
    /// A handler's judgement of one call by what the call asks (its
    /// arguments, the state of its target), where the name alone cannot
    /// tell: a stream of a proxy source asks the proxy's target, a buffer
    /// with a synchronous callback waits for its client, the same functions
    /// on other objects never wait. It runs on the thread that would handle
    /// the call, beside nothing else of the handler's; it reads the request
    /// only, allocates nothing, and answers MayWait for what it cannot read.
    template <class T>
    using Classifier = Waits (T::*)(TaviU64JsonRequestView& request) const;

    /// One registered function: its description and how to call it.
    class FunctionMapEntry
    {
    public:
        virtual ~FunctionMapEntry();
        /// Runs the handler, which answers the request itself.
        virtual void call(TaviIncomingRequest& request) = 0;
        /// The object whose member handles the calls; null for other handlers.
        virtual void const* handlerObject() const { return nullptr; }
        /// Whether this call's handling may wait (see Classifier): `waits`
        /// unless the handler judges each call.
        virtual Waits waitsFor(TaviU64JsonRequestView& request) const
        {
            (void)request;
            return waits;
        }

        /// The function info, an Object.
        TaviValue functionInfo;
        /// Set once, before the entry is added to the table.
        Waits waits = Waits::Never;
    };

    /// A handler that is a member function of T, called on `object` (not owned).
    template <class T>
    class FunctionMapEntryFunctionoid : public FunctionMapEntry
    {
    public:
        using Handler = void (T::*)(TaviIncomingRequest&);
        FunctionMapEntryFunctionoid(T* object, Handler handler, Classifier<T> classifier = nullptr)
            : object_(object), handler_(handler), classifier_(classifier)
        {
        }
        void call(TaviIncomingRequest& request) override { (object_->*handler_)(request); }
        void const* handlerObject() const override { return object_; }
        Waits waitsFor(TaviU64JsonRequestView& request) const override
        {
            return classifier_ != nullptr ? (object_->*classifier_)(request) : waits;
        }

    private:
        T* object_;
        Handler handler_;
        Classifier<T> classifier_;
    };

    /// Registers the four built-in functions; reads TAVI_CHECK_UNSUPPORTED_ARGUMENTS.
    TaviFunctionDecoder(TaviLogger* logger, TaviInstance* instance);
    TaviFunctionDecoder(TaviFunctionDecoder const&) = delete;
    TaviFunctionDecoder& operator=(TaviFunctionDecoder const&) = delete;
    ~TaviFunctionDecoder() override;

    /// Adds the function `name`, answered by `(object->*handler)(request)`.
    /// `functionInfo` is the JSON text of its description (relaxed syntax
    /// allowed); `typeText` names the logger that reports a text that does
    /// not parse. A name already registered raises TaviInternalError
    /// "TaviFunctionDecoder::registerFunction(<name>): function is already
    /// registered"; a text that does not parse is logged and raises the
    /// parser's error. Nothing changes on failure.
    /// `waits`: whether the handler may wait for others (Waits).
    template <class T>
    void registerFunction(std::string const& name, T* object, void (T::*handler)(TaviIncomingRequest&),
                          char const* functionInfo, char const* typeText, Waits waits = Waits::Never)
    {
        auto entry = std::make_unique<FunctionMapEntryFunctionoid<T>>(object, handler);
        entry->waits = waits;
        addFunction(name, std::move(entry), functionInfo, typeText);
    }
    /// The same with each call judged by `classifier` (an object's member,
    /// as the handler).
    template <class T>
    void registerFunction(std::string const& name, T* object, void (T::*handler)(TaviIncomingRequest&),
                          char const* functionInfo, char const* typeText, Classifier<T> classifier)
    {
        auto entry = std::make_unique<FunctionMapEntryFunctionoid<T>>(object, handler, classifier);
        entry->waits = Waits::MayWait;
        addFunction(name, std::move(entry), functionInfo, typeText);
    }
    /// Removes the function; an unknown name does nothing.
    void unregisterFunction(std::string const& name);
    /// Removes every function that `object` handles. An add-on calls it when
    /// it is destroyed before its instance, so that no request reaches it
    /// afterwards; names it failed to register stay with their owners.
    void unregisterFunctionsOf(void const* object);
    bool isRegistered(std::string_view name) const;
    /// Copies the function info of `name` into `info`; false when there is no such function.
    bool getFunctionInfo(std::string_view name, TaviValue& info) const;

    /// Where responses that reach the decoder go (the instance's pending requests).
    void forwardResponsesTo(TaviInterface* sink) { responseSink_ = sink; }
    /// Where the responses built for handled requests go; may be null.
    void setSendSink(TaviInterface* sink) { sendSink_ = sink; }
    TaviInterface* getSendSink() const { return sendSink_; }

    void taviHandleMessage(uint64_t const* message) override;
    /// True for a response, for a call that its function judges never to
    /// wait (Waits, Classifier) and for a call of an unknown function
    /// (answered at once); false for a proxy function (it waits for its
    /// target) and for a message that cannot be read. Takes the table's lock
    /// to find the entry, and judges the call without it; allocates nothing.
    bool neverWaits(uint64_t const* message) const override;
    /// True for a call of a function registered as EndsTheRun.
    bool endsTheRun(uint64_t const* message) const override;
    /// Runs the function that the request at `message` calls and answers it.
    void taviHandleRequest(uint64_t const* message);
    /// Sends the response built in `request` through the send sink (closing
    /// it first when open), when the caller wants one and a sink is set.
    void sendResponse(TaviIncomingRequest& request);

    /// The handler of every proxy function: forwards the call to its target.
    void callProxiedFunction(TaviIncomingRequest& request);

private:
    using FunctionMap = std::map<std::string, std::shared_ptr<FunctionMapEntry>, std::less<>>;

    /// Reads the function info into the entry, then adds it; with
    /// `proxyTarget` the name also becomes a proxy function of that instance,
    /// under the same hold of the lock.
    void addFunction(std::string const& name, std::unique_ptr<FunctionMapEntry> entry, char const* functionInfo,
                     char const* typeText, uint64_t const* proxyTarget = nullptr);
    /// The entry of `name`, or null; shared with the table.
    std::shared_ptr<FunctionMapEntry> findEntry(std::string_view name) const;
    /// How the call in `message` is judged (Waits); MayWait for a proxy
    /// function and what cannot be read, Never for a response and an
    /// unknown function.
    Waits judge(uint64_t const* message) const;
    /// Steps after parsing; catches everything, so never throws.
    void dispatch(TaviIncomingRequest& request);
    /// Answers a request that could not be parsed with `code` and `text`
    /// when its caller and id can be read, else logs `what`.
    void answerUnreadableRequest(uint64_t const* message, size_t size, int32_t code, std::string const& text,
                                 std::string const& what);
    void checkArguments(FunctionMapEntry const& entry, TaviIncomingRequest& request);
    void logCaught(char const* what, TaviIncomingRequest& request);

    void handleCheckFunctionSupport(TaviIncomingRequest& request);
    void handleGetFunctionInfo(TaviIncomingRequest& request);
    void handleRegisterProxyFunction(TaviIncomingRequest& request);
    void handleUnregisterProxyFunction(TaviIncomingRequest& request);

    /// functions_ and proxies_; a leaf: no handler runs under it.
    mutable zg::OrderedSharedMutex tableMutex_{"TaviFunctionDecoder functions", zg::LockRank::Leaf};
    FunctionMap functions_;
    std::map<std::string, uint64_t, std::less<>> proxies_;
    TaviInterface* responseSink_ = nullptr;
    TaviInterface* sendSink_ = nullptr;
    TaviLogger* logger_;
    bool checkUnsupportedArguments_;
    TaviInstance* instance_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
