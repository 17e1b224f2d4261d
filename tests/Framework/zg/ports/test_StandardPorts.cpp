/*
 * Checks the stock ports in three situations: as constructed, connected to a peer, and with no
 * implementation to call. The first compares names and ordered behaviour lists. The second runs a
 * table of cases that bind handlers on one port, call from its peer and compare what arrived; in
 * the connections, the first argument is the master side and the second the slave side. The third
 * runs a table of calls on fresh ports and separates behaviours with a quiet default from those
 * that report an undefined call and return zero.
 */
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/CounterInterface.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PChannel.h"
#include "Framework/zg/ports/SerialData.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/TimerCallback.h"
#include "Framework/zg/ports/TimerControl.h"
#include "Framework/zg/ports/ValuePort.h"
#include "Framework/zg/ports/ValuePort64.h"
#include "Framework/zg/ports/ValueStatePort64.h"
#include "Framework/zg/ports/VirtualEthernet.h"

#include "tests/support/PortInspection.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using zg_test::behaviourKinds;
using zg_test::captured;
using zg_test::Output;

// Frequency sources, frames and bus requests belong to other libraries; the
// ports only pass their addresses along.
template <class T>
T* fakeObject(int& storage)
{
    // The result serves for comparing addresses only. No T lives there, so a handler must not
    // dereference it, and distinct objects need distinct ints.
    return reinterpret_cast<T*>(&storage);
}

// Records what reached an implementation and answers with a fixed value.
struct Recorder
{
    // Several ports may share one recorder, in which case the list also shows the order of calls
    // between them.
    std::vector<std::string> calls;
};

TEST(StandardPortsTest, BehaviourListsAndProtocolNames)
{
    struct Case
    {
        char const* port;
        // A factory instead of a port, because building the vector from a braced list copies the
        // rows and a unique_ptr cannot be copied.
        std::function<std::unique_ptr<zg::Port>()> make;
        char const* protocol;
        std::vector<std::string> behaviours;
    };
    // The letter after a name tells who implements the behaviour: S the slave side, M the master
    // side, P either of them. Bus(1) differs from Bus(0) by lacking the two DVM discovery
    // behaviours, which makes nine entries instead of eleven.
    std::vector<Case> const cases = {
        {"Signal", [] { return std::make_unique<zg::Signal>(); }, "ORVAN::zg.Signal", {"setValue P"}},
        {"PChannel", [] { return std::make_unique<zg::PChannel>(); }, "", {"prequest S", "pactive M"}},
        {"ValuePort", [] { return std::make_unique<zg::ValuePort>(); }, "", {"setValue P"}},
        {"ValuePort64", [] { return std::make_unique<zg::ValuePort64>(); }, "", {"setValue P"}},
        {"ValueStatePort64", [] { return std::make_unique<zg::ValueStatePort64>(); }, "", {"setValue P", "getValue P"}},
        {"ClockSignal",
         [] { return std::make_unique<zg::ClockSignal>(); },
         "",
         {"rateInHz P", "currentTicks P", "getClock P", "setClock P"}},
        {"CounterInterface",
         [] { return std::make_unique<zg::CounterInterface>(); },
         "",
         {"getCounterValue M", "requestSignalUpdate M", "signalUpdate S", "setEnabled S", "requestEventUpdate M",
          "eventUpdate S"}},
        {"TimerControl64",
         [] { return std::make_unique<zg::TimerControl64>(); },
         "",
         {"cancel S", "set S", "isSet S", "remaining S"}},
        {"TimerControl",
         [] { return std::make_unique<zg::TimerControl>(); },
         "",
         {"cancel S", "set S", "isSet S", "remaining S"}},
        {"TimerCallback64Port", [] { return std::make_unique<zg::TimerCallback64Port>(); }, "", {"signal P"}},
        {"TimerCallbackPort", [] { return std::make_unique<zg::TimerCallbackPort>(); }, "", {"signal P"}},
        {"SerialData",
         [] { return std::make_unique<SerialData>(); },
         "",
         {"dataTransmit P", "dataReceive P", "signalsSet P", "signalsGet P"}},
        {"VirtualEthernet",
         [] { return std::make_unique<VirtualEthernet>(); },
         "",
         {"sendToSlave S", "sendToMaster M"}},
        {"Bus(0)",
         [] { return std::make_unique<pv::Bus>(0); },
         "ORVAN::pv.Wendra",
         {"read S", "write S", "debugRead S", "debugWrite S", "busMapChanged M", "discoverDownstreamChildDVMNodes S",
          "discoverUpstreamParentDVMNodes M", "aceSnoopRequest M", "debugACESnoopRequest M", "doReadAccess S",
          "doWriteAccess S"}},
        {"Bus(1)",
         [] { return std::make_unique<pv::Bus>(1); },
         "ORVAN::pv.Wendra",
         {"read S", "write S", "debugRead S", "debugWrite S", "busMapChanged M", "aceSnoopRequest M",
          "debugACESnoopRequest M", "doReadAccess S", "doWriteAccess S"}},
        {"Device",
         [] { return std::make_unique<pv::Device>(); },
         "ORVAN::pv.PVDevice",
         {"read S", "write S", "debugRead S", "debugWrite S", "revokePrefetch M"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.port);
        std::unique_ptr<zg::Port> port = c.make();
        // A port that was not published in a component reports this placeholder as its name.
        EXPECT_EQ(port->getName(), "(unpublished port)");
        EXPECT_EQ(port->getProtocolName(), c.protocol);
        // Compares the complete list with its order, so a behaviour that is added, dropped or
        // moved shows up here.
        EXPECT_EQ(behaviourKinds(*port), c.behaviours);
    }
}

TEST(StandardPortsTest, SignalPolarity)
{
    // Set is the zero value, the reverse of what a reader used to true and false would expect.
    // Code that turns a bool into a State must choose the enumerator and not cast.
    EXPECT_EQ(static_cast<unsigned>(zg::Signal::Set), 0u);
    EXPECT_EQ(static_cast<unsigned>(zg::Signal::Clear), 1u);
    // Accept is zero as well, so testing a response for being nonzero means testing for a denial.
    EXPECT_EQ(static_cast<unsigned>(zg::PChannel::Accept), 0u);
    EXPECT_EQ(static_cast<unsigned>(zg::PChannel::Deny), 1u);
    // Pins the width of both enumerations to four bytes, which a change of the underlying type
    // would alter.
    EXPECT_EQ(sizeof(zg::Signal::State), 4u);
    EXPECT_EQ(sizeof(zg::PChannel::presp_t), 4u);
}

TEST(StandardPortsTest, PortArrayElementsCarryTheFullBehaviourList)
{
    // Array elements are built by the default constructor, which has to give the same eleven
    // behaviours as Bus(0).
    pv::Bus buses[3];
    zg::Signal lines[2];
    for (pv::Bus const& bus : buses)
        EXPECT_EQ(bus.getBehaviours().size(), 11u);
    for (zg::Signal const& line : lines)
        EXPECT_EQ(line.getProtocolName(), "ORVAN::zg.Signal");
}

TEST(StandardPortsTest, BusWithoutDVMDiscoveryCannotReachThoseBehavioursByName)
{
    pv::Bus bus(1);
    // The member still exists in the class and can be called; it is merely absent from the list
    // that lookup by name uses.
    EXPECT_EQ(bus.findBehaviour("discoverDownstreamChildDVMNodes"), nullptr);
    EXPECT_EQ(bus.findBehaviour("discoverUpstreamParentDVMNodes"), nullptr);

    // Connected to a full bus port, the two stay unlinked on both sides.
    pv::Bus full(0);
    zg::Port::connectToWithResult(&bus, &full);
    int visitor = 0;
    bool reached = false;
    // Binds a real handler on the full port, so that an accidental link would set reached and not
    // go unnoticed.
    full.discoverDownstreamChildDVMNodes.bind(
        &reached, [](void* context, DVM::DownstreamVisitor*) { *static_cast<bool*>(context) = true; });
    // The call is made through the member of the reduced port. With no link to follow it ends in
    // the undefined behaviour, although the peer has an implementation.
    Output const output =
        captured([&] { bus.discoverDownstreamChildDVMNodes(fakeObject<DVM::DownstreamVisitor>(visitor)); });
    EXPECT_FALSE(reached);
    EXPECT_EQ(output.err, "*** Call to undefined behaviour:\n");
}

// One case per behaviour kind and signature: the master-side port is the
// source of the connection, the slave-side port its target. `run` binds the
// implementation on the side that implements the behaviour, calls it from
// the other side and checks what arrived and what came back.
struct CarryCase
{
    // Becomes part of the test's name, so it has to be unique within the table and made of
    // letters, digits or underscores.
    char const* name;
    // Holds the expectations as well as the calls, since what there is to check differs from case
    // to case.
    std::function<void()> run;
};

class StandardPortsCarryTest : public testing::TestWithParam<CarryCase>
{};

TEST_P(StandardPortsCarryTest, ConnectedPortsCarryTheValueBothWays)
{
    // The whole case runs under capture. A call that missed its handler and ended in the undefined
    // behaviour would leave text here, even if the value it returned happened to match.
    Output const output = captured(GetParam().run);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(output.out, "");
}

// Connects two default-constructed ports of one type. The constructor's body runs after both
// members exist, so the connection sees complete ports.
template <class PortType>
struct Pair
{
    PortType master;
    PortType slave;
    Pair() { zg::Port::connectToWithResult(&master, &slave); }
};

// Passes 0 explicitly to get the full behaviour list. With 1 on either side the DVM discovery
// calls would stay unlinked.
struct BusPair
{
    pv::Bus master{0};
    pv::Bus slave{0};
    BusPair() { zg::Port::connectToWithResult(&master, &slave); }
};

// The handlers get their data through the context pointer, so the variables behind it live in the
// case's own lambda and outlast the calls made there. A case builds its ports when it runs, which
// keeps the cases independent of each other.
std::vector<CarryCase> carryCases()
{
    return {
        {"SignalSetAndClear",
         [] {
             Pair<zg::Signal> p;
             // A list instead of one variable, so that a lost, doubled or swapped call is visible.
             std::vector<zg::Signal::State> seen;
             p.slave.setValue.bind(&seen, [](void* c, zg::Signal::State s) {
                 static_cast<std::vector<zg::Signal::State>*>(c)->push_back(s);
             });
             p.master.setValue(zg::Signal::Set);
             p.master.setValue(zg::Signal::Clear);
             EXPECT_EQ(seen, (std::vector<zg::Signal::State>{zg::Signal::Set, zg::Signal::Clear}));
         }},
        {"SignalDrivenFromEitherSide",
         [] {
             Pair<zg::Signal> p;
             std::vector<zg::Signal::State> seen;
             // The binding is on the master this time and the slave calls, the mirror image of the
             // case above: setValue can be implemented on either side.
             p.master.setValue.bind(&seen, [](void* c, zg::Signal::State s) {
                 static_cast<std::vector<zg::Signal::State>*>(c)->push_back(s);
             });
             p.slave.setValue(zg::Signal::Clear);
             EXPECT_EQ(seen, (std::vector<zg::Signal::State>{zg::Signal::Clear}));
         }},
        {"ValuePort32Bits",
         [] {
             Pair<zg::ValuePort> p;
             unsigned int seen = 0;
             p.slave.setValue.bind(&seen, [](void* c, unsigned int v) { *static_cast<unsigned int*>(c) = v; });
             // Needs the full 32 bits, so a narrower parameter type would change it.
             p.master.setValue(0xFFFFFFFEu);
             EXPECT_EQ(seen, 0xFFFFFFFEu);
         }},
        {"ValuePort64Bits",
         [] {
             Pair<zg::ValuePort64> p;
             unsigned long long seen = 0;
             p.slave.setValue.bind(&seen,
                                   [](void* c, unsigned long long v) { *static_cast<unsigned long long*>(c) = v; });
             // The two halves differ, so a cut to 32 bits would arrive as 0x9ABCDEF0.
             p.master.setValue(0x123456789ABCDEF0ull);
             EXPECT_EQ(seen, 0x123456789ABCDEF0ull);
         }},
        {"ValueStatePort64GetValue",
         [] {
             Pair<zg::ValueStatePort64> p;
             // Both handlers share this variable as context, which lets a value written through
             // one behaviour be read back through the other.
             unsigned long long stored = 0;
             p.slave.setValue.bind(&stored,
                                   [](void* c, unsigned long long v) { *static_cast<unsigned long long*>(c) = v; });
             p.slave.getValue.bind(&stored, [](void* c) { return *static_cast<unsigned long long*>(c); });
             // Bit 40 lies outside 32 bits; a narrowed value would read back as 0.
             p.master.setValue(1ull << 40);
             EXPECT_EQ(p.master.getValue(), 1ull << 40);
         }},
        {"PChannelRequestAndActiveBits",
         [] {
             Pair<zg::PChannel> p;  // master: power policy unit; slave: the device
             unsigned int request = 0;
             unsigned int active = 0;
             // The handler answers Accept because the default answer is Deny, so the result shows
             // which of them replied.
             p.slave.prequest.bind(&request, [](void* c, unsigned int r) {
                 *static_cast<unsigned int*>(c) = r;
                 return zg::PChannel::Accept;
             });
             p.master.pactive.bind(&active, [](void* c, unsigned int a) { *static_cast<unsigned int*>(c) = a; });
             EXPECT_EQ(p.master.prequest(0x35), zg::PChannel::Accept);
             EXPECT_EQ(request, 0x35u);
             // The opposite direction: the slave calls what the master has bound.
             p.slave.pactive(0x0Cu);
             EXPECT_EQ(active, 0x0Cu);
         }},
        {"ClockRateTicksAndFrequencySource",
         [] {
             Pair<zg::ClockSignal> p;
             int sourceStorage = 0;
             auto* source = fakeObject<zg::v1_scheduler::FrequencySource>(sourceStorage);
             zg::v1_scheduler::FrequencySource* handed = nullptr;
             // A null context is enough for handlers that ignore it.
             p.slave.rateInHz.bind(nullptr, [](void*) { return 24e6; });
             p.slave.currentTicks.bind(nullptr, [](void*) { return 1234567ull; });
             // The source pointer itself is the context here, so the handler just returns it.
             p.slave.getClock.bind(source, [](void* c) { return static_cast<zg::v1_scheduler::FrequencySource*>(c); });
             // For setClock the context is the address of handed, so it is cast to a pointer to a
             // pointer and the argument is stored through it.
             p.slave.setClock.bind(&handed, [](void* c, zg::v1_scheduler::FrequencySource* s) {
                 *static_cast<zg::v1_scheduler::FrequencySource**>(c) = s;
             });
             EXPECT_EQ(p.master.rateInHz(), 24e6);
             EXPECT_EQ(p.master.currentTicks(), 1234567ull);
             EXPECT_EQ(p.master.getClock(), source);
             p.master.setClock(source);
             EXPECT_EQ(handed, source);
         }},
        {"CounterInterfaceBetweenCounterAndTwoTimers",
         [] {
             zg::CounterInterface counter;  // master side
             zg::CounterInterface timers[2];
             Recorder record;
             // Both timers connect to the same counter and use the same handlers and the same
             // recorder. The log therefore shows how many timers were reached, but not which.
             for (auto& timer : timers) {
                 zg::Port::connectToWithResult(&counter, &timer);
                 timer.signalUpdate.bind(&record,
                                         [](void* c) { static_cast<Recorder*>(c)->calls.push_back("signal"); });
                 timer.eventUpdate.bind(&record, [](void* c) { static_cast<Recorder*>(c)->calls.push_back("event"); });
                 timer.setEnabled.bind(
                     &record, [](void* c, bool on) { static_cast<Recorder*>(c)->calls.push_back(on ? "on" : "off"); });
             }
             // The master side implements what the timers request, and the timers implement what
             // the counter announces.
             counter.getCounterValue.bind(nullptr, [](void*) { return 0xABCDull; });
             counter.requestSignalUpdate.bind(&record, [](void* c, unsigned long long at) {
                 static_cast<Recorder*>(c)->calls.push_back("signal at " + std::to_string(at));
             });
             counter.requestEventUpdate.bind(&record, [](void* c, unsigned long long at) {
                 static_cast<Recorder*>(c)->calls.push_back("event at " + std::to_string(at));
             });
             // A call from one timer reaches the single implementation in the counter.
             EXPECT_EQ(timers[1].getCounterValue(), 0xABCDull);
             timers[0].requestSignalUpdate(100);
             timers[1].requestEventUpdate(200);
             counter.setEnabled(true);
             counter.signalUpdate();
             counter.eventUpdate();
             // The two requests appear once each, with the times 100 and 200. The counter's three
             // calls then appear twice each, because one call runs the handler of both timers
             // before the next call starts.
             EXPECT_EQ(record.calls, (std::vector<std::string>{"signal at 100", "event at 200", "on", "on", "signal",
                                                               "signal", "event", "event"}));
         }},
        {"SerialDataWordsAndSignals",
         [] {
             Pair<SerialData> p;  // master: the serial port model; slave: its terminal
             unsigned short transmitted = 0;
             unsigned char signals = 0;
             // The slave implements the data behaviours and the master the signal ones, so traffic
             // is checked in both directions on one connection.
             p.slave.dataTransmit.bind(&transmitted,
                                       [](void* c, unsigned short w) { *static_cast<unsigned short*>(c) = w; });
             // Without the cast the literal would make the handler return int instead of the
             // 16-bit word that the behaviour carries.
             p.slave.dataReceive.bind(nullptr, [](void*) { return static_cast<unsigned short>(0x1FF); });
             p.master.signalsSet.bind(&signals, [](void* c, unsigned char s) { *static_cast<unsigned char*>(c) = s; });
             p.master.signalsGet.bind(nullptr, [](void*) { return static_cast<unsigned char>(0x81); });
             // Uses a ninth bit: cut to eight bits, 0x141 would arrive as 0x41. The received 0x1FF
             // covers the way back in the same manner.
             p.master.dataTransmit(0x141);
             EXPECT_EQ(transmitted, 0x141);
             EXPECT_EQ(p.master.dataReceive(), 0x1FF);
             p.slave.signalsSet(0x42);
             EXPECT_EQ(signals, 0x42);
             EXPECT_EQ(p.slave.signalsGet(), 0x81);
         }},
        {"VirtualEthernetFramesBothWays",
         [] {
             Pair<VirtualEthernet> p;  // master: the device; slave: the host bridge
             // Two ints give two distinct addresses, so a frame delivered to the wrong side would
             // be noticed.
             int storage[2] = {0, 0};
             EthernetFrame* toHost = fakeObject<EthernetFrame>(storage[0]);
             EthernetFrame* toDevice = fakeObject<EthernetFrame>(storage[1]);
             EthernetFrame* atHost = nullptr;
             EthernetFrame* atDevice = nullptr;
             // sendToSlave is implemented by the slave and called by the master; sendToMaster is
             // the reverse.
             p.slave.sendToSlave.bind(&atHost, [](void* c, EthernetFrame* f) { *static_cast<EthernetFrame**>(c) = f; });
             p.master.sendToMaster.bind(&atDevice,
                                        [](void* c, EthernetFrame* f) { *static_cast<EthernetFrame**>(c) = f; });
             p.master.sendToSlave(toHost);
             p.slave.sendToMaster(toDevice);
             EXPECT_EQ(atHost, toHost);
             EXPECT_EQ(atDevice, toDevice);
         }},
        {"BusAccessesReachTheSlave",
         [] {
             BusPair p;
             // One list for four handlers, each of which stores a different function of its
             // transaction. This shows which handler ran and which fields it saw.
             std::vector<unsigned long long> addresses;
             p.slave.read.bind(&addresses, [](void* c, pv::ReadTransaction tx) {
                 static_cast<std::vector<unsigned long long>*>(c)->push_back(tx.address);
                 *tx.data = 0x5A;
                 return pv::Tx_Result(1);
             });
             p.slave.write.bind(&addresses, [](void* c, pv::WriteTransaction tx) {
                 // Adds the data byte to the address, so one number checks both: 0x80 + 1 = 0x81.
                 static_cast<std::vector<unsigned long long>*>(c)->push_back(tx.address + *tx.data);
                 // Status 2 is returned to show that the caller receives the number itself and not
                 // just success or failure.
                 return pv::Tx_Result(2);
             });
             p.slave.debugRead.bind(&addresses, [](void* c, pv::ReadTransaction tx) {
                 // Stores the complement so that the debug read cannot be mistaken for the plain
                 // read of the same address.
                 static_cast<std::vector<unsigned long long>*>(c)->push_back(~tx.address);
                 return pv::Tx_Result(1);
             });
             p.slave.debugWrite.bind(&addresses, [](void* c, pv::WriteTransaction tx) {
                 static_cast<std::vector<unsigned long long>*>(c)->push_back(tx.widthLog2);
                 return pv::Tx_Result(1);
             });
             std::uint8_t byte = 0;
             std::uint8_t const one = 1;
             pv::ReadTransaction read;
             read.address = 0x40;
             // The transaction is passed by value, but its data pointer still refers to this byte,
             // so what the slave writes is visible here.
             read.data = &byte;
             pv::WriteTransaction write;
             write.address = 0x80;
             write.widthLog2 = 2;
             write.data = &one;
             EXPECT_TRUE(p.master.read(read).isOK());
             EXPECT_EQ(byte, 0x5A);
             // Checked by status, because isOK would not show that the number 2 came through
             // unchanged.
             EXPECT_EQ(p.master.write(write).status, 2u);
             EXPECT_TRUE(p.master.debugRead(read).isOK());
             EXPECT_TRUE(p.master.debugWrite(write).isOK());
             // In call order: the read address, address plus data, the complemented address and
             // the width exponent 2 of the debug write.
             EXPECT_EQ(addresses, (std::vector<unsigned long long>{0x40, 0x81, ~0x40ull, 2}));
         }},
        {"BusRequestsVisitorsAndSnoops",
         [] {
             BusPair p;
             // One int per fake object, so the five pointers differ and a mix-up between the
             // behaviours shows in the list.
             int storage[5] = {};
             auto* readRequest = fakeObject<pv::DownstreamRequest<pv::AccessRead>>(storage[0]);
             auto* writeRequest = fakeObject<pv::DownstreamRequest<pv::AccessWrite>>(storage[1]);
             auto* down = fakeObject<DVM::DownstreamVisitor>(storage[2]);
             auto* up = fakeObject<DVM::UpstreamVisitor>(storage[3]);
             auto* snoop = fakeObject<ACE::SnoopRequest>(storage[4]);
             std::vector<void*> seen;
             // The generic second parameter lets one lambda serve the DVM visitors and the snoop
             // requests, whose pointer types differ. The pointer converts to void* when it is
             // stored.
             auto note = [](void* c, auto* object) { static_cast<std::vector<void*>*>(c)->push_back(object); };
             p.slave.doReadAccess.bind(&seen, [](void* c, pv::DownstreamRequest<pv::AccessRead>* r) {
                 static_cast<std::vector<void*>*>(c)->push_back(r);
                 return pv::Tx_Result(1);
             });
             p.slave.doWriteAccess.bind(&seen, [](void* c, pv::DownstreamRequest<pv::AccessWrite>* r) {
                 static_cast<std::vector<void*>*>(c)->push_back(r);
                 return pv::Tx_Result(1);
             });
             p.slave.discoverDownstreamChildDVMNodes.bind(&seen, note);
             p.master.discoverUpstreamParentDVMNodes.bind(&seen, note);
             p.master.aceSnoopRequest.bind(&seen, note);
             p.master.debugACESnoopRequest.bind(&seen, note);
             // The two numbers are added and stored as a pointer so that they fit the list of
             // addresses; the pointer is only compared.
             p.master.busMapChanged.bind(&seen, [](void* c, unsigned long long base, unsigned long long size) {
                 static_cast<std::vector<void*>*>(c)->push_back(reinterpret_cast<void*>(base + size));
             });
             // The access requests and the downstream discovery start at the master, while the
             // upstream discovery, the snoops and the map change start at the slave.
             EXPECT_TRUE(p.master.doReadAccess(readRequest).isOK());
             EXPECT_TRUE(p.master.doWriteAccess(writeRequest).isOK());
             p.master.discoverDownstreamChildDVMNodes(down);
             p.slave.discoverUpstreamParentDVMNodes(up);
             p.slave.aceSnoopRequest(snoop);
             p.slave.debugACESnoopRequest(snoop);
             p.slave.busMapChanged(0x1000, 0x10);
             // The snoop pointer appears twice, once for the ordinary request and once for the
             // debug one. The last entry is 0x1000 + 0x10 = 0x1010.
             EXPECT_EQ(seen, (std::vector<void*>{readRequest, writeRequest, down, up, snoop, snoop,
                                                 reinterpret_cast<void*>(0x1010)}));
         }},
        {"DeviceAccessesAndRevokePrefetch",
         [] {
             Pair<pv::Device> p;  // master: the bus slave; slave: the owning device model
             unsigned long long seen = 0;
             p.slave.read.bind(&seen, [](void* c, pv::ReadTransaction tx) {
                 *static_cast<unsigned long long*>(c) = tx.address;
                 return pv::Tx_Result(1);
             });
             // Returns 2, unlike the read's 1, so the two results cannot be confused.
             p.slave.debugWrite.bind(nullptr, [](void*, pv::WriteTransaction) { return pv::Tx_Result(2); });
             pv::ReadTransaction read;
             read.address = 0xFFC;
             EXPECT_TRUE(p.master.read(read).isOK());
             EXPECT_EQ(seen, 0xFFCu);
             // A default-constructed transaction is enough here, since the handler ignores its
             // argument and the returned status is what counts.
             EXPECT_EQ(p.master.debugWrite(pv::WriteTransaction()).status, 2u);

             int storage = 0;
             auto* revoke = fakeObject<pv::RevokeTransaction>(storage);
             struct Revoked
             {
                 pv::RevokeTransaction* transaction = nullptr;
                 // Starts with first above last, unlike the range sent below, so both bounds must
                 // have been written by the handler.
                 zg::range_t<unsigned long long> range{1, 0};
             } revoked;
             // The handler receives two arguments, a pointer and a range by value, and keeps both
             // through a single context.
             p.master.revokePrefetch.bind(&revoked,
                                          [](void* c, pv::RevokeTransaction* t, zg::range_t<unsigned long long> r) {
                                              static_cast<Revoked*>(c)->transaction = t;
                                              static_cast<Revoked*>(c)->range = r;
                                          });
             // Sent by the slave and handled by the master, against the direction of the accesses
             // above.
             p.slave.revokePrefetch(revoke, zg::range_t<unsigned long long>{0x1000, 0x1FFF});
             EXPECT_EQ(revoked.transaction, revoke);
             EXPECT_EQ(revoked.range.first, 0x1000u);
             EXPECT_EQ(revoked.range.last, 0x1FFFu);
         }},
    };
}

// The table is built when the tests are registered, but a case's ports are created when it runs.
// The last argument replaces the numeric suffix of the test with the name of the case.
INSTANTIATE_TEST_SUITE_P(StandardPorts, StandardPortsCarryTest, testing::ValuesIn(carryCases()),
                         [](testing::TestParamInfo<CarryCase> const& info) { return std::string(info.param.name); });

// What each behaviour of an unconnected port answers.
struct UnconnectedCase
{
    // Used as the suffix of the test's name, under the same rules as in the table above.
    char const* name;
    // Checks the returned value itself where there is one; the test that runs it looks at the
    // captured output.
    std::function<void()> call;
    bool undefined;  // reports the undefined behaviour on standard error
};

class StandardPortsUnconnectedTest : public testing::TestWithParam<UnconnectedCase>
{};

TEST_P(StandardPortsUnconnectedTest, DefaultsOrUndefinedBehaviour)
{
    // The call runs under capture in both branches; the flag of the row decides which output is
    // expected.
    Output const output = captured(GetParam().call);
    if (GetParam().undefined) {
        EXPECT_EQ(output.err, "*** Call to undefined behaviour:\n");
        EXPECT_NE(output.out, "");  // the connector's dump
    } else {
        // A behaviour with a default must stay silent, so an unconnected port of this kind prints
        // nothing.
        EXPECT_EQ(output.err, "");
        EXPECT_EQ(output.out, "");
    }
}

std::vector<UnconnectedCase> unconnectedCases()
{
    // Static, so the lambdas can use it without capturing it and its address is still valid when
    // they run, after this function has returned.
    int static storage = 0;
    // Ports are temporaries that live until the end of the expression, which is long enough for
    // one call. Rows marked true return a zero value where they return anything. Deny is 1 and not
    // 0, so the answer of prequest cannot come from such a zero; it is a default of its own.
    return {
        {"SignalSetValue", [] { zg::Signal().setValue(zg::Signal::Set); }, false},
        {"ValuePortSetValue", [] { zg::ValuePort().setValue(7); }, false},
        {"ValuePort64SetValue", [] { zg::ValuePort64().setValue(7); }, false},
        {"ValueStatePort64SetValue", [] { zg::ValueStatePort64().setValue(7); }, false},
        {"ValueStatePort64GetValue", [] { EXPECT_EQ(zg::ValueStatePort64().getValue(), 0u); }, true},
        {"PChannelDenies", [] { EXPECT_EQ(zg::PChannel().prequest(0x11), zg::PChannel::Deny); }, false},
        {"PChannelActive", [] { zg::PChannel().pactive(3); }, false},
        {"ClockGetClockIsNull", [] { EXPECT_EQ(zg::ClockSignal().getClock(), nullptr); }, false},
        {"ClockSetClock", [] { zg::ClockSignal().setClock(fakeObject<zg::v1_scheduler::FrequencySource>(storage)); },
         false},
        {"ClockRateInHz", [] { EXPECT_EQ(zg::ClockSignal().rateInHz(), 0.0); }, true},
        {"ClockCurrentTicks", [] { EXPECT_EQ(zg::ClockSignal().currentTicks(), 0u); }, true},
        {"CounterGetCounterValue", [] { EXPECT_EQ(zg::CounterInterface().getCounterValue(), 0u); }, true},
        {"CounterSetEnabled", [] { zg::CounterInterface().setEnabled(true); }, true},
        {"CounterEventUpdate", [] { zg::CounterInterface().eventUpdate(); }, true},
        {"TimerCallback64SignalIsZero", [] { EXPECT_EQ(zg::TimerCallback64Port().signal(), 0u); }, false},
        {"TimerCallbackSignalIsZero", [] { EXPECT_EQ(zg::TimerCallbackPort().signal(), 0u); }, false},
        {"TimerControl64Set", [] { zg::TimerControl64().set(5); }, true},
        {"TimerControlRemaining", [] { EXPECT_EQ(zg::TimerControl().remaining(), 0u); }, true},
        {"SerialDataReceive", [] { EXPECT_EQ(SerialData().dataReceive(), 0u); }, true},
        {"SerialSignalsSet", [] { SerialData().signalsSet(1); }, true},
        {"EthernetSendToSlave", [] { VirtualEthernet().sendToSlave(fakeObject<EthernetFrame>(storage)); }, true},
        {"EthernetSendToMaster", [] { VirtualEthernet().sendToMaster(fakeObject<EthernetFrame>(storage)); }, true},
        {"BusReadFails",
         [] {
             // The zero result has status 0, which does not count as OK, so an access that reaches
             // no device is seen as failed by its caller.
             pv::Tx_Result const result = pv::Bus(0).read(pv::ReadTransaction());
             EXPECT_EQ(result.status, 0u);
             EXPECT_FALSE(result.isOK());
         },
         true},
        {"BusWriteFails", [] { EXPECT_FALSE(pv::Bus(0).write(pv::WriteTransaction()).isOK()); }, true},
        {"BusBusMapChanged", [] { pv::Bus(0).busMapChanged(0, 0x1000); }, true},
        {"DeviceDebugReadFails", [] { EXPECT_EQ(pv::Device().debugRead(pv::ReadTransaction()).status, 0u); }, true},
        {"DeviceWriteFails", [] { EXPECT_EQ(pv::Device().write(pv::WriteTransaction()).status, 0u); }, true},
    };
}

// Registers the second table in the same manner, so a failing test names the behaviour that was
// called.
INSTANTIATE_TEST_SUITE_P(StandardPorts, StandardPortsUnconnectedTest, testing::ValuesIn(unconnectedCases()),
                         [](testing::TestParamInfo<UnconnectedCase> const& info) {
                             return std::string(info.param.name);
                         });

TEST(StandardPortsTest, DefaultReturnsOnceThePeerIsGone)
{
    zg::PChannel requester;
    zg::PChannel device;
    // The handler is bound before the connection is made, and the requester still finds it through
    // the link.
    device.prequest.bind(nullptr, [](void*, unsigned int) { return zg::PChannel::Accept; });
    zg::Port::connectToWithResult(&requester, &device);
    EXPECT_EQ(requester.prequest(1), zg::PChannel::Accept);

    // Removing the link brings back the default answer. The device keeps its handler, but the
    // requester no longer reaches it.
    requester.disconnectFrom(&device);
    EXPECT_EQ(requester.prequest(1), zg::PChannel::Deny);

    // A connected device that binds nothing leaves the default in place too.
    zg::PChannel silent;
    // A connection alone does not replace the default; it takes a handler on the other side.
    zg::Port::connectToWithResult(&requester, &silent);
    Output const output = captured([&] { EXPECT_EQ(requester.prequest(1), zg::PChannel::Deny); });
    // The denial comes from the default and not from an undefined call, which would have returned
    // zero, that is Accept, and written to standard error.
    EXPECT_EQ(output.err, "");
}

TEST(StandardPortsTest, SignalDefaultStaysUnderABoundImplementation)
{
    zg::Signal line;
    std::vector<zg::Signal::State> seen;
    // Kept in a variable because bind and unbind both need it: the pair of context and function
    // identifies the handler to remove.
    auto record = [](void* c, zg::Signal::State s) { static_cast<std::vector<zg::Signal::State>*>(c)->push_back(s); };
    // No peer is involved here. The handler is bound on the port that is then called, and it takes
    // precedence over the default.
    line.setValue.bind(&seen, record);
    line.setValue(zg::Signal::Clear);
    line.setValue.unbind(&seen, record);
    Output const output = captured([&] { line.setValue(zg::Signal::Set); });
    // The second call, made after unbind, has not reached the handler, so the list still holds the
    // one Clear.
    EXPECT_EQ(seen, (std::vector<zg::Signal::State>{zg::Signal::Clear}));
    EXPECT_EQ(output.err, "");
}

TEST(StandardPortsTest, PublishPortArrayEntersEveryElementInIndexOrder)
{
    class Router : public zg::Component
    {
    public:
        // The colon in this name turns into a dot in the hierarchical names checked below, which
        // start with "top.router".
        Router() : Component("top:router", nullptr) {}
        zg::Signal irq[64];
    } router;

    // The count is passed separately from the array and has to match it.
    EXPECT_TRUE(zg::publishPortArray(&router, "irq", router.irq, 64));
    for (std::uint32_t i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        // Lookup uses the base name with the index in brackets and returns the address of the
        // element itself, not of a copy.
        EXPECT_EQ(router.findPort("irq[" + std::to_string(i) + "]"), &router.irq[i]);
        EXPECT_EQ(router.irq[i].getHierarchicalName(), "top.router.irq[" + std::to_string(i) + "]");
    }
    // Two ports are listed besides the 64 elements, although Router publishes none of its own.
    EXPECT_EQ(router.getPublishedPorts().size(), 64u + 2u);
    // Index 64 is one past the last element, so publishing must stop at 63.
    EXPECT_EQ(router.findPort("irq[64]"), nullptr);
}

}  // namespace
