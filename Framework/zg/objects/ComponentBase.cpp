#include "Framework/zg/objects/ComponentBase.h"

#include "Framework/zg/objects/Messages.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/objects/StartupRanks.h"
#include "Framework/zg/support/StartupSequence.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace zg {

namespace {

// The allocation mutex, in zero-initialised storage from its load-time step to
// its release at unload. The pointer is written on the loading thread only.
alignas(std::mutex) unsigned char allocationMutexStorage[sizeof(std::mutex)];
std::atomic<std::mutex*> allocationMutex{nullptr};

// Set once the pair's one-time set-up has run.
std::atomic<bool> objectHeapReady{false};

// The one-time set-up of allocateObject and freeObject. The ordinary heap needs
// no preparation, so the set-up only marks the pair ready; the mutex makes the
// first use from several threads run it once. Outside load to unload only the
// loading thread runs this copy's code, and the path goes without the mutex.
void prepareObjectHeap()
{
    if (objectHeapReady.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> guard;
    if (std::mutex* mutex = allocationMutex.load(std::memory_order_acquire))
        guard = std::unique_lock<std::mutex>(*mutex);
    if (!objectHeapReady.load(std::memory_order_relaxed))
        objectHeapReady.store(true, std::memory_order_release);
}

void makeAllocationMutex()
{
    allocationMutex.store(new (allocationMutexStorage) std::mutex, std::memory_order_release);
}

void releaseAllocationMutex()
{
    std::mutex* mutex = allocationMutex.exchange(nullptr, std::memory_order_acq_rel);
    mutex->~mutex();
}

StartupStep const objectHeapSteps[] = {
    {kRankAllocationMutex, "allocation mutex", &makeAllocationMutex, &releaseAllocationMutex},
};
StartupSteps objectHeapStepsNode{objectHeapSteps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addObjectHeapSteps()
{
    StartupSequence::add(objectHeapStepsNode);
}

}  // namespace

void* allocateObject(std::size_t size)
{
    prepareObjectHeap();
    return ::operator new(size);
}

void freeObject(void* object)
{
    prepareObjectHeap();
    ::operator delete(object);
}

bool allocationMutexExists()
{
    return allocationMutex.load(std::memory_order_acquire) != nullptr;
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

std::string instanceNameFromPath(std::string const& path)
{
    std::size_t const colon = path.rfind(':');
    return colon == std::string::npos ? path : path.substr(colon + 1);
}

std::string hierarchicalNameFromPath(std::string path)
{
    std::size_t const colon = path.rfind(':');
    if (colon != std::string::npos)
        path[colon] = '.';
    return path;
}

std::string pathFromRoot(Node const& node)
{
    Node const* parent = node.getParent();
    if (parent == nullptr)
        return node.getHierarchicalName();
    // The names from the node up to the root's child, then the root's.
    std::vector<std::string> names = {node.getName()};
    for (; parent->getParent() != nullptr; parent = parent->getParent())
        names.push_back(parent->getName());
    std::string path = parent->getHierarchicalName();
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path.append(".").append(*name);
    return path;
}

std::string instancePathBelowRoot(ComponentBase const& component)
{
    std::string const name = component.getHierarchicalName();
    std::size_t const point = name.find('.');
    return point == std::string::npos ? name : name.substr(point + 1);
}

}  // namespace zg
