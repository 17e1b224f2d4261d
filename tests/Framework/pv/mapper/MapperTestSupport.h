#ifndef TESTS_FRAMEWORK_PV_MAPPER_MAPPERTESTSUPPORT_H
#define TESTS_FRAMEWORK_PV_MAPPER_MAPPERTESTSUPPORT_H

// A bus mapper between the routing tests' stand-ins: a test master on its
// input, recording endpoints on the outputs the test asks for, a controller
// on "control" whose "remap" answer the test chooses, and a receiver of the
// mapper's component messages.

#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/core/ChannelHandler.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapper.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/Framework/pv/routing/RegistryReset.h"
#include "tests/Framework/pv/routing/TestBus.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mapper_test {

using routing_test::TestEndpoint;
using routing_test::TestMaster;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint32_t kDebugAttribute = 1u << 18;

/// The controller's side of "control": "remap" answers what `answer` says
/// (bound only once the test sets `answer`).
class TestController
{
public:
    void answerWith(std::function<unsigned(pv::RemapRequest&)> function)
    {
        answer = std::move(function);
        port.remap.bind(this, [](void* self, pv::RemapRequest& request) -> unsigned {
            auto& controller = *static_cast<TestController*>(self);
            ++controller.remaps;
            return controller.answer(request);
        });
    }
    void answerWith(unsigned route)
    {
        answerWith([route](pv::RemapRequest&) { return route; });
    }

    pv::WendraMapperControl port;
    std::function<unsigned(pv::RemapRequest&)> answer;
    int remaps = 0;
};

/// The mapper's "$control" seen from its parent: records every message.
class MessageRecorder
{
public:
    explicit MessageRecorder(zg::Component& component)
    {
        port.message.bind(this, [](void* self, std::string const& text, int severity) {
            static_cast<MessageRecorder*>(self)->messages.emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&port, &component.getControlPort());
    }

    zg::ZGControlProtocol port;
    std::vector<std::pair<std::string, int>> messages;
};

/// A listener in the mapper's registry of channel handlers: counts what the
/// mapper tells its handlers.
class CountingListener : public pv::ChannelHandlerBase
{
public:
    explicit CountingListener(pv::ChannelHandlerBase::Observer& registry) : registry_(&registry)
    {
        index_ = registry.add(this);
    }
    ~CountingListener() override
    {
        if (registry_ != nullptr)
            registry_->remove(index_);
    }

    void detachIntermediary() override {}
    void onBusMapChanged(std::uint64_t address, std::uint64_t size) override { changes.emplace_back(address, size); }
    void onReset() override { ++resets; }
    void registryGone(pv::ChannelHandlerRegistry*) override { registry_ = nullptr; }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> changes;
    int resets = 0;

private:
    pv::ChannelHandlerBase::Observer* registry_;
    std::uint32_t index_ = 0;
};

/// Counts and forwards every access it is handed.
class CountingIntermediary : public pv::RemapTransactionIntermediary
{
public:
    pv::Tx_Result read(std::uint64_t address, pv::Request& record,
                       pv::RemapContextTransactionGenerator& onward) override
    {
        ++reads;
        return onward.forward(address, record, 0);
    }
    pv::Tx_Result write(std::uint64_t address, pv::Request& record,
                        pv::RemapContextTransactionGenerator& onward) override
    {
        ++writes;
        return onward.forward(address, record, 0);
    }
    int reads = 0;
    int writes = 0;
};

/// The three flags of each deadlock event (one byte each after the record's
/// two-byte header).
struct DeadlockEvents
{
    static void callback(void* self, RUVO::v1::EventClass*, void const* record)
    {
        std::array<std::uint8_t, 3> flags;
        std::memcpy(flags.data(), static_cast<std::uint8_t const*>(record) + 2, flags.size());
        static_cast<DeadlockEvents*>(self)->events.push_back(flags);
    }
    std::vector<std::array<std::uint8_t, 3>> events;
};

/// Each rig starts from a bus map registry without links and leaves none.
struct RegistryGuard
{
    RegistryGuard() { routing_test::resetRegistry(); }
    ~RegistryGuard() { routing_test::resetRegistry(); }
};

/// A mapper of N outputs with the master on its input, the controller on
/// "control" and, on request, endpoints on outputs. "busMapChanged" notices
/// reaching the master are recorded.
template <unsigned N>
struct MapperRig
{
    explicit MapperRig(zg::Params const& params = zg::Params(), zg::SimulationContext* context = nullptr)
        : mapper("top:mapper", context, params)
    {
        zg::Port::connectToWithResult(&master.port, mapper.getPort("wendra_s"));
        zg::Port::connectToWithResult(mapper.getPort("control"), &controller.port);
        master.port.busMapChanged.bind(this, [](void* self, unsigned long long address, unsigned long long size) {
            static_cast<MapperRig*>(self)->notices.emplace_back(address, size);
        });
    }

    /// A new endpoint on output `index`.
    TestEndpoint& attach(std::uint32_t index)
    {
        auto endpoint = std::make_unique<TestEndpoint>("top.ram" + std::to_string(index), 0x1000);
        zg::Port::connectToWithResult(&mapper.getOutput(index), &endpoint->port);
        TestEndpoint& result = *endpoint;
        endpoints[index] = std::move(endpoint);
        return result;
    }

    /// Requests that reached any endpoint.
    std::size_t arrivals() const
    {
        std::size_t count = 0;
        for (auto const& entry : endpoints)
            count += entry.second->reads.size() + entry.second->writes.size();
        return count;
    }

    RegistryGuard guard;
    pv::WendraMapper<1, N> mapper;
    TestMaster master{"top.cpu"};
    TestController controller;
    std::map<std::uint32_t, std::unique_ptr<TestEndpoint>> endpoints;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> notices;
};

}  // namespace mapper_test

#endif
