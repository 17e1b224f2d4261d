#include "Framework/pv/routing/BusMapSingleton.h"

#include "Framework/pv/routing/BusDiscoveryMutex.h"
#include "Framework/pv/routing/Messages.h"
#include "Framework/pv/routing/TopologyLists.h"
#include "Framework/zg/support/SingletonTable.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace pv {

namespace {

namespace text = msg::routing;
using topology::eraseFirst;

// The registry's name in the singleton table, the same in every framework copy.
constexpr char const kRegistryKey[] = "pv::BusMapSingleton";

// Runs under the singleton table's lock.
void* createRegistry()
{
    return new BusMapSingleton;
}

// This copy holds one reference from its first use until its unload step.
bool referenceHeld = false;

}  // namespace

std::atomic<BusMapSingleton*> BusMapSingleton::cached_{nullptr};

BusMapSingleton& BusMapSingleton::attach()
{
    auto* registry = static_cast<BusMapSingleton*>(ProcessSingleton::findOrInsertEntry(kRegistryKey, &createRegistry));
    BusMapSingleton* expected = nullptr;
    // One reference per copy: a thread that lost the race gives its own back.
    if (cached_.compare_exchange_strong(expected, registry))
        referenceHeld = true;
    else
        ProcessSingleton::releaseEntry(kRegistryKey);
    return *cached_.load(std::memory_order_acquire);
}

void BusMapSingleton::detach()
{
    // The pointer stays cached: nodes destroyed after this step still reach
    // the registry, which is never freed.
    if (cached_.load(std::memory_order_acquire) != nullptr && referenceHeld) {
        referenceHeld = false;
        ProcessSingleton::releaseEntry(kRegistryKey);
    }
}

bool BusMapSingleton::linkTargetSlow(BusNode* node)
{
    BusLink* const top = walkStack.back();
    if (expectingTarget != 0) {
        top->target = node;
        expectingTarget = 0;
        return true;
    }
    // The link was answered already: its source reaches a second node.
    std::string warning = text::kFanOut;
    if (top->source != nullptr && !top->source->getName().empty()) {
        warning += text::kFanOutMaster;
        warning += top->source->getName();
    }
    if (top->target != nullptr && !top->target->getName().empty()) {
        warning += text::kFanOutSlave;
        warning += top->target->getName();
    }
    if (node != nullptr && !node->getName().empty()) {
        warning += text::kFanOutNode;
        warning += node->getName();
    }
    warning += text::kLineEnd;
    warn(warning.c_str());
    return true;
}

void BusMapSingleton::warn(char const* text)
{
    raise(kWarningText, text);
}

void BusMapSingleton::raise(std::uint32_t kind, char const* text)
{
    for (;;) {
        if (denied.count(kind) != 0) {
            if (kind != kQuitRequest)
                return;
            kind = kWarningText;
            text = text::kQuitDenied;
            continue;
        }
        bool const firstHandlerOnly = kind == kQuitRequest || kind == kErrorText || kind == kWarningText;
        bool handled = false;
        // Listeners may come and go while they handle an event: the length is
        // read again before each step.
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            if (listeners[i]->handle(kind, text)) {
                handled = true;
                if (firstHandlerOnly)
                    break;
            }
        }
        switch (kind) {
        case kCheck:
            check();
            return;
        case kErrorText:
            if (!handled)
                std::fprintf(stderr, text::kUnhandledError, text != nullptr ? text : "");
            return;
        case kWarningText:
            if (!handled)
                std::fprintf(stderr, text::kUnhandledWarning, text != nullptr ? text : "");
            return;
        case kRunDiscovery:
            raise(kDiscoverNow, nullptr);
            raise(kCheck, nullptr);
            kind = kDiscoveryFinished;
            text = nullptr;
            continue;
        case kRunDiscoveryOnce:
            if (discoveryDone != 0)
                return;
            discoveryDone = 1;
            kind = kRunDiscovery;
            text = nullptr;
            continue;
        default:
            return;
        }
    }
}

void BusMapSingleton::discoverOnce()
{
    BusDiscoveryMutex& mutex = BusDiscoveryMutex::instance();
    os_lock_guard const guard(mutex.mutex, "bus discovery");
    instance().raise(kRunDiscoveryOnce, nullptr);
}

void BusMapSingleton::check()
{
    prune();
    merge(kBusNodeMergedFirst);
    merge(kBusNodeMergedSecond);
}

void BusMapSingleton::prune()
{
    std::vector<BusNode*> linked;
    for (BusLink const* link : allLinks) {
        if (link->target == nullptr)
            continue;
        linked.push_back(link->target);
        if (link->source != nullptr)
            linked.push_back(link->source);
    }
    std::sort(linked.begin(), linked.end());
    auto const unlinked = [&linked](BusNode* node) { return !std::binary_search(linked.begin(), linked.end(), node); };
    allNodes.erase(std::remove_if(allNodes.begin(), allNodes.end(), unlinked), allNodes.end());
}

void BusMapSingleton::merge(std::uint32_t kind)
{
    // The first node of each name carries the group's links.
    std::map<std::string, BusNode*> keeper;
    std::vector<BusNode*> merged;
    for (BusNode* node : allNodes) {
        if (node->getNodeType() != kind)
            continue;
        auto const inserted = keeper.emplace(node->getName(), node);
        if (!inserted.second)
            merged.push_back(node);
    }
    for (BusNode* node : merged) {
        BusNode* const into = keeper[node->getName()];
        for (BusLink* link : allLinks) {
            if (link->source == node) {
                link->source = into;
                eraseFirst(node->getRecord().outgoing, link);
                into->getRecord().outgoing.push_back(link);
            }
            if (link->target == node) {
                link->target = into;
                eraseFirst(node->getRecord().incoming, link);
                into->getRecord().incoming.push_back(link);
            }
        }
        eraseFirst(allNodes, node);
    }
}

}  // namespace pv
