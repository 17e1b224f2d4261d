#ifndef FRAMEWORK_PV_ROUTING_BUSNODE_H
#define FRAMEWORK_PV_ROUTING_BUSNODE_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// The bus topology: every bus master, decoder, mapper and slave owns one node;
// a discovery run walks from the masters down their bus ports and joins the
// nodes by links. Nodes, links and the walk state live in the process-wide
// BusMapSingleton, so buses that cross framework copies are walked as one.
// Nodes are built, walked and destroyed on the simulation thread (or during
// elaboration); the discovery run holds BusDiscoveryMutex.

namespace pv {

class Bus;
class BusNode;

/// The kinds getNodeType answers. Kinds 2, 6 and 7 belong to node classes of
/// other framework copies; the registry merges same-named nodes of 6 and 7.
enum BusNodeKind : std::uint32_t
{
    kBusNodePlaceholder = 0,
    kBusNodeMaster = 1,
    kBusNodeDecoder = 3,
    kBusNodeMapper = 4,
    kBusNodeSlave = 5,
    kBusNodeMergedFirst = 6,
    kBusNodeMergedSecond = 7,
};

/// One edge of the topology: from the node whose port was walked to the node
/// that answered the probe (null until one answers). Owned by the registry and
/// never freed; a destroyed node leaves null in its place.
struct BusLink
{
    BusNode* source = nullptr;
    BusNode* target = nullptr;
    /// Nonzero when the source port's "aceSnoopRequest" behaviour is bound.
    std::uint32_t snoop = 0;
    /// The decoder output's range (first address, exclusive end) and target
    /// base; the defaults cover the whole address space untranslated.
    std::uint64_t base = 0;
    std::uint64_t end = ~std::uint64_t{0};
    std::uint64_t offset = 0;
};

/// A node's place in the topology. Owned by its node.
struct BusNodeRecord
{
    BusNode* node = nullptr;
    std::vector<BusLink*> outgoing;
    std::vector<BusLink*> incoming;
    /// How many walks currently pass through the node.
    std::uint32_t active = 0;
    std::uint8_t loopReported = 0;
};

class BusNode
{
public:
    /// A listener of discovery events (BusMapSingleton::raise). Enters the
    /// registry's listener list when constructed and leaves it when destroyed.
    class Handler
    {
    public:
        Handler();
        virtual ~Handler();
        Handler(Handler const&) = delete;
        Handler& operator=(Handler const&) = delete;

        /// True when the event was handled; for quit, error and warning events
        /// the first listener that handles one ends the offer.
        virtual bool handle(std::uint32_t kind, char const* text) = 0;
    };

    /// Enters the node in the registry's list of all nodes.
    BusNode();
    /// Gives up the node's place: every link naming it gets null there.
    virtual ~BusNode();
    BusNode(BusNode const&) = delete;
    BusNode& operator=(BusNode const&) = delete;

    virtual std::uint32_t getNodeType() const;
    /// The node interface's revision: 2 in every class.
    virtual std::uint32_t getNodeRevision() const;
    virtual bool isMaster() const;
    /// Writes the node's own details (nothing for most kinds).
    virtual void describe(std::ostream& out) const;

    /// The walk step of a master, decoder or mapper over one of its
    /// master-side bus ports: sends a discovery probe down the port (when its
    /// "doReadAccess" is bound) and returns the link to what answered, or null
    /// when this node was discovered already or the walk came back to it (a
    /// bus loop, warned about once per node, naming componentName when given).
    /// The caller fills the link's range fields.
    BusLink* discover(Bus* port, char const* componentName);

    /// Stores the name when none was stored yet and no walk passes through the
    /// node; with cutAtLastPoint the name ends before the text's last '.'. A
    /// node counts as named, and so as discovered, from the first call with a
    /// non-empty text, even when the cut leaves nothing.
    void setName(std::string const& text, bool cutAtLastPoint);
    std::string const& getName() const { return name_; }
    bool isNamed() const { return named_; }

    BusNodeRecord& getRecord() { return *record_; }
    BusNodeRecord const& getRecord() const { return *record_; }

private:
    friend class BusMapSingleton;

    /// False when the node was discovered already or is on the current path
    /// (then a loop); true when the probe is to be sent.
    bool enter(bool walk, bool snoop, char const* componentName);
    /// The link made by the matching enter, joined into the node lists; null
    /// for an inner or a named node.
    BusLink* leave();

    BusNodeRecord* record_;
    std::string name_;
    bool named_ = false;
};

class MasterBusNode : public BusNode
{
public:
    std::uint32_t getNodeType() const override;
    bool isMaster() const override;
};

/// Describes itself as "ports = " and the number of outputs the decoder found
/// non-empty at its discovery step.
class DecoderBusNode : public BusNode
{
public:
    std::uint32_t getNodeType() const override;
    void describe(std::ostream& out) const override;

    void setPorts(std::uint32_t ports) { ports_ = ports; }
    std::uint32_t getPorts() const { return ports_; }

private:
    std::uint32_t ports_ = 0;
};

class MapperBusNode : public BusNode
{
public:
    std::uint32_t getNodeType() const override;
};

/// Describes itself as "size = " and the slave's size, then the range of each
/// incoming link.
class SlaveBusNode : public BusNode
{
public:
    std::uint32_t getNodeType() const override;
    void describe(std::ostream& out) const override;

    void setSize(std::uint64_t size) { size_ = size; }
    std::uint64_t getSize() const { return size_; }

private:
    std::uint64_t size_ = 0;
};

}  // namespace pv

#endif
