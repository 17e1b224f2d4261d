#ifndef FRAMEWORK_PV_MAPPER_WENDRAMAPPER_H
#define FRAMEWORK_PV_MAPPER_WENDRAMAPPER_H

#include "Framework/components/TraceSource.h"
#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/core/ChannelHandler.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/mapper/LegacyMasterAdapter.h"
#include "Framework/pv/mapper/MapperDVMNode.h"
#include "Framework/pv/mapper/RemapDecisionGroup.h"
#include "Framework/pv/mapper/SingleValueSlave.h"
#include "Framework/pv/routing/BusNode.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tq {
class VOKATraceStub;
}

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

namespace pv {

/// The bus mapper: one input ("wendra_s"), N outputs ("wendra_m"), and a
/// controller on "control" that decides for every transaction that reaches
/// the input where it goes ("remap": an output, 0xFFFFFFFE for an internal
/// slave that completes every access without effect, anything else for one
/// that aborts it), and may change, capture, complete or observe it on the
/// way. Decided routes are kept by the transactions' channels; the
/// controller's decision groups and the bus-map changes from downstream keep
/// them correct. The mapper also relays or handles DVM discovery and snoop
/// requests per its parameters (its DVM node part), passes map changes
/// upstream, takes part in bus topology discovery and reports traffic during
/// reset and potential deadlocks through two trace sources.
///
/// This class holds all of the mapper's logic; pv::WendraMapper<1,N> only
/// adds the N output ports, which it builds before this part and hands over
/// as pointer and count.
///
/// Construction stops the process (fatal message, then abort even when the
/// message receiver returns) when a parameter value is unknown. A debugger's
/// access (attribute bit 18) is routed like any other but counts as no
/// traffic: it neither makes the first reset a fatal error nor is reported
/// as activity during reset.
/// Simulation thread only; the transaction path is re-entrant (the
/// controller may issue further transactions from inside "remap").
class WendraMapperBase : public zg::Component, public MapperDVMNode, public ChannelHandlerBase::Observer
{
public:
    /// "Ravlen.Warning.BusDeadlockDetected": intermediary, interconnect and
    /// slave reset, in that field order.
    class bus_deadlock_trace_t : public trace_source_t<void(bool, bool, bool)>
    {
    public:
        void declareSource() override;
    };

    /// "Ravlen.Error.BusActiveDuringReset", no fields.
    class bus_active_during_reset_t : public trace_source_t<void()>
    {
    public:
        void declareSource() override;
    };

    ~WendraMapperBase() override;

    /// The component's name (the DVM node's getName gives the hierarchical
    /// name to DVM peers).
    using zg::Component::getName;

    Bus& getInput() { return input_; }
    Bus& getOutput(std::uint32_t index) { return outputs_[index]; }
    std::uint32_t getOutputCount() const { return outputCount_; }
    WendraMapperControl& getControl() { return control_; }
    zg::Signal& getResetPort() { return reset_; }
    MapperBusNode& getNode() { return node_; }
    RemapDecisionGroup& getDecisionGroup() { return decisionGroup_; }

    bool inReset() const { return inReset_ != 0; }
    bool resetSeen() const { return resetSeen_ != 0; }
    bool transactionsObserved() const { return transactionsObserved_ != 0; }
    bool forwardedSinceBusMapChange() const { return forwardedSinceBusMapChange_; }

    bus_deadlock_trace_t& getBusDeadlockTrace() { return busDeadlockTrace_; }
    bus_active_during_reset_t& getBusActiveDuringResetTrace() { return busActiveDuringResetTrace_; }
    /// Null when the mapper was built without a simulation context.
    tq::VOKATraceStub* getTraceStub() const { return traceStub_.get(); }

    /// The reset handler: the reset port (Set asserts) and the control
    /// port's "reset" pulse (asserted, then released) call it.
    void setReset(bool asserted);

    /// A bus-map change of [address, address + size - 1] below the mapper:
    /// what "busMapChanged" of any output and "allBusMapChanging" (0, all
    /// ones) run.
    void busMapChangedFromDownstream(std::uint64_t address, std::uint64_t size);

    /// A channel handler of an intermediary route saw its downstream
    /// dispatch end with a reset report: fires the deadlock source.
    void onPotentialDeadlock(bool intermediaryReset, bool interconnectReset, bool slaveReset) override;

protected:
    /// `outputs` points at `outputCount` ports that are already built and
    /// outlive this part. `params` is read during construction only.
    WendraMapperBase(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params,
                     Bus* outputs, std::uint32_t outputCount);

private:
    // "wendra_s" behaviours.
    Tx_Result doReadAccess(DownstreamRequest<AccessRead>* request);
    Tx_Result doWriteAccess(DownstreamRequest<AccessWrite>* request);
    /// Both behaviours: `behaviour` is the output's of the request's
    /// direction.
    template <class Access>
    [[gnu::always_inline]] Tx_Result access(DownstreamRequest<Access>& request,
                                            zg::SlaveConnector<Tx_Result(DownstreamRequest<Access>*)> Bus::*behaviour);
    /// How a behaviour goes on with an access.
    enum class HeldWay : std::uint8_t
    {
        /// route decides: a discovery walk or a reset report may wait, or
        /// no held answer is valid for the access.
        Route,
        /// routeHeld gives the held answer: it files the channel in the
        /// mapper's own group, or somebody observes the windows.
        File,
        /// Given already, edits and narrowing made: the request goes on to
        /// the held target.
        Pass,
        /// As Pass, once fileAndPass has filed the channel in the owner's
        /// group.
        FileAndPass,
    };
    /// The way of `request`; only Pass and FileAndPass change anything. So
    /// the behaviours make no call but their last, and on the Pass way need
    /// no frame of their own.
    template <class Access>
    [[gnu::always_inline]] HeldWay heldWay(DownstreamRequest<Access>& request);
    /// The FileAndPass way after heldWay.
    template <class Access>
    [[gnu::noinline]] Tx_Result fileAndPass(DownstreamRequest<Access>& request);
    /// The routing of both directions: the discovery probe, the traffic
    /// report, then the held answer or the owner's.
    template <class Access>
    [[gnu::noinline]] Tx_Result route(DownstreamRequest<Access>& request);
    /// The route of an access that the owner decides (its `remap` is asked).
    template <class Access>
    [[gnu::noinline]] Tx_Result routeAsking(DownstreamRequest<Access>& request, bool ownGroup);

    /// An answer its owner declared the same for every access, or for every
    /// access with equal attributes (RemapRequest::sameForEveryAccess,
    /// sameForEqualAttributes), given again without asking the owner while
    /// its group keeps the generation and reset count noted in `key`.
    /// `target` null: nothing held.
    struct HeldAnswer
    {
        Bus* target = nullptr;
        /// The owner's group, with a reference held; null when it recorded
        /// none.
        RemapDecisionGroup::RemapDecisionGroup_Impl* group = nullptr;
        RemapDecisionKey key;
        std::uint8_t noTranslation = 0;
        std::uint8_t keepBothDirections = 0;
        /// Held for the accesses of direction `isRead` whose attributes
        /// equal `given` only; they leave with `edited`.
        std::uint8_t forEqualAttributes = 0;
        std::uint8_t isRead = 0;
        TransactionAttributes given;
        TransactionAttributes edited;
    };
    /// After the owner's `remap`: holds its answer when the owner declared
    /// it reusable and it can be given again as it stands (the mapper's own
    /// key, when `ownGroup`, is the first recorded); otherwise holds nothing,
    /// except that an answer held for equal attributes stays while valid.
    void holdAnswer(RemapRequest const& request, Bus* target, bool ownGroup);
    void dropHeldAnswer();
    /// Nothing the held answer depends on changed since (a remap thunk not
    /// chosen yet counts as a change: asking the owner chooses it).
    bool heldAnswerValid()
    {
        return held_.target != nullptr && control_.remap.reachesOnceChosen() &&
               (held_.group == nullptr || (held_.group->generation() == held_.key.generation &&
                                           held_.group->resetCount() == held_.key.resetCount));
    }
    /// The held answer is valid and is the owner's answer for `request`.
    template <class Access>
    bool heldAnswerFor(DownstreamRequest<Access> const& request)
    {
        return heldAnswerValid() && (held_.forEqualAttributes == 0 || (held_.isRead == (Access::isRead ? 1 : 0) &&
                                                                       request.channel->attributes() == held_.given));
    }
    /// Routes `request` as the held answer routed the access it was given
    /// for: the same flags, window narrowing and target, each group filing
    /// the channel.
    template <class Access>
    [[gnu::noinline]] Tx_Result routeHeld(DownstreamRequest<Access>& request, bool ownGroup);
    /// The attribute edit and channel marks of the held answer, made again
    /// on the channel of `request`.
    template <class Access>
    [[gnu::always_inline]] void repeatHeldEdits(DownstreamRequest<Access>& request);

    // "control" behaviours.
    void allBusMapChanging();
    void sendAllBusMapChangingToUpstreamPort(unsigned port);
    void resetPulse();
    // "reset" signal.
    void resetSignal(zg::Signal::State state);

    /// Decodes the four parameters; on an unknown value delivers the fatal
    /// message and stops the process.
    MapperModes readParameters(zg::Params const& params);
    /// The probe of a bus topology discovery: walks every output.
    void discoverOutputs();

    MapperBusNode node_;
    Bus input_;
    Bus* outputs_;
    std::uint32_t outputCount_;
    LegacyMasterAdapter legacy_;
    WendraMapperControl control_;
    zg::Signal reset_;
    RemapDecisionGroup decisionGroup_;
    HeldAnswer held_;
    /// The fallback slaves and the private ports that reach them.
    SingleValueSlave abortSlave_;
    SingleValueSlave ignoreSlave_;
    Bus abortPort_;
    Bus ignorePort_;
    bool forwardedSinceBusMapChange_ = false;
    std::uint8_t inReset_ = 0;
    std::uint8_t transactionsObserved_ = 0;
    std::uint8_t resetSeen_ = 0;
    /// Routes are filed in the mapper's own decision group too: once reset,
    /// or from the start in use_remapdecisiongroup mode.
    std::uint8_t ownGroup_ = 0;
    bus_deadlock_trace_t busDeadlockTrace_;
    bus_active_during_reset_t busActiveDuringResetTrace_;
    std::unique_ptr<tq::VOKATraceStub> traceStub_;
};

/// The N output ports, built before the mapper's logic part so that it can
/// bind and publish them.
template <unsigned N>
struct WendraMapperOutputs
{
    Bus outputs[N];
};

template <unsigned Inputs, unsigned Outputs>
class WendraMapper;

/// The mapper with N outputs (1, 64, 128 or 256 are made by the factories;
/// the one-output mapper serves as a modifier that only alters or observes
/// transactions). The outputs are published as "wendra_m" when N is 1 and
/// as "wendra_m[0]" ... "wendra_m[N-1]" otherwise.
template <unsigned N>
class WendraMapper<1, N> : private WendraMapperOutputs<N>, public WendraMapperBase
{
public:
    WendraMapper(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : WendraMapperOutputs<N>(), WendraMapperBase(instanceName, context, params, this->outputs, N)
    {
    }
    ~WendraMapper() override = default;
};

extern template class WendraMapper<1, 1>;
extern template class WendraMapper<1, 64>;
extern template class WendraMapper<1, 128>;
extern template class WendraMapper<1, 256>;

}  // namespace pv

#endif
