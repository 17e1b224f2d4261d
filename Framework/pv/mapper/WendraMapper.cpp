/*
 * Routes bus accesses from the mapper's one input to an output, or to an internal slave that
 * aborts or ignores them. An access first tries the held answer, a controller decision declared
 * reusable: heldWay picks the shortest way to give it again, and when none fits, route and
 * routeAsking ask the controller's remap and carry out its answer. holdAnswer stores such a
 * decision; a map change from downstream or the start of a reset drops it. The remaining code
 * decodes parameters, wires the ports and handles map changes, resets and topology discovery.
 */
#include "Framework/pv/mapper/WendraMapper.h"

#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/core/Status.h"
#include "Framework/pv/mapper/Messages.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/parameters/Params.h"

#include <cstdlib>
#include <cstring>

namespace pv {

namespace WendraMapper_cpp {

namespace text = msg::mapper;

// Used as a size together with address 0 to mean that the whole address space changed.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
/// The "remap" answer that sends a transaction to the slave that completes
/// it without effect.
constexpr std::uint32_t kIgnoreRoute = 0xFFFFFFFE;

/// 1 forward, 2 terminate, 3 handle; 0 for any other text.
std::uint32_t decodeHandling(std::string const& value)
{
    // The comparison is exact, so a text that differs only in case decodes to 0, which
    // readParameters turns into a fatal stop.
    if (value == text::kValueForward)
        return MapperModeForward;
    if (value == text::kValueTerminate)
        return MapperModeTerminate;
    if (value == text::kValueHandle)
        return MapperModeHandle;
    return MapperModeError;
}

/// 1 forward, 2 use_remapdecisiongroup; 0 for any other text.
std::uint32_t decodeBusMapChanged(std::string const& value)
{
    if (value == text::kValueForward)
        return MapperBusMapChangedForward;
    if (value == text::kValueUseRemapDecisionGroup)
        return MapperBusMapChangedUseRemapDecisionGroup;
    return MapperBusMapChangedError;
}

/// Every access ends with abort (status 2).
SingleValueSlave::Config abortConfig()
{
    SingleValueSlave::Config config;
    config.readResponse = 1;
    config.writeResponse = 1;
    return config;
}

/// The port's behaviour that takes `request`.
zg::SlaveConnector<Tx_Result(DownstreamRequest<AccessRead>*)>& accessOf(Bus& port, DownstreamRequest<AccessRead>&)
{
    // The request argument only selects the overload, so that code templated on Access finds the
    // connector of its own direction.
    return port.doReadAccess;
}
zg::SlaveConnector<Tx_Result(DownstreamRequest<AccessWrite>*)>& accessOf(Bus& port, DownstreamRequest<AccessWrite>&)
{
    return port.doWriteAccess;
}

void appendUnknown(std::string& message, char const* parameter, std::string const& value)
{
    message += text::kUnknownValueBegin;
    message += parameter;
    message += text::kUnknownValueMiddle;
    message += value;
    message += text::kUnknownValueEnd;
}

}  // namespace WendraMapper_cpp

void WendraMapperBase::bus_deadlock_trace_t::declareSource()
{
    using namespace msg::mapper;
    // A name or description that is already set stays; the defaults fill empty ones only.
    if (std::strlen(getName()) == 0)
        setName(kBusDeadlockName);
    if (std::strlen(getDescription()) == 0)
        setDescription(kBusDeadlockDescription);
    // The fields follow the argument order of fire in onPotentialDeadlock: intermediary,
    // interconnect, slave. Changing the order on one side alone would mislabel the flags.
    addField(this, kBusDeadlockIntermediaryReset, zg::TraceFieldInfo(kBusDeadlockIntermediaryResetDescription),
             RUVO::v1::kFieldBool, 1, 0);
    addField(this, kBusDeadlockInterconnectReset, zg::TraceFieldInfo(kBusDeadlockInterconnectResetDescription),
             RUVO::v1::kFieldBool, 1, 0);
    addField(this, kBusDeadlockSlaveReset, zg::TraceFieldInfo(kBusDeadlockSlaveResetDescription), RUVO::v1::kFieldBool,
             1, 0);
}

void WendraMapperBase::bus_active_during_reset_t::declareSource()
{
    using namespace msg::mapper;
    if (std::strlen(getName()) == 0)
        setName(kBusActiveDuringResetName);
    if (std::strlen(getDescription()) == 0)
        setDescription(kBusActiveDuringResetDescription);
}

// The outputs are already built when this runs, but input_ and control_ are members and are
// constructed only after the MapperDVMNode base that receives references to them.
WendraMapperBase::WendraMapperBase(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params, Bus* outputs, std::uint32_t outputCount)
    : zg::Component(instanceName, context), MapperDVMNode(*this, input_, outputs, outputCount, control_),
      outputs_(outputs), outputCount_(outputCount), abortSlave_(WendraMapper_cpp::abortConfig()),
      ignoreSlave_(SingleValueSlave::Config{})
{
    namespace text = msg::mapper;
    // The fallback slaves sit behind ports of the same type as the outputs, so routing can treat
    // abort, ignore and a real output alike as one Bus pointer.
    zg::Port::connectToWithResult(&abortPort_, &abortSlave_);
    zg::Port::connectToWithResult(&ignorePort_, &ignoreSlave_);

    legacy_.attach(input_, zg::Component::getName().c_str(), this);

    publishPort(text::kInputPort, &input_);
    if (outputCount_ == 1) {
        publishPort(text::kOutputPort, &outputs_[0]);
    } else {
        for (std::uint32_t i = 0; i < outputCount_; ++i)
            publishIndexedPeerPort(text::kOutputPort, i, &outputs_[i]);
    }
    publishPort(text::kControlPort, &control_);
    publishPort(text::kResetPort, &reset_);

    input_.doReadAccess.bindMember<&WendraMapperBase::doReadAccess>(this);
    input_.doWriteAccess.bindMember<&WendraMapperBase::doWriteAccess>(this);
    control_.allBusMapChanging.bindMember<&WendraMapperBase::allBusMapChanging>(this);
    control_.sendAllBusMapChangingToUpstreamPort.bindMember<&WendraMapperBase::sendAllBusMapChangingToUpstreamPort>(
        this);
    control_.reset.bindMember<&WendraMapperBase::resetPulse>(this);
    reset_.setValue.bindMember<&WendraMapperBase::resetSignal>(this);

    bindBehaviours(readParameters(params));
    // In forward mode this stays 0 until the first setReset call; until then held answers can take
    // the short Pass and FileAndPass ways.
    ownGroup_ = modes().upstreamBusMapChangedHandling == MapperBusMapChangedUseRemapDecisionGroup ? 1 : 0;
    if (modes().upstreamBusMapChangedHandling != MapperBusMapChangedError) {
        for (std::uint32_t i = 0; i < outputCount_; ++i) {
            // The output's index is not passed on: a change below any output drops the held
            // answer, whichever output that answer named.
            outputs_[i].busMapChanged.bind(this, [](void* self, unsigned long long address, unsigned long long size) {
                static_cast<WendraMapperBase*>(self)->busMapChangedFromDownstream(address, size);
            });
        }
    }

    if (context != nullptr) {
        traceStub_ =
            std::make_unique<tq::VOKATraceStub>(context, text::kTraceStubTypeName, zg::Component::getName(), this);
        busDeadlockTrace_.declareSource();
        busActiveDuringResetTrace_.declareSource();
        traceStub_->getComponentTrace().addTraceSource(&busDeadlockTrace_);
        traceStub_->getComponentTrace().addTraceSource(&busActiveDuringResetTrace_);
    }
}

WendraMapperBase::~WendraMapperBase()
{
    // HeldAnswer has no destructor of its own, so the reference on the owner's decision group must
    // be given back here.
    dropHeldAnswer();
    // The stub was given the addresses of both trace sources, so it goes while they still exist.
    traceStub_.reset();
    // The outputs belong to the derived part and outlive this one.
    for (std::uint32_t i = 0; i < outputCount_; ++i)
        outputs_[i].setParent(nullptr);
}

MapperModes WendraMapperBase::readParameters(zg::Params const& params)
{
    using namespace WendraMapper_cpp;
    // Each setting is decoded as "forward" unless getString writes another text.
    std::string dvmUp = text::kValueForward;
    std::string dvmDown = text::kValueForward;
    std::string snoops = text::kValueForward;
    std::string busMap = text::kValueForward;
    zg::Params::getString(params, text::kParamDvmFromUpstream, dvmUp);
    zg::Params::getString(params, text::kParamDvmFromDownstream, dvmDown);
    zg::Params::getString(params, text::kParamUpstreamSnoops, snoops);
    zg::Params::getString(params, text::kParamUpstreamBusMapChanged, busMap);
    MapperModes parsed;
    parsed.dvmFromUpstream = decodeHandling(dvmUp);
    parsed.dvmFromDownstream = decodeHandling(dvmDown);
    parsed.upstreamSnoopHandling = decodeHandling(snoops);
    parsed.upstreamBusMapChangedHandling = decodeBusMapChanged(busMap);

    std::string complaint;
    if (parsed.dvmFromUpstream == MapperModeError)
        appendUnknown(complaint, text::kParamDvmFromUpstream, dvmUp);
    if (parsed.dvmFromDownstream == MapperModeError)
        appendUnknown(complaint, text::kParamDvmFromDownstream, dvmDown);
    // This test must directly follow the two DVM checks: at this point a non-empty complaint can
    // only come from them, and the help text they share is added once. With a later check moved
    // above it, a wrong snoop value would bring up the DVM help. Complaints are collected so that
    // one fatal message names all wrong settings.
    if (!complaint.empty())
        complaint += text::kDvmValuesHelp;
    if (parsed.upstreamSnoopHandling == MapperModeError) {
        appendUnknown(complaint, text::kParamUpstreamSnoops, snoops);
        complaint += text::kSnoopValuesHelp;
    }
    if (parsed.upstreamBusMapChangedHandling == MapperBusMapChangedError) {
        appendUnknown(complaint, text::kParamUpstreamBusMapChanged, busMap);
        complaint += text::kBusMapChangedValuesHelp;
    }
    if (complaint.empty())
        return parsed;
    // A mapper with a setting it cannot honour must not take part in the
    // simulation: stop even when the message receiver returns.
    message(complaint, kSeverityFatal);
    std::abort();
}

void WendraMapperBase::discoverOutputs()
{
    std::string const name = getHierarchicalName();
    for (std::uint32_t i = 0; i < outputCount_; ++i)
        node_.discover(&outputs_[i], name.c_str());
    node_.setName(name, true);
}

Tx_Result WendraMapperBase::doReadAccess(DownstreamRequest<AccessRead>* request)
{
    return access(*request, &Bus::doReadAccess);
}

Tx_Result WendraMapperBase::doWriteAccess(DownstreamRequest<AccessWrite>* request)
{
    return access(*request, &Bus::doWriteAccess);
}

template <class Access>
inline Tx_Result WendraMapperBase::access(DownstreamRequest<Access>& request,
                                          zg::SlaveConnector<Tx_Result(DownstreamRequest<Access>*)> Bus::*behaviour)
{
    HeldWay const way = heldWay(request);
    // The target is not null here, because heldAnswerValid checked it. If nothing is connected to
    // it, the access ends at the aborting slave.
    if (way == HeldWay::Pass)
        return (held_.target->*behaviour).callOrElse(abortPort_.*behaviour, &request);
    if (way == HeldWay::FileAndPass)
        return fileAndPass(request);
    if (way == HeldWay::File)
        return routeHeld(request, ownGroup_ != 0);
    return route(request);
}

template <class Access>
inline WendraMapperBase::HeldWay WendraMapperBase::heldWay(DownstreamRequest<Access>& request)
{
    // A read that may be a discovery probe leaves before the traffic mark below is set. Counted as
    // traffic, a probe could make the first reset a fatal error.
    if (Access::isRead && BusMapSingleton::mayLinkTarget())
        return HeldWay::Route;
    Channel<Access>& channel = *request.channel;
    if (!channel.attributes().isDebug()) {
        // Counted here; reported by route.
        transactionsObserved_ = 1;
        if (inReset_ != 0)
            return HeldWay::Route;
    }
    if (!heldAnswerFor(request))
        return HeldWay::Route;
    // Up to this point nothing on the channel has changed, which the returns rely on: routeHeld
    // makes the edits and the narrowing itself.
    if (ownGroup_ != 0 || !channel.windowsUnobserved())
        return HeldWay::File;
    repeatHeldEdits(request);
    if (held_.noTranslation == 0) {
        // Clears the low 12 bits to get the 4 KiB page: address 0x80001234 gives page 0x80001000
        // and the window 0x80001000 to 0x80001FFF.
        std::uint64_t const page = request.address & ~std::uint64_t(0xFFF);
        channel.narrowUnobserved(AddressRange{page, page | 0xFFF}, page);
    }
    return held_.group != nullptr ? HeldWay::FileAndPass : HeldWay::Pass;
}

template <class Access>
Tx_Result WendraMapperBase::fileAndPass(DownstreamRequest<Access>& request)
{
    // As routeHeld files it: the held key is the group's key still.
    Bus* const target = held_.target;
    held_.group->fileChannel(held_.key, *request.channel);
    return WendraMapper_cpp::accessOf(*target, request)
        .callOrElse(WendraMapper_cpp::accessOf(abortPort_, request), &request);
}

template <class Access>
Tx_Result WendraMapperBase::route(DownstreamRequest<Access>& request)
{
    // When linkTarget accepts this node, the read was a discovery probe. It ends here with OK, is
    // forwarded to no output and is not marked as traffic.
    if (Access::isRead && BusMapSingleton::instance().linkTarget(&node_)) {
        discoverOutputs();
        return Tx_Result(TxStatusOK);
    }
    // A debugger's access changes nothing the platform does: it neither
    // counts as traffic before the first reset nor reports activity during
    // reset.
    if (!request.channel->attributes().isDebug()) {
        transactionsObserved_ = 1;
        if (inReset_ != 0)
            busActiveDuringResetTrace_.fire();
    }
    bool const ownGroup = ownGroup_ != 0;
    // Tested again because heldWay also sends accesses here for a possible probe or an active
    // reset, and a valid held answer may still exist for those.
    if (heldAnswerFor(request))
        return routeHeld(request, ownGroup);
    return routeAsking(request, ownGroup);
}

template <class Access>
Tx_Result WendraMapperBase::routeAsking(DownstreamRequest<Access>& request, bool ownGroup)
{
    using namespace WendraMapper_cpp;
    Channel<Access>& channel = *request.channel;
    SoleTransactionTrackerAndRemapRequest<DownstreamRequest<Access>> remap(request, 0, forwardedSinceBusMapChange_);
    // With no controller behind remap, everything goes to output 0.
    Bus* target = &outputs_[0];
    // Once the thunk is chosen this is one load; gathering the binding set
    // again on every access cost more than the rest of the decision.
    if (control_.remap.reachesImplementation()) {
        // The mapper's own group is added before the controller is asked, so its key is the first
        // one recorded. holdAnswer counts on that order to find the owner's key.
        if (ownGroup)
            remap.addDecisionGroup(decisionGroup_);
        std::uint32_t const answer = control_.remap(remap);
        // With 64 outputs, answer 5 selects outputs_[5], 0xFFFFFFFE the ignoring slave, and 64 or
        // any other value the aborting one.
        if (answer < outputCount_)
            target = &outputs_[answer];
        else if (answer == kIgnoreRoute)
            target = &ignorePort_;
        else
            target = &abortPort_;
        // An answer that is not reusable is passed on too while something is held, so that
        // holdAnswer can decide whether the older answer stays.
        if (remap.sameForEveryAccess != 0 || remap.sameForEqualAttributes != 0 || held_.target != nullptr)
            holdAnswer(remap, target, ownGroup);
    }

    remap.applyChannelFlags();
    if (remap.state == RemapRequest::StateNew)
        remap.forwardCommit();
    else
        remap.putBack();
    if (remap.decisionKeyCount() != 0)
        remap.commitDecisionKeys();
    // A request the controller completed returns its status without reaching a target. Its
    // decision keys are committed by now, but observers are not attached.
    if (remap.state == RemapRequest::StateCompleted)
        return Tx_Result(remap.status);

    if (remap.observerCount() != 0)
        remap.attachObservers();
    // A chosen output that nothing is connected to ends at the aborting
    // slave, whether or not an intermediary sees the access first.
    if (!accessOf(*target, request).reachesImplementation())
        target = &abortPort_;
    if (remap.intermediary != nullptr) {
        auto* handler = new ChannelHandler<Access>(*this, target, channel, remap, remap.intermediary);
        Tx_Result result;
        // With an empty valid range the handler serves this one access only and is not pushed.
        // Otherwise it joins the channel, and the access is dispatched through the channel to
        // reach it.
        if (isEmpty(channel.validRange())) {
            result = handler->handle(request);
        } else {
            channel.pushHandler(handler);
            result = channel.dispatch(request, true);
        }
        // Both calls come after the access has returned, and release comes last because the
        // handler may be gone after it.
        handler->commit();
        handler->release();
        return result;
    }
    // No fallback is needed: the target was either found to be connected above or is the abort
    // port, which the constructor connected.
    return accessOf(*target, request)(&request);
}

template <class Access>
inline void WendraMapperBase::repeatHeldEdits(DownstreamRequest<Access>& request)
{
    Channel<Access>& channel = *request.channel;
    // An answer held for every access is stored only if the controller left the attributes
    // unchanged, so there is an edit to repeat only in the equal-attributes case.
    if (held_.forEqualAttributes != 0)
        channel.liveAttributes() = held_.edited;
    if (held_.keepBothDirections == 0)
        channel.setBothDirections(false);
    // The held answer left the page and the attributes' coherence as they
    // were, so the translation table stays and the window narrows to the
    // page in place.
    if (held_.noTranslation == 0)
        forwardedSinceBusMapChange_ = true;
}

template <class Access>
Tx_Result WendraMapperBase::routeHeld(DownstreamRequest<Access>& request, bool ownGroup)
{
    Channel<Access>& channel = *request.channel;
    // The route is decided under the owner's held key (still its group's
    // key: heldAnswerFor checked) and the mapper's own current one; each
    // group files the channel after the narrowing as a key taken here would,
    // the owner's first.
    RemapDecisionKey ownKey;
    if (ownGroup)
        ownKey = decisionGroup_.impl().currentKey();
    RemapDecisionGroup::RemapDecisionGroup_Impl* const group = held_.group;
    RemapDecisionKey const ownerKey = held_.key;
    repeatHeldEdits(request);
    if (held_.noTranslation == 0) {
        std::uint64_t const page = request.address & ~std::uint64_t(0xFFF);
        // heldWay narrows with narrowUnobserved, but only when nobody observes the channel's
        // windows. This path also serves observed channels and accesses arriving during reset.
        channel.narrowValidRange(AddressRange{page, page | 0xFFF}, page);
    }
    // Copied before filing and forwarding, so the rest of the route no longer depends on held_,
    // which a map change can clear.
    Bus* const target = held_.target;
    if (group != nullptr)
        group->fileChannel(ownerKey, channel);
    if (ownGroup)
        decisionGroup_.impl().fileChannel(ownKey, channel);
    return WendraMapper_cpp::accessOf(*target, request)
        .callOrElse(WendraMapper_cpp::accessOf(abortPort_, request), &request);
}

void WendraMapperBase::holdAnswer(RemapRequest const& request, Bus* target, bool ownGroup)
{
    // Also the index of the owner's key: 1 when the mapper's own key was recorded first, otherwise
    // 0.
    std::size_t const ownKeys = ownGroup ? 1 : 0;
    bool const forEqualAttributes = request.sameForEveryAccess == 0;
    TransactionAttributes const edited =
        request.liveAttributes != nullptr ? *request.liveAttributes : request.attributes;
    // An answer is held only if routeHeld can repeat it in full. That excludes completed or
    // captured requests, intermediaries, observers, channel resets and the special tables. The
    // page must map to itself: address 0x12345678 needs pageBase 0x12345000. At most one key
    // besides the mapper's own may exist, since held_ has room for one group. An answer for every
    // access must leave the attributes untouched; one for equal attributes may edit them, but not
    // their coherence.
    bool const holdable =
        (request.sameForEveryAccess != 0 || request.sameForEqualAttributes != 0) &&
        request.state == RemapRequest::StateNew && request.intermediary == nullptr && request.observerCount() == 0 &&
        request.resetChannel == 0 && request.identityTable == 0 && request.forceCoherentTable == 0 &&
        request.pageBase == (request.address & ~std::uint64_t(0xFFF)) && request.decisionKeyCount() >= ownKeys &&
        request.decisionKeyCount() <= ownKeys + 1 &&
        (forEqualAttributes ? isCoherent(edited) == isCoherent(request.attributes) : edited == request.attributes);
    // An answer for other attributes leaves one held for equal ones.
    if (!holdable && held_.forEqualAttributes != 0 && heldAnswerValid())
        return;
    dropHeldAnswer();
    if (!holdable)
        return;
    if (request.decisionKeyCount() > ownKeys) {
        RemapRequest::DecisionKeyEntry const& owners = request.decisionKeyAt(ownKeys);
        held_.group = owners.group;
        // The reference keeps the group alive for heldAnswerValid, which reads its generation and
        // reset count on later accesses. dropHeldAnswer gives it back.
        held_.group->retain();
        held_.key = owners.key;
    }
    held_.target = target;
    held_.noTranslation = request.noTranslation;
    held_.keepBothDirections = request.keepBothDirections;
    held_.forEqualAttributes = forEqualAttributes ? 1 : 0;
    held_.isRead = request.isRead;
    held_.given = request.attributes;
    held_.edited = edited;
}

void WendraMapperBase::dropHeldAnswer()
{
    if (held_.group != nullptr)
        held_.group->release();
    // Clears the group pointer along with the target, so a repeated drop releases nothing twice.
    held_ = HeldAnswer{};
}

void WendraMapperBase::busMapChangedFromDownstream(std::uint64_t address, std::uint64_t size)
{
    using namespace WendraMapper_cpp;
    // Dropped before anybody is notified, so that an access issued from within a notification
    // cannot be routed by the old answer.
    dropHeldAnswer();
    busMapChangedAll(address, size);
    if (modes().upstreamBusMapChangedHandling == MapperBusMapChangedUseRemapDecisionGroup) {
        // In this mode upstream gets no busMapChanged call; the routes filed in the mapper's own
        // group are invalidated instead.
        decisionGroup_.invalidate();
    } else if (input_.busMapChanged.reachesImplementation()) {
        // A forwarded transaction may have had its page moved: the change is
        // no longer known in upstream addresses.
        if (forwardedSinceBusMapChange_)
            input_.busMapChanged(0, kAllOnes);
        else
            input_.busMapChanged(address, size);
    }
    // Cleared only after the choice above has used it. For example, a change of 0x1000 bytes at
    // 0x8000 goes upstream as the whole address space if the flag was set; a second one with
    // nothing forwarded in between goes up as 0x8000 and 0x1000.
    forwardedSinceBusMapChange_ = false;
}

void WendraMapperBase::allBusMapChanging()
{
    busMapChangedFromDownstream(0, WendraMapper_cpp::kAllOnes);
}

void WendraMapperBase::sendAllBusMapChangingToUpstreamPort(unsigned port)
{
    // The mapper has one input, so any port number but 0 is ignored. The held answer and the
    // forwarded flag are left alone, because nothing changed below the mapper.
    if (port == 0 && input_.busMapChanged.reachesImplementation())
        input_.busMapChanged(0, WendraMapper_cpp::kAllOnes);
}

void WendraMapperBase::setReset(bool asserted)
{
    // Checked on the first call only, whether it asserts or releases: traffic before the first
    // reset is reported as fatal.
    if (resetSeen_ == 0 && transactionsObserved_ != 0)
        message(getHierarchicalName() + msg::mapper::kInitialResetAfterTraffic, kSeverityFatal);
    // Only the step from released to asserted resets anything; asserting again while in reset has
    // no further effect.
    if (asserted && inReset_ == 0) {
        dropHeldAnswer();
        decisionGroup_.reset();
        resetAll();
    }
    inReset_ = asserted ? 1 : 0;
    resetSeen_ = 1;
    // From the first call on, routes are also filed in the mapper's own group, which a later reset
    // can then cancel. Held answers therefore go through routeHeld instead of the Pass ways.
    ownGroup_ = 1;
}

void WendraMapperBase::resetPulse()
{
    // The first call does the reset work and the second only clears inReset_, so accesses after
    // the pulse are not reported as activity during reset.
    setReset(true);
    setReset(false);
}

void WendraMapperBase::resetSignal(zg::Signal::State state)
{
    // Any state other than Set counts as a release.
    setReset(state == zg::Signal::Set);
}

void WendraMapperBase::onPotentialDeadlock(bool intermediaryReset, bool interconnectReset, bool slaveReset)
{
    busDeadlockTrace_.fire(intermediaryReset, interconnectReset, slaveReset);
}

// These match the extern template declarations in the header, which keep other units from
// generating the code. A size declared there needs its line here too.
template class WendraMapper<1, 1>;
template class WendraMapper<1, 64>;
template class WendraMapper<1, 128>;
template class WendraMapper<1, 256>;

}  // namespace pv
