// The bus map registry and the bus discovery mutex are made when the library
// is loaded, and two framework copies in one process share them: a node made
// by one copy is seen by the other, and events raised by one reach the
// listeners of the other.

#include "Framework/pv/routing/BusDiscoveryMutex.h"
#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/routing/BusNode.h"
#include "Framework/pv/routing/RoutingStartup.h"
#include "Framework/zg/support/SingletonTable.h"

#include <algorithm>
#include <cstdint>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>

namespace routing_test {
namespace {

std::int64_t referencesOf(char const* key)
{
    ProcessSingleton::SingletonTable* table = ProcessSingleton::getSingletonTable();
    os_lock_guard guard(table->lock, "bus map sharing test");
    ProcessSingleton::TableEntry* entry = table->map.find(key);
    return entry != nullptr ? entry->count : 0;
}

class CountingHandler : public pv::BusNode::Handler
{
public:
    bool handle(std::uint32_t kind, char const*) override
    {
        finished += kind == pv::BusMapSingleton::kDiscoveryFinished ? 1 : 0;
        return false;
    }
    int finished = 0;
};

struct Copy
{
    Copy() : handle(dlopen(ROUTING_COPY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Copy()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    template <class F>
    F* symbol(char const* name)
    {
        return reinterpret_cast<F*>(dlsym(handle, name));
    }
    void* handle;
};

// Runs first: nothing in this process has asked for either object yet.
TEST(BusMapSharing, TheLoadTimeStepsMadeTheRegistryAndTheMutex)
{
    ASSERT_EQ(4u, pv::routingStartupSteps.count);
    EXPECT_EQ(1, referencesOf("pv::BusMapSingleton"));
    EXPECT_EQ(1, referencesOf("BusDiscoveryMutex"));
}

TEST(BusMapSharing, ASecondCopySharesTheRegistryAndTheMutex)
{
    pv::BusMapSingleton& registry = pv::BusMapSingleton::instance();
    BusDiscoveryMutex& mutex = BusDiscoveryMutex::instance();
    Copy copy;
    ASSERT_NE(nullptr, copy.handle) << dlerror();

    EXPECT_EQ(&registry, copy.symbol<void*()>("copy_busMap")());
    EXPECT_EQ(&mutex, copy.symbol<void*()>("copy_discoveryMutex")());
    EXPECT_EQ(2, referencesOf("pv::BusMapSingleton"));
    EXPECT_EQ(2, referencesOf("BusDiscoveryMutex"));

    auto* node = static_cast<pv::BusNode*>(
        copy.symbol<void*(char const*, std::uint64_t)>("copy_makeSlaveNode")("top.ram.bus", 0x1000));
    ASSERT_NE(registry.allNodes.end(), std::find(registry.allNodes.begin(), registry.allNodes.end(), node));
    EXPECT_EQ(5u, node->getNodeType());
    EXPECT_EQ("top.ram", node->getName());
    std::ostringstream description;
    node->describe(description);
    EXPECT_EQ("size = 0x0000000000001000", description.str());

    CountingHandler listener;
    copy.symbol<void(std::uint32_t, char const*)>("copy_raise")(pv::BusMapSingleton::kRunDiscovery, nullptr);
    EXPECT_EQ(1, listener.finished);

    copy.symbol<void(void*)>("copy_deleteNode")(node);
    EXPECT_EQ(registry.allNodes.end(), std::find(registry.allNodes.begin(), registry.allNodes.end(), node));
}

}  // namespace
}  // namespace routing_test
