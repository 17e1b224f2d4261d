#ifndef FRAMEWORK_PV_ROUTING_BUSMAPSINGLETON_H
#define FRAMEWORK_PV_ROUTING_BUSMAPSINGLETON_H

#include "Framework/pv/routing/BusNode.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

namespace pv {

/// The process-wide registry of bus discovery: every node and link, the walk
/// state and the listeners of discovery events. One object per process, kept
/// in the singleton table under the name "pv::BusMapSingleton"; the first
/// framework copy that asks makes it, later copies find it, and it is never
/// destroyed (nodes of every copy point into it). Every copy of one build
/// agrees on its layout.
///
/// Threads: the discovery run holds BusDiscoveryMutex; otherwise the registry
/// is used during elaboration and destruction on the simulation thread and
/// has no lock of its own.
class BusMapSingleton
{
public:
    /// Event kinds of raise, in the listeners' terms.
    enum Event : std::uint32_t
    {
        kDiscoverNow = 0,  ///< each master walks from its node
        kCheck = 1,        ///< prune and merge, done after the listeners
        kDiscoveryFinished = 2,
        kQuitRequest = 3,
        kErrorText = 4,
        kWarningText = 5,
        kRunDiscovery = 6,      ///< 0, then 1, then 2
        kRunDiscoveryOnce = 7,  ///< 6 the first time only
    };

    BusMapSingleton() = default;
    BusMapSingleton(BusMapSingleton const&) = delete;
    BusMapSingleton& operator=(BusMapSingleton const&) = delete;

    /// The process's registry, found or made on the first call in this copy.
    /// Any thread; the first call may take the singleton table's lock.
    static BusMapSingleton& instance()
    {
        BusMapSingleton* registry = cached_.load(std::memory_order_acquire);
        return registry != nullptr ? *registry : attach();
    }
    /// False only when this copy is attached and no discovery walk is under
    /// way: linkTarget is then false for every node, so a read handler may
    /// skip instance() and linkTarget and make no call on its hot path but
    /// its last. Any thread, as instance().
    static bool mayLinkTarget()
    {
        BusMapSingleton const* registry = cached_.load(std::memory_order_acquire);
        return registry == nullptr || !registry->walkStack.empty();
    }
    /// Drops this copy's reference at unload; the registry stays for the
    /// other copies (and for nodes that outlive the unload step).
    static void detach();

    /// The discovery check, made by a decoder, mapper or slave at the start of
    /// its read handling: true when a discovery walk is under way, in which
    /// case the read is the walk's probe, this node becomes the probe's target
    /// (or a fan-out is reported) and the component runs its own discovery
    /// step and answers 1. Costs one test of the walk stack otherwise.
    bool linkTarget(BusNode* node)
    {
        if (walkStack.empty())
            return false;
        return linkTargetSlow(node);
    }

    /// Offers the event to the listeners and acts on it (see Event); denied
    /// kinds are dropped, a denied quit request becomes a warning.
    void raise(std::uint32_t kind, char const* text);

    /// The discovery trigger bound to a bus master's reset: holds
    /// BusDiscoveryMutex while it raises kRunDiscoveryOnce, so the first
    /// reset of any master in the process runs the whole discovery.
    static void discoverOnce();

    /// A warning from the walk (kind 5 unless denied).
    void warn(char const* text);

    // The registry's state, in layout order. Shared with other framework
    // copies: change only through the operations of the node classes and
    // of this class.
    std::vector<BusNode*> allNodes;
    std::vector<BusLink*> allLinks;
    /// Nodes the walk made for ports that nobody answered. Never freed.
    std::vector<BusNode*> placeholders;
    std::vector<BusLink*> walkStack;
    std::uint8_t expectingTarget = 0;
    /// In construction order.
    std::vector<BusNode::Handler*> listeners;
    std::uint32_t discoveryDone = 0;
    /// Event kinds that raise ignores; other framework copies may add to it.
    std::set<std::uint32_t> denied;

private:
    static BusMapSingleton& attach();
    bool linkTargetSlow(BusNode* node);
    void check();
    void prune();
    void merge(std::uint32_t kind);

    static std::atomic<BusMapSingleton*> cached_;
};

}  // namespace pv

#endif
