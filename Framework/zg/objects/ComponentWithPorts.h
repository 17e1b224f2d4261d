#ifndef FRAMEWORK_ZG_OBJECTS_COMPONENTWITHPORTS_H
#define FRAMEWORK_ZG_OBJECTS_COMPONENTWITHPORTS_H

#include "Framework/zg/objects/ComponentBase.h"

#include <list>
#include <string>

namespace zg {

/// The base of generated components: published ports, debug interfaces and
/// the owned child components. The generated-component base binds the
/// lifecycle on top of it (the three hooks below). Used on the thread that
/// builds and runs the model.
class ComponentWithPorts : public NodeImplWithBase<ComponentBase>
{
public:
    explicit ComponentWithPorts(std::string name);
    /// Deletes the child components in list order.
    ~ComponentWithPorts() override;
    ComponentWithPorts(ComponentWithPorts const&) = delete;
    ComponentWithPorts& operator=(ComponentWithPorts const&) = delete;

    Port* getPort(std::string const& name) override;
    Port* findPort(std::string const& name) override;

    /// A child was appended to the child list; nothing here.
    virtual void subcomponentAdded(ComponentBase* child);
    /// A child is being taken away; nothing here.
    virtual void subcomponentRemoved(ComponentBase* child);
    /// Passes a collection on below the component; nothing here.
    virtual void collectMoreVOKAInterfaces(VOKAMap& map, std::string const& prefix);
    /// Enters each own debug interface, in key order, under prefix + key where
    /// that name is still free; then collectMoreVOKAInterfaces.
    virtual void collectVOKAInterfaces(VOKAMap& map, std::string const& prefix);

    /// Publishes the port under the name, renames it and becomes its parent.
    /// A name already taken keeps its first port (reported on standard
    /// output). The port is not owned. Returns true.
    bool publishPeerPort(std::string const& name, Port* port);
    bool publishPort(std::string const& name, Port* port) { return publishPeerPort(name, port); }
    /// Publishes under "name[index]".
    bool publishIndexedPeerPort(std::string const& name, std::uint32_t index, Port* port);
    bool publishIndexedPort(std::string const& name, std::uint32_t index, Port* port)
    {
        return publishIndexedPeerPort(name, index, port);
    }

    PortMap const& getPublishedPorts() const { return ports_; }
    std::list<ComponentBase*> const& getChildren() const { return children_; }

protected:
    /// The generated-component base fills these; children are owned.
    VOKAMap& vokaInterfaces() { return vokaInterfaces_; }
    std::list<ComponentBase*>& children() { return children_; }

private:
    PortMap ports_;
    VOKAMap vokaInterfaces_;
    std::list<ComponentBase*> children_;
};

}  // namespace zg

#endif
