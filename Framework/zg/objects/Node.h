#ifndef FRAMEWORK_ZG_OBJECTS_NODE_H
#define FRAMEWORK_ZG_OBJECTS_NODE_H

#include "Framework/zg/support/TypeName.h"

#include <string>
#include <typeinfo>
#include <utility>

namespace zg {

/// A named object of the model tree: components, ports and connectors.
/// Nodes are built and renamed on the elaborating thread only.
class Node
{
public:
    virtual ~Node();

    virtual std::string const& getName() const = 0;
    /// The dynamic class name, as the run-time type information spells it.
    virtual std::string getTypeName() const = 0;
    virtual Node* getParent() const = 0;
    /// The parent is not owned; it must outlive this node or be reset first.
    virtual void setParent(Node* parent) = 0;
    /// The parent's hierarchical name, ".", and the own name; the own name alone
    /// when there is no parent.
    virtual std::string getHierarchicalName() const = 0;
};

/// The parent's hierarchical name, ".", and the name; the name alone without a
/// parent. NodeImplWithBase answers getHierarchicalName with it.
std::string hierarchicalName(Node const* parent, std::string const& name);

/// What a node implementation derives from besides its interface: nothing for
/// plain nodes. Components add their multithreading-domain marker
/// (ComponentBase.h).
template <class Base>
struct NodeImplMarker
{
    struct type
    {};
};

/// Holds the name and the parent for every concrete node: NodeImplWithBase<Node>
/// for ports and connectors, NodeImplWithBase<ComponentBase> for components.
template <class Base>
class NodeImplWithBase : public Base, public NodeImplMarker<Base>::type
{
public:
    explicit NodeImplWithBase(std::string name = std::string()) : name_(std::move(name)) {}

    std::string const& getName() const override { return name_; }
    std::string getTypeName() const override { return undecoratedTypeName(typeid(*this)); }
    Node* getParent() const override { return parent_; }
    void setParent(Node* parent) override { parent_ = parent; }
    std::string getHierarchicalName() const override { return hierarchicalName(parent_, name_); }

    /// Owners rename what they adopt: a port names its behaviours, a component
    /// names the ports it publishes.
    void setName(std::string name) { name_ = std::move(name); }

private:
    Node* parent_ = nullptr;
    std::string name_;
};

}  // namespace zg

#endif
