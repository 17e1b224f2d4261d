#ifndef FRAMEWORK_PV_CORE_DVM_H
#define FRAMEWORK_PV_CORE_DVM_H

#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// The DVM (distributed virtual memory) message network: nodes that exchange
// maintenance messages (TLB invalidations and the like) find each other by
// sending visitors through the bus ports' discovery behaviours. The bus
// library only carries messages and visitors; what a message says is the
// business of the nodes that send and receive it.

class DVMNode;

namespace DVM {

/// A DVM message; the network's message kinds derive from it. Passed by
/// pointer and never copied by the bus library.
class Message
{
public:
    virtual ~Message() = default;
};

/// Carried upstream by "discoverUpstreamParentDVMNodes": every node it
/// reaches calls visit with itself and the key under which the visitor's
/// owner knows it. Virtual slot order: destructor, visit, ownerName.
class UpstreamVisitor
{
public:
    virtual ~UpstreamVisitor() = default;
    virtual void visit(DVMNode* node, std::uint32_t key) = 0;
    /// The name of the node that sent the visitor.
    virtual std::string ownerName() const = 0;
};

/// The same, carried downstream by "discoverDownstreamChildDVMNodes".
class DownstreamVisitor
{
public:
    virtual ~DownstreamVisitor() = default;
    virtual void visit(DVMNode* node, std::uint32_t key) = 0;
    virtual std::string ownerName() const = 0;
};

}  // namespace DVM

/// A reachable point of a DVM node: the node with the index of one of its
/// ports, so that a bus behaviour handed only a visitor still knows which
/// port it came through.
struct DVMArc
{
    DVMNode* node;
    std::uint32_t port;
};

/// A node of the DVM message network. Virtual slot order: makeArc,
/// acceptDownstreamVisitor, acceptUpstreamVisitor, getName, discover, print,
/// handleUpstreamDVMMessage, handleDownstreamDVMMessage, identifier,
/// destructor. Simulation thread only.
class DVMNode
{
public:
    DVMNode() = default;
    DVMNode(DVMNode const&) = delete;
    DVMNode& operator=(DVMNode const&) = delete;

    /// A new arc {this, port}, owned by the node.
    virtual DVMArc* makeArc(std::uint32_t port) = 0;
    virtual void acceptDownstreamVisitor(DVM::DownstreamVisitor* visitor, std::uint32_t key) = 0;
    virtual void acceptUpstreamVisitor(DVM::UpstreamVisitor* visitor, std::uint32_t key) = 0;
    virtual std::string const& getName() = 0;
    /// Finds the nodes reachable from this one.
    virtual void discover() = 0;
    /// Writes the node's settings and the nodes it found, each line after
    /// `prefix`.
    virtual void print(std::ostream& stream, std::string const& prefix) = 0;
    /// A message from `sender`, which knows this node under `key`, travelling
    /// upstream (towards the masters) or downstream.
    virtual DVM::error_response_t handleUpstreamDVMMessage(DVMNode* sender, std::uint32_t key,
                                                           DVM::Message* message) = 0;
    virtual DVM::error_response_t handleDownstreamDVMMessage(DVMNode* sender, std::uint32_t key,
                                                             DVM::Message* message) = 0;
    /// The node's identity (its arc identifier).
    virtual void* identifier() { return this; }
    virtual ~DVMNode() = default;
};

namespace pv {

/// One node found by a discovery.
struct DVMNodeRecord
{
    /// The node that ran the discovery.
    DVMNode* discoverer = nullptr;
    DVMNode* node = nullptr;
    /// The key the found node presented (the index of its own port on that
    /// arc).
    std::uint32_t key = 0;
    /// The discoverer's port it was found through: 0 for the input, the
    /// output index otherwise.
    std::uint32_t port = 0;
    /// 1 in the upstream list, 0 in the downstream list.
    std::uint8_t upstream = 0;
};

}  // namespace pv

#endif
