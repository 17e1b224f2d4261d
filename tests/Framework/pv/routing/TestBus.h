#ifndef TESTS_FRAMEWORK_PV_ROUTING_TESTBUS_H
#define TESTS_FRAMEWORK_PV_ROUTING_TESTBUS_H

// Stand-ins at both ends of a bus for the routing tests: a master that sends
// single requests and walks its port at discovery, and an endpoint that takes
// part in discovery like a slave and records what reaches it. Neither moves
// data: the routing under test only chooses, translates and aborts.

#include "Framework/pv/core/BusPortHandler.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/core/RoutingSupport.h"
#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/routing/BusNode.h"
#include "Framework/zg/ports/Bus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace routing_test {

/// What a request looked like when it reached an endpoint.
struct Arrival
{
    std::uint64_t address;
    pv::AddressRange valid;
    pv::AddressRange current;
    pv::TransactionAttributes attributes;
};

class TestEndpoint
{
public:
    TestEndpoint(std::string instanceName, std::uint64_t size) : name_(std::move(instanceName)), size_(size)
    {
        port.doReadAccess.bindMember<&TestEndpoint::doReadAccess>(this);
        port.doWriteAccess.bindMember<&TestEndpoint::doWriteAccess>(this);
    }

    pv::Bus port;
    pv::SlaveBusNode node;
    std::vector<Arrival> reads;
    std::vector<Arrival> writes;

private:
    pv::Tx_Result doReadAccess(pv::DownstreamRequest<pv::AccessRead>* request)
    {
        if (pv::BusMapSingleton::instance().linkTarget(&node)) {
            node.setSize(size_);
            node.setName(name_, true);
            return pv::Tx_Result(1);
        }
        reads.push_back({request->address, request->channel->validRange(), request->channel->currentRange(),
                         request->channel->attributes()});
        return pv::Tx_Result(1);
    }

    pv::Tx_Result doWriteAccess(pv::DownstreamRequest<pv::AccessWrite>* request)
    {
        writes.push_back({request->address, request->channel->validRange(), request->channel->currentRange(),
                          request->channel->attributes()});
        return pv::Tx_Result(1);
    }

    std::string name_;
    std::uint64_t size_;
};

class TestMaster : public pv::BusNode::Handler
{
public:
    explicit TestMaster(std::string name) : name_(std::move(name)) {}

    bool handle(std::uint32_t kind, char const*) override
    {
        if (kind == pv::BusMapSingleton::kDiscoverNow)
            link = node.discover(&port, name_.c_str());
        return false;
    }

    /// One request of `beats` 4-byte beats with a status array; the attribute
    /// word and payload kind as given; the data in `buffer` (beats words).
    /// `observer`, when given, observes the channel (windows included) while
    /// the request runs.
    template <class Access>
    pv::Tx_Result send(std::uint64_t address, std::uint32_t beats = 1, std::uint32_t attributeWord = 0,
                       std::uint32_t payloadKind = 0, typename pv::Channel<Access>::Observer* observer = nullptr)
    {
        pv::Request record;
        buffer.resize(beats);
        record.data = reinterpret_cast<std::uint8_t*>(buffer.data());
        record.beats = beats;
        record.log2Size = 2;
        statuses.assign(beats, 0);
        record.statusArray = statuses.data();
        pv::TransactionAttributes attributes;
        attributes.attributes = attributeWord;
        attributes.fourthWord = payloadKind;
        pv::BusPortHandler<Access> handler(&port);
        pv::Channel<Access>* channel = pv::Channel<Access>::open(handler, attributes);
        if (observer != nullptr)
            channel->addObserver(observer);
        pv::DownstreamRequest<Access> request(address, &record, channel);
        pv::Tx_Result const result = handler.handle(request);
        if (observer != nullptr)
            channel->removeObserver(observer);
        completedBeats = record.completedBeats;
        valid = channel->validRange();
        current = channel->currentRange();
        channel->release();
        return result;
    }
    pv::Tx_Result read(std::uint64_t address) { return send<pv::AccessRead>(address); }
    pv::Tx_Result write(std::uint64_t address) { return send<pv::AccessWrite>(address); }

    pv::Bus port;
    pv::MasterBusNode node;
    pv::BusLink* link = nullptr;
    /// The data of the next request; after a read, what it read.
    std::vector<std::uint32_t> buffer;
    /// Of the last request.
    std::vector<std::uint8_t> statuses;
    std::uint32_t completedBeats = 0;
    pv::AddressRange valid{1, 0};
    pv::AddressRange current{1, 0};

private:
    std::string name_;
};

}  // namespace routing_test

#endif
