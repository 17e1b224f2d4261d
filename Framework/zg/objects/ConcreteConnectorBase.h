#ifndef FRAMEWORK_ZG_OBJECTS_CONCRETECONNECTORBASE_H
#define FRAMEWORK_ZG_OBJECTS_CONCRETECONNECTORBASE_H

#include "Framework/zg/objects/ConnectorBase.h"
#include "Framework/zg/objects/MemberFunction.h"
#include "Framework/zg/objects/Messages.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <forward_list>
#include <mutex>
#include <type_traits>
#include <utility>

namespace zg {

/// The value a behaviour returns when no implementation answers, and the value
/// a multicast starts from: false, 0, the enumerator 0, null, 0.0, or a
/// value-initialised record. A record whose zero differs from its value
/// initialisation specialises this.
template <class R>
struct ZeroResult
{
    static R value() { return R(); }
};

template <>
struct ZeroResult<void>
{
    static void value() {}
};

template <class F>
class ConcreteConnectorBase;

/// The signature-specific part of every connector: the cached call thunk.
/// A call is one indirect call of the thunk with its context. With exactly one
/// implementation reachable the thunk is that implementation itself; with
/// several it is a multicast over the cached binding set; with none, the
/// default bindings or the undefined-behaviour report. Every change to
/// bindings or links resets the thunk to resolve-and-call, which chooses again
/// on the next call.
///
/// Arguments passed by value reach each implementation as a fresh copy of the
/// caller's value; references and pointers reach every implementation as the
/// same object. A multicast returns the last implementation's result.
///
/// Threads: bindings and links change on one thread while no other thread
/// calls the connector. Between changes, calls and reachesImplementation may
/// come from several threads at once, the first of them included: the chosen
/// thunk is published as one pointer to an immutable record, and choosing
/// happens under the process-wide resolution lock, so concurrent first calls
/// choose once and every caller sees a whole (context, function) pair. A
/// record stays alive until the connector dies, so a caller still holding the
/// record of an older choice calls what that choice made. Multicasts update
/// the connector's call state, so a connector with several implementations is
/// still called from one thread at a time.
template <class R, class... Args>
class ConcreteConnectorBase<R(Args...)> : public virtual ConnectorBase
{
    static_assert(!(std::is_rvalue_reference_v<Args> || ...),
                  "a behaviour passes each argument to several implementations; it cannot take rvalue references");

public:
    using Signature = R(Args...);
    using Function = R (*)(void*, Args...);
    using CallIdFunction = R (*)(void*, CallId const*, Args...);

    ConcreteConnectorBase() : unresolved_{this, &resolveAndCall, false}, thunk_(&unresolved_) {}

    /// Calls the behaviour.
    R operator()(Args... args)
    {
        Thunk const* thunk = thunk_.load(std::memory_order_acquire);
        return thunk->function(thunk->context, std::forward<Args>(args)...);
    }

    /// True when a call reaches an implementation or a default binding, false
    /// when it would reach the undefined-behaviour report. Chooses the thunk
    /// as a first call would; any thread, under the rules above.
    bool reachesImplementation()
    {
        Thunk const* thunk = thunk_.load(std::memory_order_acquire);
        if (thunk == &unresolved_)
            thunk = resolveOnce();
        return thunk->reaches;
    }

    /// Calls the behaviour when the call reaches an implementation or a
    /// default binding; gives `unreached` without a call otherwise (where
    /// operator() would make the undefined-behaviour report). Once the thunk
    /// is chosen this is one acquire load; any thread, under the rules above.
    template <class Result = R>
    Result callOr(Result unreached, Args... args)
    {
        Thunk const* thunk = reachingThunk();
        if (__builtin_expect(thunk == nullptr, 0))
            return unreached;
        return thunk->function(thunk->context, std::forward<Args>(args)...);
    }

    /// Calls the behaviour when the call reaches an implementation or a
    /// default binding, `fallback` (as its operator() would) otherwise: a
    /// router's "this output, else the one that aborts" in one acquire load
    /// once the thunk is chosen. Any thread, under the rules above.
    /// Both calls are the caller's last (tail) calls, so a caller that makes
    /// no other call needs no frame of its own.
    R callOrElse(ConcreteConnectorBase& fallback, Args... args)
    {
        Thunk const* thunk = thunk_.load(std::memory_order_acquire);
        if (__builtin_expect(thunk->reaches, 1))
            return thunk->function(thunk->context, std::forward<Args>(args)...);
        return callChosenOrElse(fallback, std::forward<Args>(args)...);
    }

    /// True when the thunk is chosen and reaches an implementation or a
    /// default binding; false while nothing is chosen (nothing is chosen
    /// here). For a caller that has a correct way for the unchosen case too.
    bool reachesOnceChosen() const { return thunk_.load(std::memory_order_acquire)->reaches; }

    void resetInvokeThunk() override
    {
        cachedBindingSet_ = nullptr;
        callIdFlag_ = true;
        thunk_.store(&unresolved_, std::memory_order_release);
    }

    /// Forwarding hands each call to the route that a connection observer
    /// supplies. The system installs no observer, so the route is always empty
    /// and a forwarded call reaches nothing further.
    void bindForwarding() override { bindForwarder(makeCallIdBinding(this, &forwardingThunk)); }
    void unbindForwarding() override { unbindForwarder(makeCallIdBinding(this, &forwardingThunk)); }

    static Binding makeBinding(void* context, Function function)
    {
        return Binding{context, reinterpret_cast<AnyFunction>(function)};
    }
    static Binding makeCallIdBinding(void* context, CallIdFunction function)
    {
        return Binding{context, reinterpret_cast<AnyFunction>(function)};
    }

    /// Typed forms of the binding operations.
    void bind(void* context, Function function) { bindImplementation(makeBinding(context, function)); }
    void unbind(void* context, Function function) { unbindImplementation(makeBinding(context, function)); }
    void bind(BoundMemberCallback<Signature> const& callback) { bind(callback.context, callback.function); }
    void bindCallId(void* context, CallIdFunction function) { bindForwarder(makeCallIdBinding(context, function)); }
    void unbindCallId(void* context, CallIdFunction function) { unbindForwarder(makeCallIdBinding(context, function)); }
    void bindDefault(void* context, Function function) { addDefaultBinding(makeBinding(context, function)); }

    /// Binds a member function of an object: bindMember<&Device::read>(device).
    /// The object must outlive the binding.
    template <auto Member>
    void bindMember(MemberClass<Member>* object)
    {
        bind(bindingContext(object), &MemberTrampoline<Member, Signature>::call);
    }
    template <auto Member>
    void unbindMember(MemberClass<Member>* object)
    {
        unbind(bindingContext(object), &MemberTrampoline<Member, Signature>::call);
    }
    template <auto Member>
    void bindDefaultMember(MemberClass<Member>* object)
    {
        bindDefault(bindingContext(object), &MemberTrampoline<Member, Signature>::call);
    }

    /// The current thunk, for callers that keep it beside their own state.
    void* getThunkContext() const { return thunk_.load(std::memory_order_acquire)->context; }
    Function getThunkFunction() const { return thunk_.load(std::memory_order_acquire)->function; }
    bool usesCallIds() const { return callIdFlag_; }

protected:
    /// Chooses the thunk from the binding set that getBindingSet() yields and
    /// publishes it. Caller holds the resolution lock.
    virtual void resolve()
    {
        BindingSet const* set = getBindingSet();
        cachedBindingSet_ = set;
        callIdFlag_ = false;
        BindingSet const* chosenFrom = set;
        void* context = this;
        Function function;
        bool reaches = true;
        if (set == nullptr || set->empty()) {
            function = &defaultMulticast;
            chosenFrom = &defaultBindings_;
        } else if (!set->callId.empty()) {
            function = &callIdMulticast;
            callIdFlag_ = true;
        } else {
            function = &normalMulticast;
        }
        if (chosenFrom->callId.empty()) {
            if (chosenFrom->normal.empty()) {
                function = &undefinedBehaviour;
                reaches = false;
            } else if (chosenFrom->normal.size() == 1) {
                context = chosenFrom->normal.front().context;
                function = reinterpret_cast<Function>(chosenFrom->normal.front().function);
            }
        }
        if (!callIdFlag_)
            currentCallId_ = CallId{nextCallId_.identity, nextCallId_.sequence - 1};
        thunk_.store(record(context, function, reaches), std::memory_order_release);
    }

private:
    /// One choice of thunk. Never changed once published.
    struct Thunk
    {
        void* context;
        Function function;
        bool reaches;  // false for the undefined-behaviour report
    };

    static ConcreteConnectorBase* self(void* context) { return static_cast<ConcreteConnectorBase*>(context); }

    /// callOrElse once the published thunk was found not to reach (it may
    /// not be chosen yet).
    [[gnu::noinline]] R callChosenOrElse(ConcreteConnectorBase& fallback, Args... args)
    {
        Thunk const* thunk = reachingThunk();
        if (thunk == nullptr)
            return fallback(std::forward<Args>(args)...);
        return thunk->function(thunk->context, std::forward<Args>(args)...);
    }

    /// The published thunk when it reaches an implementation or a default
    /// binding, else null.
    Thunk const* reachingThunk()
    {
        Thunk const* thunk = thunk_.load(std::memory_order_acquire);
        if (__builtin_expect(!thunk->reaches, 0)) {
            // The unchosen record never reaches: choose, then ask again.
            if (thunk != &unresolved_ || !(thunk = resolveOnce())->reaches)
                return nullptr;
        }
        return thunk;
    }

    /// The published thunk, chosen first if no thread has chosen it since the
    /// last change.
    [[gnu::noinline]] Thunk const* resolveOnce()
    {
        std::lock_guard<std::mutex> guard(resolutionLock());
        if (thunk_.load(std::memory_order_relaxed) == &unresolved_)
            resolve();
        return thunk_.load(std::memory_order_relaxed);
    }

    /// The kept record equal to the choice, made when there is none. Equal
    /// choices share a record, so the records are bounded by the distinct
    /// choices the connector ever makes. Caller holds the resolution lock.
    Thunk const* record(void* context, Function function, bool reaches)
    {
        for (Thunk const& kept : records_) {
            if (kept.context == context && kept.function == function && kept.reaches == reaches)
                return &kept;
        }
        records_.push_front(Thunk{context, function, reaches});
        return &records_.front();
    }

    // The lock is not held while the chosen thunk runs: an implementation may
    // make the first call of another connector.
    static R resolveAndCall(void* context, Args... args)
    {
        Thunk const* thunk = self(context)->resolveOnce();
        return thunk->function(thunk->context, std::forward<Args>(args)...);
    }

    // The multicasts read the list afresh for each element: an implementation
    // that changes bindings or links resets the thunk, which drops the cached
    // set, and the walk ends there instead of running over a stale list.
    static BindingSet const* cachedSet(ConcreteConnectorBase* connector) { return connector->cachedBindingSet_; }
    static BindingSet const* defaultSet(ConcreteConnectorBase* connector) { return &connector->defaultBindings_; }

    static auto initialResult()
    {
        if constexpr (std::is_void_v<R>)
            return '\0';
        else
            return ZeroResult<R>::value();
    }

    template <BindingSet const* (*SetOf)(ConcreteConnectorBase*)>
    static R multicast(ConcreteConnectorBase* connector, CallId const* callId, Args&... args)
    {
        constexpr bool returnsVoid = std::is_void_v<R>;
        [[maybe_unused]] auto result = initialResult();
        bool const wasCalling = connector->calling_;
        connector->calling_ = true;
        if (callId != nullptr) {
            for (std::size_t i = 0;; ++i) {
                BindingSet const* set = SetOf(connector);
                if (set == nullptr || i >= set->callId.size())
                    break;
                Binding const binding = set->callId[i];
                auto function = reinterpret_cast<CallIdFunction>(binding.function);
                if constexpr (returnsVoid)
                    function(binding.context, callId, args...);
                else
                    result = function(binding.context, callId, args...);
            }
        }
        for (std::size_t i = 0;; ++i) {
            BindingSet const* set = SetOf(connector);
            if (set == nullptr || i >= set->normal.size())
                break;
            Binding const binding = set->normal[i];
            auto function = reinterpret_cast<Function>(binding.function);
            if constexpr (returnsVoid)
                function(binding.context, args...);
            else
                result = function(binding.context, args...);
        }
        connector->calling_ = wasCalling;
        if constexpr (!returnsVoid)
            return result;
    }

    static R normalMulticast(void* context, Args... args)
    {
        return multicast<&cachedSet>(self(context), nullptr, args...);
    }

    static R callIdMulticast(void* context, Args... args)
    {
        ConcreteConnectorBase* connector = self(context);
        CallId const callId = connector->currentCallId_;
        connector->currentCallId_ = connector->nextCallId_;
        ++connector->nextCallId_.sequence;
        return multicast<&cachedSet>(connector, &callId, args...);
    }

    static R defaultMulticast(void* context, Args... args)
    {
        return multicast<&defaultSet>(self(context), nullptr, args...);
    }

    static R undefinedBehaviour(void* context, Args...)
    {
        std::fputs(msg::kUndefinedBehaviourCall, stderr);
        self(context)->dump();
        std::fflush(stdout);
        return ZeroResult<R>::value();
    }

    static R forwardingThunk(void*, CallId const*, Args...) { return ZeroResult<R>::value(); }

    Thunk const unresolved_;
    std::forward_list<Thunk> records_;
    std::atomic<Thunk const*> thunk_;
    bool callIdFlag_ = true;
};

}  // namespace zg

#endif
