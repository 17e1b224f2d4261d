// A whole path: bus master → bus logger → bus mapper (with a test controller)
// → exclusive monitor → memory slave. Two masters (told apart by their master
// ids) make an exclusive pair fail and then succeed; the slave's bytes, the
// logger's events, the monitor's events and its excl_cleared pulses are
// checked after every access.

#include "Framework/components/VOKABase.h"
#include "Framework/components/VOKATraceStub.h"
#include "Framework/components/ports/WendraMapperControl.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitor.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorFactory.h"
#include "Framework/pv/exclusive/WendraExclusiveMonitorVOKA.h"
#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraLogger.h"
#include "Framework/pv/mapper/WendraLoggerFactory.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Signal.h"

#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_composition_detail {

constexpr std::uint32_t kMasterA = 0x00010000;
constexpr std::uint32_t kMasterB = 0x00020000;

/// Field kinds of a trace record, in the order a source declares them.
enum Field : char
{
    // The values are the letters of the field strings given to listen(). callback() steps through
    // a record by them: "dbh" means eight bytes, then one, then two.
    U8 = 'b',
    U16 = 'h',
    U32 = 'w',
    U64 = 'd',
    Bytes4096 = 'D',
};

/// Listens to one trace source with every field selected and appends each
/// event as one line: the source's name, then its fields in hexadecimal
/// (byte fields as their bytes).
class EventLog
{
public:
    // Ties a source to a field string. The string's length is compared with the source's field
    // count because callback() has no other description of the record: one letter too few or too
    // many would shift or overrun what it reads. A failed assertion returns from here, so the
    // fixture's constructor goes on with the failure recorded.
    void listen(zg::ComponentTrace& trace, char const* name, char const* fields)
    {
        RUVO::v1::TraceSource* const source = trace.GetTraceSource(name);
        ASSERT_NE(nullptr, source) << name;
        ASSERT_EQ(std::strlen(fields), source->GetNumFields()) << name;
        // The listener's address becomes the callback's user data, so it lives on the heap: when
        // the vector grows it moves the unique_ptrs, and the Listener objects stay where they are.
        listeners_.push_back(std::make_unique<Listener>(Listener{this, name, fields}));
        // One bit per field: nine fields give (1 << 9) - 1 = 0x1FF. The shift is on 32 bits, so
        // this holds for sources of up to 31 fields.
        std::uint32_t const all = (1u << source->GetNumFields()) - 1;
        ASSERT_EQ(vexal::VOKA_STATUS_OK,
                  source->CreateEventClass(all)->RegisterCallback(&EventLog::callback, listeners_.back().get()));
    }

    /// Adds a line of the test's own among the events.
    void note(std::string line) { lines_.push_back(std::move(line)); }

    /// The lines since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(lines_);
        return taken;
    }

private:
    struct Listener
    {
        EventLog* log;
        std::string name;
        std::string fields;
    };

    // A static function because the trace source takes a plain callback with a user pointer. The
    // pointer leads back to the Listener, and through it to the log and to the letters by which
    // the record is decoded. Fields are packed without padding, hence memcpy instead of loads
    // through typed pointers.
    static void callback(void* userData, RUVO::v1::EventClass*, void const* record)
    {
        auto const* const listener = static_cast<Listener*>(userData);
        auto const* cursor = static_cast<std::uint8_t const*>(record) + 2;
        std::string line = listener->name;
        char text[32];
        for (char const kind : listener->fields) {
            std::uint64_t value = 0;
            switch (kind) {
            case U8:
                value = *cursor;
                cursor += 1;
                break;
            case U16:
                std::memcpy(&value, cursor, 2);
                cursor += 2;
                break;
            case U32:
                std::memcpy(&value, cursor, 4);
                cursor += 4;
                break;
            case U64:
                std::memcpy(&value, cursor, 8);
                cursor += 8;
                break;
            case Bytes4096: {
                // A byte field is a 16-bit length followed by room for 4096 bytes. The length says
                // how many to print, while the cursor moves on by the whole 2 + 4096, or the next
                // field would be read from inside the buffer.
                std::uint16_t length = 0;
                std::memcpy(&length, cursor, 2);
                line += " [";
                for (std::uint16_t i = 0; i < length; ++i) {
                    std::snprintf(text, sizeof text, "%02x", cursor[2 + i]);
                    line += text;
                }
                line += "]";
                cursor += 2 + 4096;
                continue;
            }
            }
            std::snprintf(text, sizeof text, " %llx", static_cast<unsigned long long>(value));
            line += text;
        }
        listener->log->lines_.push_back(line);
    }

    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<std::string> lines_;
};

/// master → logger → mapper → monitor → slave. The controller sends
/// [0, 0x10000) to output 0 (the monitor), [0x10000, 0x20000) nowhere
/// (0xFFFFFFFE: complete without effect) and everything else to output 1,
/// which is not connected.
class Composition : public ::testing::Test
{
public:
    // Builds the components from the slave upwards, joins their ports, and subscribes to the
    // traces last. googletest's ASSERT macros need a function returning void, so they sit in
    // connect() and listen() and not here.
    Composition()
    {
        slave.reset(pv::createBusSlave("top:ram", nullptr, 0x10000, 3));
        slave->setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);

        pv::WendraExclusiveMonitorFactory* const monitorFactory = pv::WendraExclusiveMonitorFactory::create();
        monitor.reset(
            static_cast<pv::WendraExclusiveMonitor*>(monitorFactory->instantiate("top:monitor", &context, noParams)));
        monitorFactory->dereference();

        pv::WendraMapperFactory* const mapperFactory = pv::WendraMapperFactory::create();
        mapper.reset(mapperFactory->instantiate("top:mapper", &context, noParams));
        mapperFactory->dereference();

        pv::WendraLoggerFactory* const loggerFactory = pv::WendraLoggerFactory::create();
        logger.reset(static_cast<pv::WendraLogger*>(loggerFactory->instantiate("top:logger", &context, noParams)));
        loggerFactory->dereference();

        master = std::make_unique<pv::BusMasterImpl>("top:cpu", &context);

        connect(&master->wendra_m, logger->getPort("wendra_s"));
        connect(logger->getPort("wendra_m"), mapper->getPort("wendra_s"));
        connect(mapper->getIndexedPort("wendra_m", 0), monitor->getPort("wendra_s"));
        connect(monitor->getPort("wendra_m"), &slave->wendra_s);
        connect(mapper->getPort("control"), &controller);
        controller.remap.bindMember<&Composition::remap>(this);
        connect(&excl, monitor->getPort("excl_cleared"));
        excl.setValue.bindMember<&Composition::exclCleared>(this);
        connect(&masterControl, &master->control);
        generator = masterControl.createRandomContextTransactionGenerator();

        zg::ComponentTrace& loggerTrace = logger->traceStub()->getComponentTrace();
        // PADDR, ACCESS_SIZE, NUMBER_OF_BEATS, MASTER_ID, ATTR, ACE, [RESPONSE,]
        // USER_FLAGS, EXTENDED_ID, [LATENCY,] DATA.
        events.listen(loggerTrace, "READ_ACCESS_START", "dbhwwbwdD");
        events.listen(loggerTrace, "READ_ACCESS", "dbhwwbbwdwD");
        events.listen(loggerTrace, "WRITE_ACCESS_START", "dbhwwbwdD");
        events.listen(loggerTrace, "WRITE_ACCESS", "dbhwwbbwdwD");
        zg::ComponentTrace& monitorTrace = monitor->debugView().getComponentTrace();
        // MASTER_ID, STATE, PADDR, NS, SIZE, WIDTH, TRIGGER.
        events.listen(monitorTrace, "GLOBAL_MONITOR", "wbdbhhb");
        // TYPE, MASTER_ID, NS, PADDR, WIDTH, DATA, RESPONSE.
        events.listen(monitorTrace, "MONITOR_TRANSACTION", "bwbdhdb");
    }

    // Members are destroyed in reverse order of declaration, so without the reset the log,
    // masterControl, excl and controller would all go before the master does.
    ~Composition() override
    {
        // Generators and channels go first, while what they lead to lives.
        master.reset();
    }

    // The null checks come first and return at once, so a port name that a component does not know
    // shows up as a failure here and connectToWithResult() is not reached.
    static void connect(zg::Port* port, zg::Port* peer)
    {
        ASSERT_NE(nullptr, port);
        ASSERT_NE(nullptr, peer);
        ASSERT_TRUE(zg::Port::connectToWithResult(port, peer));
    }

    // Called by the mapper to choose an output for an address. In the steps below 0x1000 gives 0,
    // 0x11000 gives 0xFFFFFFFE, and 0x20000, the first address past the second range, gives 1.
    unsigned remap(pv::RemapRequest& request)
    {

        if (request.address < 0x10000)
            return 0;
        return request.address < 0x20000 ? 0xFFFFFFFEu : 1;
    }

    void exclCleared(zg::Signal::State state) { events.note(state == zg::Signal::Set ? "excl Set" : "excl Clear"); }

    // Sends one write through the whole path. The number of beats follows from the data: 16 bytes
    // with log2Size 3 make 16 >> 3 = 2 beats, 4 bytes with log2Size 2 make one. The length must be
    // a multiple of the beat size, or the remainder is not sent. The vector is taken by value
    // because the access wants a pointer to mutable bytes.
    pv::Tx_Result write(std::uint32_t masterId, std::uint32_t flags, std::uint64_t address,
                        std::vector<std::uint8_t> bytes, std::int32_t log2Size)
    {
        pv::TransactionAttributes attributes;
        attributes.masterId = masterId;
        attributes.attributes |= flags;
        pv::RandomContextAccess access;
        access.log2Size = log2Size;
        access.data = bytes.data();
        access.beats = static_cast<std::uint32_t>(bytes.size() >> log2Size);
        pv::RequestHead head;
        return generator->write(attributes, head, address, access);
    }

    pv::Tx_Result read(std::uint32_t masterId, std::uint32_t flags, std::uint64_t address,
                       std::vector<std::uint8_t>& bytes, std::int32_t log2Size)
    {
        pv::TransactionAttributes attributes;
        attributes.masterId = masterId;
        attributes.attributes |= flags;
        pv::RandomContextAccess access;
        access.log2Size = log2Size;
        access.data = bytes.data();
        access.beats = static_cast<std::uint32_t>(bytes.size() >> log2Size);
        pv::RequestHead head;
        return generator->read(attributes, head, address, access);
    }

    // Looks into the slave's storage directly, without a bus access, so checking the bytes adds no
    // line to the log and cannot disturb a reservation.
    std::vector<std::uint8_t> stored(std::uint64_t address, std::size_t length)
    {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < length; ++i)
            bytes.push_back(*slave->getReadStorage(address + i, nullptr));
        return bytes;
    }

    zg_test::TestSimulationContext context;
    /// Every component may keep a pointer to its parameters: they outlive them.
    zg::Params noParams;
    // Declared downstream first: destroyed upstream first.
    std::unique_ptr<pv::BusSlave> slave;
    std::unique_ptr<pv::WendraExclusiveMonitor> monitor;
    std::unique_ptr<zg::ComponentBase> mapper;
    std::unique_ptr<pv::WendraLogger> logger;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::WendraMapperControl controller;
    zg::Signal excl;
    pv::TransactionMasterControl masterControl;
    pv::RandomContextTransactionGenerator* generator = nullptr;
    EventLog events;
};

// One access and everything it must leave behind. The status is the number in Tx_Result: here 1
// for success, 2 for a slave error and 7 for an exclusive store that failed. The events must match
// completely and in order.
struct Step
{
    char const* label;
    std::function<pv::Tx_Result(Composition&)> run;
    std::uint32_t status;
    std::vector<std::string> events;
    /// The slave's bytes at 0x1000 afterwards.
    std::vector<std::uint8_t> stored;
};

// The steps form one sequence: reservations and memory carry over, so a step cannot be moved or
// left out without changing the expectations after it.
TEST_F(Composition, AnExclusivePairFailsAfterAnotherMastersStoreThenSucceeds)
{
    std::uint32_t const X = pv::TransactionAttributes::kExclusive;
    // Returns a step's function. The inner lambda copies its captures because it runs after read8
    // has returned. The buffer starts as 0xEE, so the zeros expected from the read at 0x11000 are
    // not simply its initial contents. What was read is checked through the logger's DATA field.
    auto read8 = [](std::uint32_t master, std::uint32_t flags, std::uint64_t address) {
        return [=](Composition& c) {
            std::vector<std::uint8_t> bytes(8, 0xEE);
            return c.read(master, flags, address, bytes, 3);
        };
    };
    std::vector<std::uint8_t> const first = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<std::uint8_t> const afterB = {0xDD, 0xCC, 0xBB, 0xAA, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<std::uint8_t> const debugged = {0x99, 0x98, 0x97, 0x96, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::vector<std::uint8_t> const afterA = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                              8,    9,    10,   11,   12,   13,   14,   15};
    // Logger fields: PADDR ACCESS_SIZE NUMBER_OF_BEATS MASTER_ID ATTR ACE
    // [RESPONSE] USER_FLAGS EXTENDED_ID [LATENCY] [DATA]. Monitor fields:
    // GLOBAL_MONITOR MASTER_ID STATE PADDR NS SIZE WIDTH TRIGGER;
    // MONITOR_TRANSACTION TYPE MASTER_ID NS PADDR WIDTH DATA RESPONSE.
    Step const steps[] = {
        {"A writes 16 bytes: no reservation yet, the monitor reports nothing",
         [&](Composition& c) { return c.write(kMasterA, 0, 0x1000, first, 3); },
         1,
         {"WRITE_ACCESS_START 1000 3 2 10000 0 12 0 0 [000102030405060708090a0b0c0d0e0f]",
          "WRITE_ACCESS 1000 3 2 10000 0 12 0 0 0 0 [000102030405060708090a0b0c0d0e0f]"},
         first},
        {"A's exclusive load reserves the granule",
         read8(kMasterA, X, 0x1000),
         1,
         {"READ_ACCESS_START 1000 3 1 10000 20000 12 0 0 [00]", "GLOBAL_MONITOR 10000 1 1000 0 1 8 9",
          "MONITOR_TRANSACTION 0 10000 0 1000 8 706050403020100 1",
          "READ_ACCESS 1000 3 1 10000 20000 12 1 0 0 0 [0001020304050607]"},
         first},
        {"B's store clears A's reservation",
         [](Composition& c) {
             // The same four bytes appear twice: the logger prints them in memory order, ddccbbaa,
             // and the monitor as a little-endian number, aabbccdd. The reservation named in the
             // GLOBAL_MONITOR line is A's (10000), although the access is B's.
             return c.write(kMasterB, 0, 0x1000, {0xDD, 0xCC, 0xBB, 0xAA}, 2);
         },
         1,
         {"WRITE_ACCESS_START 1000 2 1 20000 0 12 0 0 [ddccbbaa]", "excl Set", "excl Clear",
          "GLOBAL_MONITOR 10000 0 1000 0 1 8 4", "MONITOR_TRANSACTION 2 20000 0 1000 4 aabbccdd 0",
          "WRITE_ACCESS 1000 2 1 20000 0 12 0 0 0 0 [ddccbbaa]"},
         afterB},
        {"A's exclusive store fails and does not reach the slave",
         [](Composition& c) {
             // With the reservation already gone there is nothing to clear, so neither a pulse nor
             // a GLOBAL_MONITOR line is expected. The monitor answers 7 itself, and the stored
             // bytes stay afterB.
             return c.write(kMasterA, pv::TransactionAttributes::kExclusive, 0x1000,
                            {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}, 3);
         },
         7,
         {"WRITE_ACCESS_START 1000 3 1 10000 20000 12 0 0 [1112131415161718]",
          "MONITOR_TRANSACTION 1 10000 0 1000 8 1817161514131211 0",
          "WRITE_ACCESS 1000 3 1 10000 20000 12 0 0 0 0 [1112131415161718]"},
         afterB},
        {"A loads exclusively again",
         read8(kMasterA, X, 0x1000),
         1,
         {"READ_ACCESS_START 1000 3 1 10000 20000 12 0 0 [00]", "GLOBAL_MONITOR 10000 1 1000 0 1 8 9",
          "MONITOR_TRANSACTION 0 10000 0 1000 8 7060504aabbccdd 1",
          "READ_ACCESS 1000 3 1 10000 20000 12 1 0 0 0 [ddccbbaa04050607]"},
         afterB},
        {"a debugger's write between the pair is not traced and clears nothing",
         [](Composition& c) {
             // The empty event list covers the logger as well as the monitor, yet the bytes do
             // change. That A's reservation survived is shown by the next step, whose exclusive
             // store must still return 1.
             return c.write(kMasterB, pv::TransactionAttributes::kDebug, 0x1000, {0x99, 0x98, 0x97, 0x96}, 2);
         },
         1,
         {},
         debugged},
        {"A's exclusive store now succeeds",
         [](Composition& c) {
             // The mirror of the failed store: the same kind of access with a live reservation.
             // The monitor clears it with a pulse, the RESPONSE fields turn from 0 to 1, and the
             // eight bytes reach the slave, over the debugger's four.
             return c.write(kMasterA, pv::TransactionAttributes::kExclusive, 0x1000,
                            {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}, 3);
         },
         1,
         {"WRITE_ACCESS_START 1000 3 1 10000 20000 12 0 0 [2122232425262728]", "excl Set", "excl Clear",
          "GLOBAL_MONITOR 10000 0 1000 0 1 8 0", "MONITOR_TRANSACTION 1 10000 0 1000 8 2827262524232221 1",
          "WRITE_ACCESS 1000 3 1 10000 20000 12 1 0 0 0 [2122232425262728]"},
         afterA},
        {"a read the controller completes without effect gives zeros (the slave would alias 0x1000)",
         read8(kMasterB, 0, 0x11000),
         1,
         {"READ_ACCESS_START 11000 3 1 20000 0 12 0 0 [00]",
          "READ_ACCESS 11000 3 1 20000 0 12 0 0 0 0 [0000000000000000]"},
         afterA},
        {"a write to an unconnected output is a slave error",
         [](Composition& c) {
             return c.write(kMasterB, 0, 0x20000, {1, 2, 3, 4}, 2);
         },
         2,
         {"WRITE_ACCESS_START 20000 2 1 20000 0 12 0 0 [01020304]",
          "WRITE_ACCESS 20000 2 1 20000 0 12 2 0 0 0 [01020304]"},
         afterA},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.label);
        EXPECT_EQ(step.status, step.run(*this).status);
        EXPECT_EQ(step.events, events.take());
        EXPECT_EQ(step.stored, stored(0x1000, 16));
    }
}

}  // namespace test_composition_detail
