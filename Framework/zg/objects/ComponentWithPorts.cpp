#include "Framework/zg/objects/ComponentWithPorts.h"

#include <utility>

namespace zg {

ComponentWithPorts::ComponentWithPorts(std::string name) : NodeImplWithBase(std::move(name)) {}

ComponentWithPorts::~ComponentWithPorts()
{
    for (ComponentBase* child : children_)
        delete child;
}

Port* ComponentWithPorts::getPort(std::string const& name)
{
    return lookupPort(ports_, name);
}

Port* ComponentWithPorts::findPort(std::string const& name)
{
    return findInMap(ports_, name);
}

void ComponentWithPorts::subcomponentAdded(ComponentBase*) {}

void ComponentWithPorts::subcomponentRemoved(ComponentBase*) {}

void ComponentWithPorts::collectMoreVOKAInterfaces(VOKAMap&, std::string const&) {}

void ComponentWithPorts::collectVOKAInterfaces(VOKAMap& map, std::string const& prefix)
{
    for (auto const& entry : vokaInterfaces_)
        map.emplace(prefix + entry.first, entry.second);
    collectMoreVOKAInterfaces(map, prefix);
}

bool ComponentWithPorts::publishPeerPort(std::string const& name, Port* port)
{
    return publishInMap(ports_, name, port);
}

bool ComponentWithPorts::publishIndexedPeerPort(std::string const& name, std::uint32_t index, Port* port)
{
    return publishPeerPort(indexedPortName(name, index), port);
}

}  // namespace zg
