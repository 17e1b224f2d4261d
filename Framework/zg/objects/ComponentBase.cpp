#include "Framework/zg/objects/ComponentBase.h"

#include "Framework/zg/objects/Messages.h"
#include "Framework/zg/objects/Port.h"

#include <cassert>
#include <cstdio>
#include <new>

namespace zg {

void* allocateObject(std::size_t size)
{
    return ::operator new(size);
}

void freeObject(void* object)
{
    ::operator delete(object);
}

std::string ComponentBase::indexedPortName(std::string const& name, std::uint32_t index)
{
    return name + "[" + std::to_string(index) + "]";
}

Port* ComponentBase::findInMap(PortMap const& ports, std::string const& name)
{
    auto it = ports.find(name);
    return it != ports.end() ? it->second : nullptr;
}

Port* ComponentBase::lookupPort(PortMap const& ports, std::string const& name) const
{
    if (Port* port = findInMap(ports, name))
        return port;
    std::printf(msg::kFindPortFailed, name.c_str(), getHierarchicalName().c_str(), getTypeName().c_str());
    std::fputs(msg::kPublishedPortsAre, stdout);
    for (auto const& entry : ports)
        std::printf(msg::kPublishedPortEntry, entry.first.c_str(), entry.second->getTypeName().c_str());
    std::fflush(stdout);
    return Port::nullPort();
}

bool ComponentBase::publishInMap(PortMap& ports, std::string const& name, Port* port)
{
    assert(port != nullptr);
    auto const inserted = ports.emplace(name, port);
    if (!inserted.second) {
        std::printf(msg::kPublishPortExists, name.c_str(), port->getHierarchicalName().c_str(),
                    static_cast<void*>(port));
        std::fflush(stdout);
    }
    port->setName(name);
    port->setParent(this);
    return true;
}

std::string instancePathBelowRoot(ComponentBase const& component)
{
    std::string const name = component.getHierarchicalName();
    std::size_t const point = name.find('.');
    return point == std::string::npos ? name : name.substr(point + 1);
}

}  // namespace zg
