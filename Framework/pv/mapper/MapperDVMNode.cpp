/*
 * Lets a bus mapper take part in DVM discovery, DVM messages and snoops between its one input and
 * its outputs. bindBehaviours decides from the modes whether each kind of traffic is connected
 * straight through, handled here or left unbound; handled messages and snoops go to the owner's
 * control port. A reset runs discover, which sends visitors out to fill an upstream and a
 * downstream list and then ends the process if a handled direction has no owner handler.
 * getDVMNodesCanSendTo gives out those lists, so it needs a reset first.
 */
#include "Framework/pv/mapper/MapperDVMNode.h"

#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/pv/mapper/Messages.h"
#include "Framework/zg/objects/Component.h"

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <ostream>

namespace pv {

namespace MapperDVMNode_cpp {

namespace text = msg::dvm;

// Any value other than the three modes gets the same error text here, which is why snoopModeName
// checks for values above MapperModeHandle itself.
char const* trafficModeName(std::uint32_t mode)
{
    switch (mode) {
    case MapperModeForward:
        return msg::mapper::kValueForward;
    case MapperModeTerminate:
        return msg::mapper::kValueTerminate;
    case MapperModeHandle:
        return msg::mapper::kValueHandle;
    default:
        return text::kDVMModeErrorLower;
    }
}

// The snoop mode prints its unset value apart from values out of range.
char const* snoopModeName(std::uint32_t mode)
{
    return mode == MapperModeError    ? text::kDVMModeErrorLower
           : mode <= MapperModeHandle ? trafficModeName(mode)
                                      : text::kDVMModeErrorUpper;
}

char const* busMapChangedModeName(std::uint32_t mode)
{
    switch (mode) {
    case MapperBusMapChangedError:
        return text::kDVMModeErrorLower;
    case MapperBusMapChangedForward:
        return msg::mapper::kValueForward;
    case MapperBusMapChangedUseRemapDecisionGroup:
        return msg::mapper::kValueUseRemapDecisionGroup;
    default:
        return text::kDVMModeErrorUpper;
    }
}

}  // namespace MapperDVMNode_cpp

// Called back for each node that a discovery reaches, and files it under the port that discover
// set beforehand. A node met again with the same port and key is kept once; the same node met
// through ports 0 and 1 gives two records.
void MapperDVMNode::dvm_node_collection_t::visit(DVMNode* node, std::uint32_t key)
{
    for (DVMNodeRecord const& record : records) {
        // Nodes are compared by identifier and not by pointer, so two node objects that report the
        // same identifier count as one.
        if (record.port == port && record.key == key && record.node->identifier() == node->identifier())
            return;
    }
    records.push_back(DVMNodeRecord{owner, node, key, port, 0});
}

std::string MapperDVMNode::dvm_node_collection_t::ownerName() const
{
    return owner->getName();
}

void MapperDVMNode::dvm_node_collection_t::print(std::ostream& stream, std::string const& prefix) const
{
    namespace text = msg::dvm;
    if (!initialised)
        stream << prefix << text::kDVMUninitialised;
    for (DVMNodeRecord const& record : records) {
        stream << prefix << text::kDVMPrintPort << std::setw(3) << record.port << " " << text::kDVMPrintId;
        // The key is printed in decimal whatever base the caller's stream uses, and the saved
        // flags put that base back afterwards.
        std::ios_base::fmtflags const flags = stream.flags();
        stream << std::dec << record.key;
        stream.flags(flags);
        stream << text::kDVMPrintArc << std::setw(12) << static_cast<void const*>(record.node->identifier())
               << text::kDVMPrintName << record.node->getName() << "\n";
    }
}

MapperDVMNode::MapperDVMNode(zg::Component& component, Bus& input, Bus* outputs, std::size_t outputCount,
                             WendraMapperControl& control)
    : component_(component), input_(input), outputs_(outputs), outputCount_(outputCount), control_(control)
{
}

MapperDVMNode::~MapperDVMNode() = default;

void MapperDVMNode::bindBehaviours(MapperModes const& modes)
{
    modes_ = modes;

    // Forwarded kinds only collect bits here and are connected together at the end. A mode that is
    // neither forward nor handle adds no bit and binds nothing, so that traffic stops at the
    // mapper.
    std::uint32_t passThrough = 0;
    if (modes.dvmFromUpstream == MapperModeForward) {
        passThrough |= BusDiscoverDownstreamChildDVMNodes;
    } else if (modes.dvmFromUpstream == MapperModeHandle) {
        // There is only one input, so a visitor from upstream always gets key 0.
        input_.discoverDownstreamChildDVMNodes.bind(this, [](void* self, DVM::DownstreamVisitor* visitor) {
            static_cast<MapperDVMNode*>(self)->acceptDownstreamVisitor(visitor, 0);
        });
    }
    if (modes.dvmFromDownstream == MapperModeForward) {
        passThrough |= BusDiscoverUpstreamParentDVMNodes;
    } else if (modes.dvmFromDownstream == MapperModeHandle) {
        // Each output is reached through its own arc, which carries its index
        // as the key the visitor records.
        for (std::size_t i = 0; i < outputCount_; ++i) {
            // The callback receives a single context pointer, so the output's index has to travel
            // inside the arc. A visitor that comes through output 2 therefore records this node
            // with key 2.
            outputs_[i].discoverUpstreamParentDVMNodes.bind(makeArc(static_cast<std::uint32_t>(i)),
                                                            [](void* context, DVM::UpstreamVisitor* visitor) {
                                                                auto* arc = static_cast<DVMArc*>(context);
                                                                arc->node->acceptUpstreamVisitor(visitor, arc->port);
                                                            });
        }
    }
    if (modes.upstreamSnoopHandling == MapperModeForward) {
        passThrough |= BusAceSnoopRequest | BusDebugACESnoopRequest;
    } else if (modes.upstreamSnoopHandling == MapperModeHandle) {
        for (std::size_t i = 0; i < outputCount_; ++i) {
            outputs_[i].aceSnoopRequest.bind(this, [](void* self, ACE::SnoopRequest* request) {
                static_cast<MapperDVMNode*>(self)->snoopFromDownstream(request, false);
            });
            outputs_[i].debugACESnoopRequest.bind(this, [](void* self, ACE::SnoopRequest* request) {
                static_cast<MapperDVMNode*>(self)->snoopFromDownstream(request, true);
            });
        }
    }
    // One connection per output carries all the collected bits, so the input reaches every output
    // for each forwarded kind.
    if (passThrough != 0) {
        for (std::size_t i = 0; i < outputCount_; ++i)
            connectSelected(input_, &outputs_[i], passThrough);
    }

    // These are bound whatever the modes are, so the owner can ask for nodes or inject snoops even
    // when traffic is only forwarded.
    control_.getDVMNodesCanSendTo.bindMember<&MapperDVMNode::getDVMNodesCanSendTo>(this);
    control_.getMyArcIdentifier.bindMember<&MapperDVMNode::getMyArcIdentifier>(this);
    control_.printDVMNodes.bindMember<&MapperDVMNode::printDVMNodes>(this);
    control_.injectSnoopRequest.bindMember<&MapperDVMNode::injectSnoopRequest>(this);
    control_.injectSnoopRequestOnUpstreamPort.bindMember<&MapperDVMNode::injectSnoopRequestOnUpstreamPort>(this);
    // Discovery runs again on each reset, so the lists follow the connections as they are at that
    // time.
    component_.getControlPort().reset.bind(this,
                                           [](void* self, int) { static_cast<MapperDVMNode*>(self)->discover(); });
}

DVMArc* MapperDVMNode::makeArc(std::uint32_t port)
{
    // Each arc is its own heap object, so the address given to an output's binding stays valid
    // when the container grows. The arcs must live as long as those bindings.
    arcs_.push_back(std::make_unique<DVMArc>(DVMArc{this, port}));
    return arcs_.back().get();
}

void MapperDVMNode::acceptDownstreamVisitor(DVM::DownstreamVisitor* visitor, std::uint32_t key)
{
    // The visitor is given this node and is not passed on to the outputs, so a discovery from
    // upstream ends at the mapper and does not see the nodes behind it.
    visitor->visit(this, key);
}

void MapperDVMNode::acceptUpstreamVisitor(DVM::UpstreamVisitor* visitor, std::uint32_t key)
{
    visitor->visit(this, key);
}

std::string const& MapperDVMNode::getName()
{
    // The name is looked up on first use and then kept, which also lets the method return a
    // reference that outlives the call.
    if (name_.empty())
        name_ = component_.getHierarchicalName();
    return name_;
}

void MapperDVMNode::discover()
{
    // Emptied first, so that nodes found by an earlier reset do not stay in the lists after they
    // have gone.
    upstreamNodes_.clear();
    downstreamNodes_.clear();

    // Marked even if no upstream node can be reached: an empty list is then a known result, unlike
    // one that was never filled.
    upstreamNodes_.initialised = true;
    if (input_.discoverUpstreamParentDVMNodes.reachesImplementation()) {
        upstreamNodes_.port = 0;
        input_.discoverUpstreamParentDVMNodes(&upstreamNodes_);
        for (DVMNodeRecord& record : upstreamNodes_.records)
            record.upstream = 1;
    }

    for (std::size_t i = 0; i < outputCount_; ++i) {
        downstreamNodes_.initialised = true;
        Bus& output = outputs_[i];
        if (!output.discoverDownstreamChildDVMNodes.reachesImplementation())
            continue;
        // Must be set before the call below, because visit reads it from the collection for each
        // node that reports back.
        downstreamNodes_.port = static_cast<std::uint32_t>(i);
        output.discoverDownstreamChildDVMNodes(&downstreamNodes_);
        for (DVMNodeRecord& record : downstreamNodes_.records)
            record.upstream = 0;
    }

    // Checking at reset and not in bindBehaviours leaves the owner time to bind its handlers in
    // between.
    checkOwnerBindings();
}

void MapperDVMNode::checkOwnerBindings()
{
    namespace text = msg::dvm;
    bool const upstreamHandled = modes_.dvmFromUpstream == MapperModeHandle;
    bool const downstreamHandled = modes_.dvmFromDownstream == MapperModeHandle;
    // Only the handle mode sends messages to the owner, so forwarded or terminated directions need
    // no handler.
    if (!upstreamHandled && !downstreamHandled)
        return;
    std::string problems;
    // Both directions are tested before anything is printed, so a single message names every
    // missing handler.
    if (downstreamHandled && control_.handleUpstreamDVMMessageFromDownstream.isUnbound())
        problems += text::kDVMUnboundFromDownstream;
    if (upstreamHandled && control_.handleDownstreamDVMMessageFromUpstream.isUnbound())
        problems += text::kDVMUnboundFromUpstream;
    if (problems.empty())
        return;
    // The owner asked for DVM messages it cannot take: no component message
    // (a receiver could let the run go on without them), the process ends.
    std::cerr << getName() << text::kDVMBindingErrorBegin << problems << text::kDVMBindingErrorEnd << std::endl;
    std::exit(1);
}

void MapperDVMNode::print(std::ostream& stream, std::string const& prefix)
{
    using namespace MapperDVMNode_cpp;
    stream << getName() << text::kDVMPrintFromUpstream << trafficModeName(modes_.dvmFromUpstream)
           << text::kDVMPrintFromDownstream << trafficModeName(modes_.dvmFromDownstream) << text::kDVMPrintSnoopHandling
           << snoopModeName(modes_.upstreamSnoopHandling) << text::kDVMPrintBusMapChangedHandling
           << busMapChangedModeName(modes_.upstreamBusMapChangedHandling);
    if (!control_.handleUpstreamDVMMessageFromDownstream.isUnbound())
        stream << text::kDVMPrintUpstreamImplemented;
    if (!control_.handleDownstreamDVMMessageFromUpstream.isUnbound())
        stream << text::kDVMPrintDownstreamImplemented;
    // Each list is indented four spaces deeper than its heading, whatever prefix the caller
    // passed.
    std::string const longer = prefix + "    ";
    stream << "\n" << prefix << text::kDVMPrintUpstreamNodes;
    upstreamNodes_.print(stream, longer);
    stream << "\n" << prefix << text::kDVMPrintDownstreamNodes;
    downstreamNodes_.print(stream, longer);
}

DVM::error_response_t MapperDVMNode::handleUpstreamDVMMessage(DVMNode* sender, std::uint32_t key, DVM::Message* message)
{
    // An upstream message enters from the downstream side, which the handler's name reflects. The
    // owner receives the sender's identifier, or null without a sender, and its answer goes back
    // unchanged.
    return control_.handleUpstreamDVMMessageFromDownstream(key, sender != nullptr ? sender->identifier() : nullptr,
                                                           message);
}

DVM::error_response_t MapperDVMNode::handleDownstreamDVMMessage(DVMNode* sender, std::uint32_t key,
                                                                DVM::Message* message)
{
    return control_.handleDownstreamDVMMessageFromUpstream(key, sender != nullptr ? sender->identifier() : nullptr,
                                                           message);
}

bool MapperDVMNode::getDVMNodesCanSendTo(std::vector<DVMNodeRecord>& upstream, std::vector<DVMNodeRecord>& downstream)
{
    // Until both lists are initialised the caller's vectors are left as they were. After that they
    // receive copies, so a later reset does not change what the caller holds.
    if (!upstreamNodes_.initialised || !downstreamNodes_.initialised)
        return false;
    upstream = upstreamNodes_.records;
    downstream = downstreamNodes_.records;
    return true;
}

void MapperDVMNode::injectSnoopRequest(ACE::SnoopRequest* request, bool debug)
{
    // The flag picks the channel, and a snoop is dropped silently when nothing upstream implements
    // that channel.
    auto& behaviour = debug ? input_.debugACESnoopRequest : input_.aceSnoopRequest;
    if (behaviour.reachesImplementation())
        behaviour(request);
}

void MapperDVMNode::injectSnoopRequestOnUpstreamPort(unsigned port, ACE::SnoopRequest* request, bool debug)
{
    // The mapper has one upstream port, so a request for any other number is ignored.
    if (port == 0)
        injectSnoopRequest(request, debug);
}

void MapperDVMNode::snoopFromDownstream(ACE::SnoopRequest* request, bool debug)
{
    // The snoop bindings of all outputs end here. The owner learns from the flag which channel was
    // used, but not which output the snoop came from.
    control_.handleSnoopRequest(request, debug);
}

}  // namespace pv
