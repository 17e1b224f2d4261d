#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/ClockSignal.h"
#include "Framework/zg/ports/CounterInterface.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/SerialData.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/ValuePort.h"
#include "Framework/zg/ports/ValuePort64.h"

#include "tests/support/PortInspection.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace test_generated_ports_detail {

using zg_test::behaviourKinds;
using zg_test::captured;
using zg_test::Output;

struct ShapeCase
{
    char const* port;
    std::function<std::unique_ptr<zg::Port>()> make;
    char const* protocol;
    std::vector<std::string> behaviours;
};

template <class P>
std::function<std::unique_ptr<zg::Port>()> maker()
{
    return [] { return std::make_unique<P>(); };
}

std::vector<std::string> const kSlaveControlBehaviours = {"setFillPattern S",
                                                          "setAccess S",
                                                          "getReadStorage S",
                                                          "getWriteStorage S",
                                                          "getRegionIterHandle S",
                                                          "getNextRegionInfo S",
                                                          "closeRegionIterHandle S",
                                                          "provideReadStorage S",
                                                          "provideReadStorageEx S",
                                                          "provideWriteStorage S",
                                                          "provideWriteStorageEx S",
                                                          "provideReadWriteStorage S",
                                                          "provideReadWriteStorageEx S",
                                                          "configure S",
                                                          "reset S"};

// Every port class with its protocol name and behaviour list (name and role:
// S slave, M master, P peer), in the order a component sees them.
std::vector<ShapeCase> shapeCases()
{
    using namespace Meridan_NMS;
    return {
        {"Builtin__AddressablePortProtocol_63",
         maker<Builtin__AddressablePortProtocol_63>(),
         "ORVAN::Builtin.AddressablePortProtocol",
         {"mapRange S", "mapDefault S", "unmapRange S"}},
        {"Builtin__ControlProtocol_63",
         maker<Builtin__ControlProtocol_63>(),
         "ORVAN::Builtin.ControlProtocol",
         {"configure S",
          "init S",
          "interconnect S",
          "reset S",
          "loadApplicationFile S",
          "serializeState S",
          "interrupt S",
          "disconnect S",
          "terminate S",
          "populateVOKAMap S",
          "step S",
          "getProperty S",
          "bypass S",
          "callSimEngine M",
          "run S",
          "stop S",
          "idle P",
          "quit M",
          "setSimulationEngine S",
          "message M"}},
        {"ClockRateControl_63", maker<ClockRateControl_63>(), "", {"set P", "set64 P"}},
        {"ClockSignal_63", maker<ClockSignal_63>(), "", {"setClock P", "getClock P", "rateInHz P", "currentTicks P"}},
        {"CounterInterface_63",
         maker<CounterInterface_63>(),
         "",
         {"getCounterValue M", "requestSignalUpdate M", "signalUpdate S", "setEnabled S", "requestEventUpdate M",
          "eventUpdate S"}},
        {"FlashLoaderPort_63", maker<FlashLoaderPort_63>(), "", {"loadFlashFile S", "saveFlashFile S"}},
        {"InstructionCount_63", maker<InstructionCount_63>(), "", {"getValue M", "getRunState M"}},
        {"KeyboardStatus_63", maker<KeyboardStatus_63>(), "", {"keyDown S", "keyUp S"}},
        {"LCD_63", maker<LCD_63>(), "", {"lock S", "unlock S", "update S", "setPreferredLayout S"}},
        {"LCDLayoutInfo_63", maker<LCDLayoutInfo_63>(), "", {"setLayoutInfo S"}},
        {"MMC_Protocol_63",
         maker<MMC_Protocol_63>(),
         "",
         {"cmd S", "Rx M", "Rx_rdy S", "Tx M", "Tx_done S", "cmd_name S"}},
        {"MouseStatus_63", maker<MouseStatus_63>(), "", {"mouseMove S", "mouseButton S"}},
        {"PS2Data_63", maker<PS2Data_63>(), "", {"setClockData P", "getData P", "putData P"}},
        {"PVDevice_63",
         maker<PVDevice_63>(),
         "ORVAN::pv.PVDevice",
         {"read S", "write S", "debugRead S", "debugWrite S", "revokePrefetch M"}},
        {"SchedulerThreadControl_63",
         maker<SchedulerThreadControl_63>(),
         "",
         {"waitTicks S", "setupThread S", "threadProc M"}},
        {"SchedulerThreadEventControl_63", maker<SchedulerThreadEventControl_63>(), "", {"wait S", "notify S"}},
        {"SerialData_63",
         maker<SerialData_63>(),
         "",
         {"dataTransmit P", "dataReceive P", "signalsSet P", "signalsGet P"}},
        {"Signal_63", maker<Signal_63>(), "ORVAN::zg.Signal", {"setValue P"}},
        {"StateSignal_63", maker<StateSignal_63>(), "ORVAN::zg.StateSignal", {"setValue P", "getValue P"}},
        {"TimerCallback_63", maker<TimerCallback_63>(), "", {"signal P"}},
        {"TimerCallback64_63", maker<TimerCallback64_63>(), "", {"signal P"}},
        {"TimerControl_63", maker<TimerControl_63>(), "", {"cancel S", "set S", "isSet S", "remaining S"}},
        {"TimerControl64_63", maker<TimerControl64_63>(), "", {"cancel S", "set S", "isSet S", "remaining S"}},
        {"Value_63", maker<Value_63>(), "", {"setValue P"}},
        {"Value_64_63", maker<Value_64_63>(), "", {"setValue P"}},
        {"ValueState_63", maker<ValueState_63>(), "", {"setValue P", "getValue P"}},
        {"VisEventRecorderProtocol_63",
         maker<VisEventRecorderProtocol_63>(),
         "",
         {"getEvent S", "putEvent S", "registerVisRegion S", "processEvents M"}},
        {"Wendra_63",
         maker<Wendra_63>(),
         "ORVAN::pv.Wendra",
         {"read S", "write S", "debugRead S", "debugWrite S", "busMapChanged M", "discoverDownstreamChildDVMNodes S",
          "discoverUpstreamParentDVMNodes M", "aceSnoopRequest M", "debugACESnoopRequest M", "doReadAccess S",
          "doWriteAccess S"}},
        {"WendraMapperControl_63",
         maker<WendraMapperControl_63>(),
         "",
         {"remap S", "allBusMapChanging M", "sendAllBusMapChangingToUpstreamPort M",
          "handleDownstreamDVMMessageFromUpstream S", "handleUpstreamDVMMessageFromDownstream S",
          "getDVMNodesCanSendTo M", "getMyArcIdentifier M", "printDVMNodes M", "handleSnoopRequest S",
          "injectSnoopRequest M", "reset M"}},
        {"WendraSlaveControl_63", maker<WendraSlaveControl_63>(), "", kSlaveControlBehaviours},
        {"pv::BusSlaveControl", maker<pv::BusSlaveControl>(), "", kSlaveControlBehaviours},
    };
}

class GeneratedPortShapeTest : public testing::TestWithParam<ShapeCase>
{};

TEST_P(GeneratedPortShapeTest, BehavioursInProtocolOrderAndProtocolName)
{
    std::unique_ptr<zg::Port> const port = GetParam().make();
    EXPECT_EQ(port->getName(), "(unpublished port)");
    EXPECT_EQ(port->getProtocolName(), GetParam().protocol);
    EXPECT_EQ(behaviourKinds(*port), GetParam().behaviours);
}

INSTANTIATE_TEST_SUITE_P(EveryPortClass, GeneratedPortShapeTest, testing::ValuesIn(shapeCases()),
                         [](testing::TestParamInfo<ShapeCase> const& info) {
                             std::string name = info.param.port;
                             return name.substr(name.rfind(':') + 1);
                         });

// Default bindings: a value port drops what is sent while unconnected; once a
// peer implements setValue, the peer is called instead.
TEST(GeneratedPortDefaultsTest, ValuePortsDropUnconnectedValuesUntilAPeerImplementsThem)
{
    Meridan_NMS::Value_63 value;
    Meridan_NMS::Value_64_63 value64;
    Output const unconnected = captured([&] {
        value.setValue(7u);
        value.protocolObject.setValue(8u);
        value64.setValue(1ull << 40);
    });
    EXPECT_EQ(unconnected.out, "");
    EXPECT_EQ(unconnected.err, "");

    zg::ValuePort peer;
    zg::Port::connectToWithResult(&value, &peer);
    std::vector<unsigned int> seen;
    peer.setValue.bind(
        &seen, [](void* context, unsigned int v) { static_cast<std::vector<unsigned int>*>(context)->push_back(v); });
    Output const connected = captured([&] { value.protocolObject.setValue(0xFFFFFFFEu); });
    EXPECT_EQ(connected.err, "");
    EXPECT_EQ(seen, std::vector<unsigned int>{0xFFFFFFFEu});
}

TEST(GeneratedPortDefaultsTest, SignalWithoutBindingTakesTheUndefinedBehaviourPath)
{
    Meridan_NMS::Signal_63 line;
    Output const output = captured([&] { line.protocolObject.setValue(zg::Signal::Set); });
    EXPECT_EQ(output.err, "*** Call to undefined behaviour:\n");
}

// What reached the Ex implementations of a slave control port.
struct StorageCall
{
    std::string behaviour;
    unsigned long long start;
    unsigned long long end;
    void const* storage;
    double latency1;
    double latency2;

    bool operator==(StorageCall const& other) const
    {
        return std::tie(behaviour, start, end, storage, latency1, latency2) ==
               std::tie(other.behaviour, other.start, other.end, other.storage, other.latency1, other.latency2);
    }
};

std::ostream& operator<<(std::ostream& os, StorageCall const& call)
{
    return os << call.behaviour << "(" << call.start << ", " << call.end << ", " << call.storage << ", "
              << call.latency1 << ", " << call.latency2 << ")";
}

template <class Port>
void bindExRecorders(Port& port, std::vector<StorageCall>& calls)
{
    port.provideReadStorageEx.bind(
        &calls, [](void* c, unsigned long long s, unsigned long long e, unsigned char const* p, double l) {
            static_cast<std::vector<StorageCall>*>(c)->push_back({"provideReadStorageEx", s, e, p, l, -1.0});
        });
    port.provideWriteStorageEx.bind(
        &calls, [](void* c, unsigned long long s, unsigned long long e, unsigned char* p, double l) {
            static_cast<std::vector<StorageCall>*>(c)->push_back({"provideWriteStorageEx", s, e, p, l, -1.0});
        });
    port.provideReadWriteStorageEx.bind(
        &calls, [](void* c, unsigned long long s, unsigned long long e, unsigned char* p, double l1, double l2) {
            static_cast<std::vector<StorageCall>*>(c)->push_back({"provideReadWriteStorageEx", s, e, p, l1, l2});
        });
}

TEST(GeneratedPortDefaultsTest, SlaveControlStorageCallsReachTheExImplementationsWithZeroLatency)
{
    unsigned char storage[16] = {};
    std::vector<StorageCall> const expected = {
        {"provideReadStorageEx", 0x1000, 0x1FFF, storage, 0.0, -1.0},
        {"provideWriteStorageEx", 0x2000, 0x2FFF, storage + 1, 0.0, -1.0},
        {"provideReadWriteStorageEx", 0x3000, 0x3FFF, storage + 2, 0.0, 0.0},
    };
    auto const drive = [&](Meridan_NMS::WendraSlaveControl_63& port) {
        port.provideReadStorage(0x1000, 0x1FFF, storage);
        port.protocolObject.provideWriteStorage(0x2000, 0x2FFF, storage + 1);
        port.provideReadWriteStorage(0x3000, 0x3FFF, storage + 2);
    };
    {
        SCOPED_TRACE("the owner implements the Ex behaviours on the port itself");
        Meridan_NMS::WendraSlaveControl_63 port;
        std::vector<StorageCall> calls;
        bindExRecorders(port, calls);
        Output const output = captured([&] { drive(port); });
        EXPECT_EQ(output.err, "");
        EXPECT_EQ(calls, expected);
    }
    {
        SCOPED_TRACE("the bus slave behind the port implements them");
        Meridan_NMS::WendraSlaveControl_63 port;
        pv::BusSlaveControl slave;
        zg::Port::connectToWithResult(&port, &slave);
        std::vector<StorageCall> calls;
        bindExRecorders(slave, calls);
        Output const output = captured([&] { drive(port); });
        EXPECT_EQ(output.err, "");
        EXPECT_EQ(calls, expected);
    }
}

TEST(GeneratedPortDefaultsTest, BusSlaveControlHasNoDefaults)
{
    pv::BusSlaveControl slave;
    unsigned char storage[4] = {};
    std::vector<StorageCall> calls;
    bindExRecorders(slave, calls);
    Output const output = captured([&] { slave.provideReadStorage(0, 3, storage); });
    EXPECT_EQ(output.err, "*** Call to undefined behaviour:\n");
    EXPECT_TRUE(calls.empty());
}

TEST(GeneratedPortProtocolObjectTest, DebugReadGivesTheConnectorsResultAndLeavesTheCallersRecord)
{
    Meridan_NMS::PVDevice_63 device;
    device.debugRead.bind(nullptr, [](void*, pv::ReadTransaction tx) {
        tx.address += 0x100;  // the implementation's own copy
        return pv::Tx_Result(tx.address == 0x140 ? 1u : 2u);
    });
    unsigned char data[4] = {};
    pv::ReadTransaction const original{0x40, 2, data};
    pv::ReadTransaction tx = original;
    protocol_PVDevice& protocol = device.protocolObject;
    EXPECT_EQ(protocol.debugRead(tx), pv::Tx_Result(1));
    EXPECT_EQ(protocol.debugRead(tx), device.debugRead(tx));
    EXPECT_EQ(tx.address, original.address);
    EXPECT_EQ(tx.widthLog2, original.widthLog2);
    EXPECT_EQ(tx.data, original.data);

    Output const unanswered = captured([&] { EXPECT_EQ(protocol.read(tx), pv::Tx_Result(0)); });
    EXPECT_EQ(unanswered.err, "*** Call to undefined behaviour:\n");
}

// A generated port and the framework's port of the same protocol connect to
// each other: each case connects them, binds an implementation on one side,
// calls from the other and checks what arrived and came back.
struct CounterpartCase
{
    char const* name;
    std::function<void()> run;
};

class GeneratedPortCounterpartTest : public testing::TestWithParam<CounterpartCase>
{};

TEST_P(GeneratedPortCounterpartTest, ConnectsAndCarriesTheCall)
{
    Output const output = captured(GetParam().run);
    EXPECT_EQ(output.err, "");
}

template <class Source, class Target>
struct Connected
{
    Source source;
    Target target;
    Connected()
    {
        EXPECT_TRUE(source.isCompatibleWith(&target));
        zg::Port::connectToWithResult(&source, &target);
    }
};

std::vector<CounterpartCase> counterpartCases()
{
    using namespace Meridan_NMS;
    return {
        {"Signal",
         [] {
             Connected<Signal_63, zg::Signal> p;
             std::vector<zg::Signal::State> seen;
             p.target.setValue.bind(&seen, [](void* c, zg::Signal::State s) {
                 static_cast<std::vector<zg::Signal::State>*>(c)->push_back(s);
             });
             p.source.protocolObject.setValue(zg::Signal::Clear);
             EXPECT_EQ(seen, std::vector<zg::Signal::State>{zg::Signal::Clear});
         }},
        {"Value64",
         [] {
             Connected<zg::ValuePort64, Value_64_63> p;
             unsigned long long seen = 0;
             p.target.setValue.bind(&seen,
                                    [](void* c, unsigned long long v) { *static_cast<unsigned long long*>(c) = v; });
             p.source.setValue(0x123456789ABCDEF0ull);
             EXPECT_EQ(seen, 0x123456789ABCDEF0ull);
         }},
        {"ClockSignal",
         [] {
             Connected<ClockSignal_63, zg::ClockSignal> p;
             p.target.rateInHz.bind(nullptr, [](void*) { return 24e6; });
             EXPECT_EQ(p.source.protocolObject.rateInHz(), 24e6);
         }},
        {"CounterInterface",
         [] {
             Connected<zg::CounterInterface, CounterInterface_63> p;  // counter side, timer side
             p.source.getCounterValue.bind(nullptr, [](void*) { return 987654321ull; });
             bool enabled = false;
             p.target.setEnabled.bind(&enabled, [](void* c, bool e) { *static_cast<bool*>(c) = e; });
             EXPECT_EQ(p.target.protocolObject.getCounterValue(), 987654321ull);
             p.source.setEnabled(true);
             EXPECT_TRUE(enabled);
         }},
        {"SerialData",
         [] {
             Connected<SerialData_63, SerialData> p;
             p.target.dataReceive.bind(nullptr, [](void*) { return static_cast<unsigned short>(0x1FF); });
             EXPECT_EQ(p.source.protocolObject.dataReceive(), 0x1FF);
         }},
        {"PVDevice",
         [] {
             Connected<PVDevice_63, pv::Device> p;  // bus slave side, owner side
             p.target.write.bind(
                 nullptr, [](void*, pv::WriteTransaction tx) { return pv::Tx_Result(tx.address == 0x10 ? 1u : 2u); });
             unsigned char const data[4] = {1, 2, 3, 4};
             EXPECT_EQ(p.source.protocolObject.write(pv::WriteTransaction{0x10, 2, data}), pv::Tx_Result(1));
         }},
        {"Wendra",
         [] {
             Connected<pv::Bus, Wendra_63> p;
             p.target.read.bind(nullptr, [](void*, pv::ReadTransaction tx) {
                 tx.data[0] = 0xA5;
                 return pv::Tx_Result(1);
             });
             unsigned char data[1] = {};
             EXPECT_EQ(p.source.read(pv::ReadTransaction{0, 0, data}), pv::Tx_Result(1));
             EXPECT_EQ(data[0], 0xA5);
         }},
        {"WendraSlaveControl",
         [] {
             Connected<WendraSlaveControl_63, pv::BusSlaveControl> p;
             p.target.getRegionIterHandle.bind(nullptr, [](void*) { return 5u; });
             EXPECT_EQ(p.source.protocolObject.getRegionIterHandle(), 5u);
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(FrameworkCounterparts, GeneratedPortCounterpartTest, testing::ValuesIn(counterpartCases()),
                         [](testing::TestParamInfo<CounterpartCase> const& info) { return info.param.name; });

// The composition's per-child control port linked to the child's "$control":
// twenty behaviours link, setParameterAttribute stays alone.
TEST(GeneratedControlPortTest, LinksTwentyBehavioursToAFrameworkControlPort)
{
    Meridan_NMS::Builtin__ControlProtocol_63 parent;
    zg::ZGControlProtocol child;
    EXPECT_TRUE(parent.isCompatibleWith(&child));
    EXPECT_FALSE(child.isCompatibleWith(&parent));
    zg::Port::connectToWithResult(&parent, &child);

    std::vector<std::string> linked;
    for (auto const& behaviour : child.getBehaviours()) {
        zg::Connectable* connector = behaviour.connector;
        bool const isLinked = connector->asDirectedConnector() != nullptr
                                  ? !connector->asDirectedConnector()->getSources().empty()
                                  : !connector->asPeerConnector()->getPeers().empty();
        if (isLinked)
            linked.push_back(behaviour.name);
    }
    EXPECT_EQ(linked.size(), 20u);
    EXPECT_EQ(linked.front(), "configure");
    EXPECT_EQ(linked.back(), "message");

    // reset travels down to what the child bound; message travels up.
    std::vector<std::string> seen;
    child.reset.bind(&seen, [](void* c, int level) {
        static_cast<std::vector<std::string>*>(c)->push_back("reset " + std::to_string(level));
    });
    parent.message.bind(&seen, [](void* c, std::string const& text, int severity) {
        static_cast<std::vector<std::string>*>(c)->push_back(text + " " + std::to_string(severity));
    });
    parent.protocolObject.reset(3);
    child.message("Shutting down due to prior errors.", -2);
    EXPECT_EQ(seen, (std::vector<std::string>{"reset 3", "Shutting down due to prior errors. -2"}));
}

// Destroying a port removes its links from the peer's connectors: later calls
// on the peer no longer reach the destroyed port's owner.
TEST(GeneratedPortLifetimeTest, DestroyedPortIsUnlinkedFromItsPeer)
{
    int reached = 0;
    auto const count = [](void* c) { ++*static_cast<int*>(c); };

    Meridan_NMS::Signal_63 line;
    auto other = std::make_unique<Meridan_NMS::Signal_63>();
    zg::Port::connectToWithResult(&line, other.get());
    other->setValue.bind(&reached, [](void* c, zg::Signal::State) { ++*static_cast<int*>(c); });

    Meridan_NMS::PVDevice_63 master;
    auto slave = std::make_unique<Meridan_NMS::PVDevice_63>();
    zg::Port::connectToWithResult(&master, slave.get());
    slave->read.bind(&reached, [](void* c, pv::ReadTransaction) {
        ++*static_cast<int*>(c);
        return pv::Tx_Result(1);
    });

    Meridan_NMS::TimerControl_63 timer;
    auto timerTarget = std::make_unique<Meridan_NMS::TimerControl_63>();
    zg::Port::connectToWithResult(&timer, timerTarget.get());
    timerTarget->cancel.bind(&reached, count);

    line.setValue(zg::Signal::Set);
    EXPECT_EQ(master.read(pv::ReadTransaction{}), pv::Tx_Result(1));
    timer.protocolObject.cancel();
    EXPECT_EQ(reached, 3);

    other.reset();
    slave.reset();
    timerTarget.reset();
    EXPECT_TRUE(line.setValue.getPeers().empty());
    EXPECT_TRUE(master.read.getTargets().empty());
    Output const output = captured([&] {
        line.setValue(zg::Signal::Clear);
        EXPECT_EQ(master.read(pv::ReadTransaction{}), pv::Tx_Result(0));
        timer.cancel();
    });
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(output.err, "*** Call to undefined behaviour:\n*** Call to undefined behaviour:\n"
                          "*** Call to undefined behaviour:\n");
}

}  // namespace test_generated_ports_detail
