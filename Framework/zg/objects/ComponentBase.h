#ifndef FRAMEWORK_ZG_OBJECTS_COMPONENTBASE_H
#define FRAMEWORK_ZG_OBJECTS_COMPONENTBASE_H

#include "Framework/zg/objects/Node.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace vexal {
class Plexon;
}

namespace zg {

class Port;

/// Heap functions through which components and component factories are made
/// and freed; they use the ordinary heap. Factories that build a component in
/// memory they allocated themselves use the same pair. Any thread; the first
/// call of either does the pair's one-time set-up under the allocation mutex.
void* allocateObject(std::size_t size);
void freeObject(void* object);
/// Whether this copy's allocation mutex exists: it is made when the library is
/// loaded and destroyed when it is unloaded.
bool allocationMutexExists();

/// The interface of every component: a node that publishes ports under names.
/// Used on the thread that builds and runs the model; nothing is locked.
class ComponentBase : public Node
{
public:
    using PortMap = std::map<std::string, Port*>;
    using VOKAMap = std::map<std::string, vexal::Plexon*>;

    /// As getPort for the name followed by "[index]".
    virtual Port* getIndexedPort(std::string const& name, std::uint32_t index)
    {
        return getPort(indexedPortName(name, index));
    }
    /// The published port of that name. A name that is not published is
    /// reported on standard output with the list of published ports, and the
    /// process-wide null port is returned, never null: connecting to it
    /// connects nothing.
    virtual Port* getPort(std::string const& name) = 0;
    /// As findPort for the name followed by "[index]".
    virtual Port* findIndexedPort(std::string const& name, std::uint32_t index)
    {
        return findPort(indexedPortName(name, index));
    }
    /// The published port of that name, or null; silent.
    virtual Port* findPort(std::string const& name) = 0;

    static void* operator new(std::size_t size) { return allocateObject(size); }
    static void operator delete(void* object) { freeObject(object); }

    /// "name[index]": the name under which an element of a port array is published.
    static std::string indexedPortName(std::string const& name, std::uint32_t index);

protected:
    /// The lookups and the publication that both component bases share, over
    /// the base's own map of published ports.
    Port* lookupPort(PortMap const& ports, std::string const& name) const;
    static Port* findInMap(PortMap const& ports, std::string const& name);
    /// Enters (name, port) unless the name is taken, which is reported on
    /// standard output and keeps the first port. Either way the port takes the
    /// name and this component as its parent. Returns true.
    bool publishInMap(PortMap& ports, std::string const& name, Port* port);
};

/// Marks membership of a multithreading domain; carries nothing.
class MTDomainBase
{};

template <>
struct NodeImplMarker<ComponentBase>
{
    using type = MTDomainBase;
};

/// Instance paths handed to component constructors are
/// "parent-hierarchical-name:child-name" (or a plain name at the top).
/// The local name: the part after the last ":".
std::string instanceNameFromPath(std::string const& path);
/// The hierarchical name: the last ":" becomes ".".
std::string hierarchicalNameFromPath(std::string path);

/// The node's path from the root of its tree ("Meridan.host.cluster0"): the
/// hierarchical name holds only the parent's local name, so two children of
/// the same name under two parents of the same name (the "timer.thread"
/// inside every clock timer thread) would share it. Above the parents it
/// takes the root's hierarchical name; a node without a parent answers its
/// hierarchical name, as before it is adopted.
std::string pathFromRoot(Node const& node);

/// The component's hierarchical name without everything up to and including
/// its first "."; the whole name when it has none. Components prefix their
/// messages with it.
std::string instancePathBelowRoot(ComponentBase const& component);
inline std::string instancePathBelowRoot(ComponentBase const* component)
{
    return instancePathBelowRoot(*component);
}

}  // namespace zg

#endif
