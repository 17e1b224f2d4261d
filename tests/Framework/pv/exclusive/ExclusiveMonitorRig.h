#ifndef TESTS_FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORRIG_H
#define TESTS_FRAMEWORK_PV_EXCLUSIVE_EXCLUSIVEMONITORRIG_H

// Drives the exclusive monitor engine without a mapper: each access gets a
// fresh channel on which the handler that the engine's remap decision names
// is pushed in front of a memory endpoint. Notifications and the events of
// both trace sources are written, in order, into one text log.

#include "Framework/pv/core/AtomicAccess.h"
#include "Framework/pv/core/Channel.h"
#include "Framework/pv/core/DownstreamRequest.h"
#include "Framework/pv/exclusive/ExclusiveMonitorImpl.h"
#include "Framework/trace/sources/ComponentTrace.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace excl_test {

using pv::AccessRead;
using pv::AccessWrite;
using pv::Channel;
using pv::DownstreamRequest;
using pv::Tx_Result;
using Strings = std::vector<std::string>;

constexpr std::uint32_t kNS = pv::TransactionAttributes::kNonSecure;
constexpr std::uint32_t kNSE = pv::TransactionAttributes::kSecurityHigh;

/// 64 KiB of memory (addresses wrap) answering both directions with
/// `status`; byte i starts as i & 0xFF. Remembers what the last access
/// looked like when it arrived.
class Memory : public Channel<AccessRead>::Handler, public Channel<AccessWrite>::Handler
{
public:
    Memory()
    {
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
    }

    Tx_Result handle(DownstreamRequest<AccessRead>& request) override
    {
        note(request);
        ++reads;
        copy(request, false);
        return Tx_Result(status);
    }
    Tx_Result handle(DownstreamRequest<AccessWrite>& request) override
    {
        note(request);
        ++writes;
        copy(request, true);
        return Tx_Result(status);
    }

    std::uint32_t word(std::uint64_t address) const
    {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | bytes[(address + i) & 0xFFFF];
        return value;
    }

    std::uint8_t bytes[0x10000];
    std::uint32_t status = 1;
    int reads = 0;
    int writes = 0;
    std::uint8_t sawDirectWanted = 0;
    bool sawExclusive = false;

private:
    template <class Access>
    void note(DownstreamRequest<Access>& request)
    {
        sawDirectWanted = request.record->directWanted;
        sawExclusive = request.attributes().isExclusive();
    }
    template <class Access>
    void copy(DownstreamRequest<Access>& request, bool write)
    {
        pv::Request& record = *request.record;
        if (record.data == nullptr)
            return;
        std::uint64_t const count = std::uint64_t(record.beatSize()) * record.beats;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint8_t& cell = bytes[(request.address + i) & 0xFFFF];
            if (write)
                cell = record.data[i];
            else
                record.data[i] = cell;
        }
    }
};

/// The engine's owner: logs each notification.
class Owner : public pv::ExclusiveMonitor::ExternalInterface
{
public:
    explicit Owner(std::vector<std::string>& log) : log_(log) {}

    void exclusiveCleared(std::uint32_t masterId, std::uint64_t address, std::int32_t log2GranuleSize, bool nonSecure,
                          bool nse) override
    {
        std::ostringstream text;
        text << "cleared " << masterId << " 0x" << std::hex << address << std::dec << " g=" << log2GranuleSize
             << " ns=" << nonSecure << " nse=" << nse;
        log_.push_back(text.str());
    }
    void exclusiveClearedOther(std::uint32_t, std::uint64_t, std::int32_t, bool, bool) override
    {
        log_.push_back("other");
    }

private:
    std::vector<std::string>& log_;
};

/// Writes both trace sources' events into the log:
///   "GM <master> <Open|Exclusive> 0x<addr> <S|NS> size=<n> width=<n> <trigger>"
///   "MT <type> <master> <S|NS> 0x<addr> width=<n> data=0x<hex> <response>"
/// Enumeration names are taken from the sources, so the log shows what a
/// trace consumer would print.
class EventLog
{
public:
    EventLog(pv::ExclusiveMonitor::Impl& engine, std::vector<std::string>& log) : log_(log)
    {
        listen(*engine.globalMonitorSource(), &EventLog::onGlobal, global_);
        listen(*engine.monitorTransactionSource(), &EventLog::onTransaction, transaction_);
    }

private:
    struct Listener
    {
        EventLog* log;
        void (EventLog::*handler)(std::uint8_t const*);
        zg::EventSourceBase* source;
    };

    template <class Source>
    void listen(Source& source, void (EventLog::*handler)(std::uint8_t const*), Listener& listener)
    {
        listener = Listener{this, handler, &source};
        std::uint32_t const all = (1u << source.GetNumFields()) - 1;
        source.CreateEventClass(all)->RegisterCallback(&EventLog::callback, &listener);
    }

    static void callback(void* user, RUVO::v1::EventClass*, void const* record)
    {
        auto* const listener = static_cast<Listener*>(user);
        (listener->log->*listener->handler)(static_cast<std::uint8_t const*>(record) + 2);
    }

    template <class T>
    static T take(std::uint8_t const*& cursor)
    {
        T value{};
        std::memcpy(&value, cursor, sizeof value);
        cursor += sizeof value;
        return value;
    }

    static std::string enumName(zg::EventSourceBase* source, char const* field, std::uint32_t value)
    {
        RUVO::v1::EventFieldType* type = source->GetField(field);
        char const* name = type != nullptr ? type->LookupEnum(value) : nullptr;
        return name != nullptr ? name : "?" + std::to_string(value);
    }

    void onGlobal(std::uint8_t const* p)
    {
        std::uint32_t const master = take<std::uint32_t>(p);
        std::uint8_t const state = take<std::uint8_t>(p);
        std::uint64_t const address = take<std::uint64_t>(p);
        std::uint8_t const ns = take<std::uint8_t>(p);
        std::uint16_t const size = take<std::uint16_t>(p);
        std::uint16_t const width = take<std::uint16_t>(p);
        std::uint8_t const trigger = take<std::uint8_t>(p);
        std::ostringstream text;
        text << "GM " << master << ' ' << enumName(global_.source, "STATE", state) << " 0x" << std::hex << address
             << std::dec << ' ' << (ns != 0 ? "NS" : "S") << " size=" << size << " width=" << width << ' '
             << enumName(global_.source, "TRIGGER", trigger);
        log_.push_back(text.str());
    }

    void onTransaction(std::uint8_t const* p)
    {
        std::uint8_t const type = take<std::uint8_t>(p);
        std::uint32_t const master = take<std::uint32_t>(p);
        std::uint8_t const ns = take<std::uint8_t>(p);
        std::uint64_t const address = take<std::uint64_t>(p);
        std::uint16_t const width = take<std::uint16_t>(p);
        std::uint64_t const data = take<std::uint64_t>(p);
        std::uint8_t const response = take<std::uint8_t>(p);
        std::ostringstream text;
        text << "MT " << enumName(transaction_.source, "TYPE", type) << ' ' << master << ' ' << (ns != 0 ? "NS" : "S")
             << " 0x" << std::hex << address << std::dec << " width=" << width << " data=0x" << std::hex << data
             << std::dec << ' ' << enumName(transaction_.source, "RESPONSE", response);
        log_.push_back(text.str());
    }

    std::vector<std::string>& log_;
    Listener global_{};
    Listener transaction_{};
};

enum class Op
{
    Ldrex,
    Strex,
    Store,
    Load,
    Atomic,       ///< a far atomic sent as a read request
    AtomicWrite,  ///< a far atomic sent as a write request
    Reset,
    Mark,         ///< empties the log
    SlaveStatus,  ///< the memory answers `value` from now on
};

struct Step
{
    Op op;
    std::uint32_t master = 0;
    std::uint64_t address = 0;
    std::uint32_t status = 1;  ///< expected result
    std::uint32_t attributes = 0;
    std::int32_t log2Size = 2;
    std::uint32_t beats = 1;
    std::uint64_t value = 0;  ///< data of a store (little-endian)
};

template <class Access>
Tx_Result through(Memory& memory, pv::TransactionAttributes const& live, typename Channel<Access>::Handler* handler,
                  std::uint64_t address, pv::Request& record)
{
    Channel<Access>* channel = Channel<Access>::open(memory, live);
    if (handler != nullptr)
        channel->pushHandler(handler, nullptr, 0);
    channel->setEndpoint(&memory);
    DownstreamRequest<Access> request(address, &record, channel);
    Tx_Result const result = channel->runFrom(0, request);
    channel->release();
    return result;
}

/// One access of `step` (a load, store or atomic) through a fresh channel
/// carrying the handler that the engine's remap decision names; the channel
/// goes afterwards. `watched` tells whether the engine watched it.
inline Tx_Result access(pv::ExclusiveMonitor::Impl& engine, Memory& memory, Step const& step, bool* watched = nullptr)
{
    bool const isRead = step.op == Op::Ldrex || step.op == Op::Load || step.op == Op::Atomic;
    pv::TransactionAttributes live;
    live.attributes = step.attributes;
    live.masterId = step.master;
    if (step.op == Op::Ldrex || step.op == Op::Strex)
        live.attributes |= pv::TransactionAttributes::kExclusive;
    if (step.op == Op::Atomic || step.op == Op::AtomicWrite)
        live.fourthWord = pv::TransactionAttributes::kPayloadAtomic;
    auto watch = engine.decide(live, isRead);
    if (watched != nullptr)
        *watched = watch.watched;

    std::uint8_t data[64] = {};
    std::memcpy(data, &step.value, sizeof step.value);
    pv::Request record;
    record.data = data;
    record.beats = step.beats;
    record.log2Size = step.log2Size;
    record.directWanted = 1;
    pv::AtomicAccess atomic;
    atomic.length = 4;
    pv::UserPayloadBase payload = pv::UserPayloadBase::forAtomic(atomic);
    if (step.op == Op::Atomic || step.op == Op::AtomicWrite)
        record.payload = &payload;
    return isRead ? through<AccessRead>(memory, live, watch.read, step.address, record)
                  : through<AccessWrite>(memory, live, watch.write, step.address, record);
}

/// An engine with trace sources, a log and a memory behind every channel.
class Rig
{
public:
    explicit Rig(pv::ExclusiveMonitor::Settings const& settings)
        : owner(log), engine(settings, &owner), events_((engine.addTraceSources(&trace), engine), log)
    {
    }

    /// One access through a fresh channel; the channel goes afterwards.
    Tx_Result run(Step const& step)
    {
        if (step.op == Op::Reset) {
            engine.resetAll();
            return Tx_Result(1);
        }
        if (step.op == Op::Mark) {
            log.clear();
            return Tx_Result(1);
        }
        if (step.op == Op::SlaveStatus) {
            memory.status = static_cast<std::uint32_t>(step.value);
            return Tx_Result(1);
        }
        return access(engine, memory, step, &lastWatched);
    }

    std::vector<std::string> log;
    Owner owner;
    zg::ComponentTrace trace;
    pv::ExclusiveMonitor::Impl engine;
    Memory memory;
    bool lastWatched = false;

private:
    EventLog events_;
};

}  // namespace excl_test

#endif
