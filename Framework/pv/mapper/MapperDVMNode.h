#ifndef FRAMEWORK_PV_MAPPER_MAPPERDVMNODE_H
#define FRAMEWORK_PV_MAPPER_MAPPERDVMNODE_H

#include "Framework/pv/core/DVM.h"
#include "Framework/zg/ports/Bus.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace ACE {
class SnoopRequest;
}

namespace zg {
class Component;
}

namespace pv {

class WendraMapperControl;

/// How a mapper treats one kind of traffic crossing it (DVM messages of one
/// direction, upstream snoop requests). 0 stands for a parameter value that
/// was not understood; nothing is bound for it.
enum MapperTrafficMode : std::uint32_t
{
    MapperModeError = 0,
    MapperModeForward = 1,
    MapperModeTerminate = 2,
    MapperModeHandle = 3,
};

/// How a mapper treats bus-map changes arriving from downstream.
enum MapperBusMapChangedMode : std::uint32_t
{
    MapperBusMapChangedError = 0,
    MapperBusMapChangedForward = 1,
    MapperBusMapChangedUseRemapDecisionGroup = 2,
};

/// The four handling modes of a mapper, as its parameters give them.
struct MapperModes
{
    /// MapperTrafficMode values.
    std::uint32_t dvmFromUpstream = MapperModeForward;
    std::uint32_t dvmFromDownstream = MapperModeForward;
    std::uint32_t upstreamSnoopHandling = MapperModeForward;
    /// A MapperBusMapChangedMode value.
    std::uint32_t upstreamBusMapChangedHandling = MapperBusMapChangedForward;
};

/// The mapper as a node of the DVM message network and the keeper of what
/// crosses it besides transactions: DVM node discovery, DVM messages and
/// upstream snoop requests, each forwarded, terminated or handed to the
/// owner over the control port according to the modes.
///
/// Built over ports that belong to the deriving mapper: the constructor only
/// keeps their addresses (they may not be built yet); bindBehaviours() binds
/// them once they are. The ports must outlive this object's bindings.
/// Simulation thread only, apart from construction and binding (elaboration).
class MapperDVMNode : public DVMNode
{
public:
    /// The nodes one discovery found in one direction; it is the visitor the
    /// discovery sends out. Records keep their order of discovery; a node
    /// seen again through the same port under the same key is not added.
    class dvm_node_collection_t : public DVM::UpstreamVisitor, public DVM::DownstreamVisitor
    {
    public:
        explicit dvm_node_collection_t(MapperDVMNode* owningNode) : owner(owningNode) {}

        void visit(DVMNode* node, std::uint32_t key) override;
        std::string ownerName() const override;

        /// "uninitialised" before the first discovery, then one line per
        /// record, each after `prefix`.
        void print(std::ostream& stream, std::string const& prefix) const;
        /// Empties the list (the initialised flag stays).
        void clear() { records.clear(); }

        MapperDVMNode* owner;
        /// The owner's port the visitor is sent through: 0 the input, else
        /// the output index.
        std::uint32_t port = 0;
        std::vector<DVMNodeRecord> records;
        bool initialised = false;
    };

    /// `component` is the mapper (names, the component control "reset");
    /// `outputs` points to `outputCount` output ports in index order.
    MapperDVMNode(zg::Component& component, Bus& input, Bus* outputs, std::size_t outputCount,
                  WendraMapperControl& control);
    ~MapperDVMNode() override;

    /// Binds what the modes ask for: DVM discovery and snoop behaviours of the
    /// input and the outputs (handle), the pass-through between the input and
    /// every output (forward), the control port's getDVMNodesCanSendTo,
    /// getMyArcIdentifier, printDVMNodes, injectSnoopRequest and
    /// injectSnoopRequestOnUpstreamPort, and the component control "reset"
    /// (runs discover()). Call once, at construction, after the ports exist.
    void bindBehaviours(MapperModes const& modes);

    MapperModes const& modes() const { return modes_; }

    // DVMNode
    DVMArc* makeArc(std::uint32_t port) override;
    void acceptDownstreamVisitor(DVM::DownstreamVisitor* visitor, std::uint32_t key) override;
    void acceptUpstreamVisitor(DVM::UpstreamVisitor* visitor, std::uint32_t key) override;
    std::string const& getName() override;
    /// Rebuilds both node lists, then checks that the owner bound what handle
    /// mode needs; when it did not, the process ends with status 1 after the
    /// error text on the standard error stream.
    void discover() override;
    void print(std::ostream& stream, std::string const& prefix) override;
    DVM::error_response_t handleUpstreamDVMMessage(DVMNode* sender, std::uint32_t key, DVM::Message* message) override;
    DVM::error_response_t handleDownstreamDVMMessage(DVMNode* sender, std::uint32_t key,
                                                     DVM::Message* message) override;

    // Control-port behaviours served by the mapper.
    /// False (lists untouched) until the first discovery; then both lists are
    /// replaced by copies of the records.
    bool getDVMNodesCanSendTo(std::vector<DVMNodeRecord>& upstream, std::vector<DVMNodeRecord>& downstream);
    void* getMyArcIdentifier() { return identifier(); }
    void printDVMNodes(std::ostream& stream, std::string const& prefix) { print(stream, prefix); }
    /// Sends the snoop upstream through the input (the debug behaviour when
    /// `debug` is set).
    void injectSnoopRequest(ACE::SnoopRequest* request, bool debug);
    /// The same for input `port`; the mapper has input 0 only.
    void injectSnoopRequestOnUpstreamPort(unsigned port, ACE::SnoopRequest* request, bool debug);

    dvm_node_collection_t const& upstreamNodes() const { return upstreamNodes_; }
    dvm_node_collection_t const& downstreamNodes() const { return downstreamNodes_; }

private:
    void checkOwnerBindings();
    void snoopFromDownstream(ACE::SnoopRequest* request, bool debug);

    zg::Component& component_;
    Bus& input_;
    Bus* outputs_;
    std::size_t outputCount_;
    WendraMapperControl& control_;
    MapperModes modes_;
    /// Filled on the first getName().
    std::string name_;
    std::vector<std::unique_ptr<DVMArc>> arcs_;
    dvm_node_collection_t upstreamNodes_{this};
    dvm_node_collection_t downstreamNodes_{this};
};

}  // namespace pv

#endif
