#ifndef TESTS_PLATFORM_HOST_BLOCKS_HOSTBLOCKRIG_H
#define TESTS_PLATFORM_HOST_BLOCKS_HOSTBLOCKRIG_H

// A host block as a composition holds it: built through its factory under
// "top", its messages recorded from its "$control" port, a bus master on its
// bus input, and recording peers on the outputs a test names, all of which
// write one shared log in the order they are driven.

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host_blocks_test {

using Messages = std::vector<std::pair<std::string, int>>;
using Log = std::vector<std::string>;

/// Recording peers: each joined output writes "<name>=<value>" into the log,
/// Set and Clear by name, values in hexadecimal, rate changes as
/// "<name>=set(<mul>,<div>)".
class OutputRecorder
{
public:
    void signal(zg::Port* output, std::string const& name)
    {
        Watch& watch = add(name);
        signals_.emplace_back();
        signals_.back().setValue.bind(&watch, [](void* self, zg::Signal::State state) {
            auto* w = static_cast<Watch*>(self);
            w->log->push_back(w->name + (state == zg::Signal::Set ? "=Set" : "=Clear"));
        });
        zg::Port::connectToWithResult(&signals_.back(), output);
    }
    void value(zg::Port* output, std::string const& name)
    {
        Watch& watch = add(name);
        values_.emplace_back();
        values_.back().setValue.bind(&watch, [](void* self, unsigned int value) {
            auto* w = static_cast<Watch*>(self);
            w->log->push_back(w->name + "=" + hex(value));
        });
        zg::Port::connectToWithResult(&values_.back(), output);
    }
    void value64(zg::Port* output, std::string const& name)
    {
        Watch& watch = add(name);
        values64_.emplace_back();
        values64_.back().setValue.bind(&watch, [](void* self, unsigned long long value) {
            auto* w = static_cast<Watch*>(self);
            w->log->push_back(w->name + "=" + hex(value));
        });
        zg::Port::connectToWithResult(&values64_.back(), output);
    }
    void rate(zg::Port* output, std::string const& name)
    {
        Watch& watch = add(name);
        rates_.emplace_back();
        rates_.back().set.bind(&watch, [](void* self, unsigned int mul, unsigned int div) {
            auto* w = static_cast<Watch*>(self);
            w->log->push_back(w->name + "=set(" + std::to_string(mul) + "," + std::to_string(div) + ")");
        });
        rates_.back().set64.bind(&watch, [](void* self, unsigned long long, unsigned long long) {
            auto* w = static_cast<Watch*>(self);
            w->log->push_back(w->name + "=set64");
        });
        zg::Port::connectToWithResult(&rates_.back(), output);
    }

    /// Takes what was logged so far.
    Log take() { return std::exchange(log, Log()); }

    Log log;

private:
    struct Watch
    {
        Log* log;
        std::string name;
    };
    static std::string hex(unsigned long long value)
    {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", value);
        return text;
    }
    Watch& add(std::string const& name)
    {
        watches_.push_back(Watch{&log, name});
        return watches_.back();
    }

    std::deque<Watch> watches_;
    std::deque<Meridan_NMS::Signal_63> signals_;
    std::deque<Meridan_NMS::Value_63> values_;
    std::deque<Meridan_NMS::Value_64_63> values64_;
    std::deque<Meridan_NMS::ClockRateControl_63> rates_;
};

/// A component of type Component made by Factory as "top:<name>" with
/// `params`, its messages kept in `messages`. A `scheduler` (which must
/// outlive the rig) is published as the component "scheduler" first, for
/// blocks whose children reach it.
template <class Component, class Factory>
class HostBlockRig
{
public:
    explicit HostBlockRig(zg::Params const& params = zg::Params(), char const* name = "top:block",
                          vexal::Plexon* scheduler = nullptr)
    {
        if (scheduler != nullptr)
            context.components().registerComponent("scheduler", scheduler);
        zg::ComponentFactory* const factory = Factory::create();
        block.reset(static_cast<Component*>(factory->instantiate(name, &context, params)));
        factory->dereference();
        parent.message.bind(&messages, [](void* self, std::string const& text, int severity) {
            static_cast<Messages*>(self)->emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&parent, &block->controlPort());
    }
    ~HostBlockRig()
    {
        master.reset();
        // terminate deletes the debug views, the children's first.
        if (block != nullptr)
            block->controlPort().terminate();
        block.reset();
    }
    HostBlockRig(HostBlockRig const&) = delete;
    HostBlockRig& operator=(HostBlockRig const&) = delete;

    /// configure, init and reset(0) as the simulation runs them.
    void start(zg::Params const& params = zg::Params())
    {
        block->controlPort().configure(params);
        block->controlPort().init();
        block->controlPort().reset(0);
    }

    /// A bus master joined to the bus input `port`.
    void connectMaster(char const* port = "wendra_s")
    {
        master = std::make_unique<pv::BusMasterImpl>("top:master", nullptr);
        zg::Port::connectToWithResult(&master->wendra_m, block->getPort(port));
        generator = master->control.createTransactionGenerator();
    }

    /// One access of 1 << log2Size bytes; the status byte (1 OK, 2 abort).
    std::uint8_t read(std::uint64_t offset, std::uint64_t& value, std::int32_t log2Size = 2, bool debug = false)
    {
        std::uint8_t status = 0;
        value = 0;
        generator->read(offset, log2Size, &value, debug, &status);
        return status;
    }
    /// The 32-bit value, or 0xDEADDEAD when the read did not give OK.
    std::uint32_t read(std::uint64_t offset)
    {
        std::uint64_t value = 0;
        return read(offset, value) == 1 ? static_cast<std::uint32_t>(value) : 0xDEADDEADu;
    }
    std::uint8_t write(std::uint64_t offset, std::uint64_t value, std::int32_t log2Size = 2, bool debug = false)
    {
        std::uint8_t status = 0;
        generator->write(offset, log2Size, &value, debug, &status);
        return status;
    }

    /// The position in the view's register list of the register at `offset`.
    static std::uint32_t viewNumber(std::uint32_t offset)
    {
        auto const& table = Component::kRegisterTable;
        std::size_t const index = table.indexOf(*table.find(offset));
        if (table.listing == nullptr)
            return static_cast<std::uint32_t>(index);
        std::uint32_t number = 0;
        while (table.listing[number] != index)
            ++number;
        return number;
    }

    /// A debugger's register write and read through the component's view, of
    /// the register at `offset`.
    std::int32_t viewWrite(std::uint32_t offset, std::uint32_t value)
    {
        vexal::VOKAReg_t record{};
        record.regNumber = viewNumber(offset);
        for (int i = 0; i < 4; ++i)
            record.bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        std::uint32_t written = 0;
        return block->getDebugView()->VOKARegWrite(1, &record, &written, true);
    }
    std::uint32_t viewRead(std::uint32_t offset)
    {
        vexal::VOKAReg_t record{};
        record.regNumber = viewNumber(offset);
        std::uint32_t read = 0;
        block->getDebugView()->VOKARegRead(1, &record, &read, true);
        return static_cast<std::uint32_t>(record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                                          static_cast<std::uint32_t>(record.bytes[3]) << 24);
    }

    Messages takeMessages() { return std::exchange(messages, Messages()); }

    zg_test::TestSimulationContext context;
    std::unique_ptr<Component> block;
    zg::ZGControlProtocol parent;
    Messages messages;
    OutputRecorder outputs;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::TransactionGenerator* generator = nullptr;
};

}  // namespace host_blocks_test

#endif
