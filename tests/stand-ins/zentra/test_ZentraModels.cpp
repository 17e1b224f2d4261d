// The stand-in's models as the compositions use them: every port they connect,
// their parameters through the compositions' filters, and a core's program
// counter, memory, breakpoints and application loading.

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/parameters/Params.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/ZentraModel.h"

#include "tests/stand-ins/zentra/TestRam.h"
#include "tests/support/NamedRegisters.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/TestSimulationContext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using zentra_standin::ZentraModel;
using zentra_test::TestRam;

enum class Peer
{
    Signal,
    Clock,
    Count,
    Value,
    Value64,
    Counter,
    BusSlave,
    BusMaster
};

struct PeerRow
{
    char const* port;
    Peer peer;
    std::uint32_t count;  // 0: a single port
};

// The compositions' filter entries for the model: name, id word (0x8... or
// 0x4...: hidden) and, for published entries, the default text they show.
struct FilterRow
{
    char const* name;
    std::uint32_t idWord;
    char const* defaultText;
};

struct ModelCase
{
    char const* model;
    std::vector<PeerRow> peers;
    std::vector<FilterRow> filter;
    std::vector<std::string> published;  // "name=default" after the filter
    std::vector<std::string> instances;  // the factory's instance paths
};

std::vector<FilterRow> clusterFilter()
{
    std::vector<FilterRow> rows = {{"CLUSTER_ID", 0x90000041, nullptr},
                                   {"GICDISABLE", 0x90000042, nullptr},
                                   {"dcache-state_modelled", 0x50000057, nullptr},
                                   {"icache-state_modelled", 0x50000058, nullptr}};
    char const* const defaults[4][4] = {{"0x80080000", "0x80180000", "0x80380000", "0x80280000"},
                                        {"0x80480000", "0x80580000", "0x80780000", "0x80680000"},
                                        {"0x80880000", "0x80980000", "0x80b80000", "0x80a80000"},
                                        {"0x80c80000", "0x80d80000", "0x80f80000", "0x80e80000"}};
    char const* const keys[4] = {"heap_base", "heap_limit", "stack_base", "stack_limit"};
    // The rows point into these names: made once, kept for the program.
    static std::vector<std::string> const names = [&keys] {
        std::vector<std::string> made;
        for (std::uint32_t n = 0; n < 4; ++n) {
            made.push_back("cpu" + std::to_string(n) + ".RVBARADDR");
            for (char const* key : keys)
                made.push_back("cpu" + std::to_string(n) + ".semihosting-" + key);
        }
        return made;
    }();
    for (std::uint32_t n = 0; n < 4; ++n) {
        rows.push_back({names[5 * n].c_str(), 0x90000043 + 5 * n, nullptr});
        for (std::uint32_t k = 0; k < 4; ++k)
            rows.push_back({names[5 * n + 1 + k].c_str(), 0x10000044 + 5 * n + k, defaults[n][k]});
    }
    return rows;
}

std::vector<std::string> clusterPublished()
{
    std::vector<std::string> names;
    for (FilterRow const& row : clusterFilter()) {
        if (row.defaultText != nullptr)
            names.push_back(std::string(row.name) + "=" + row.defaultText);
    }
    return names;
}

std::vector<ModelCase> modelCases()
{
    return {
        {"ORVAN_Vantel-L13",
         {{"clk_in", Peer::Clock, 0},
          {"stclk", Peer::Clock, 0},
          {"ticks", Peer::Count, 0},
          {"poreset", Peer::Signal, 0},
          {"sysreset", Peer::Signal, 0},
          {"event", Peer::Signal, 0},
          {"intnmi", Peer::Signal, 0},
          {"intisr", Peer::Signal, 240},
          {"wendra_m", Peer::BusSlave, 0}},
         {{"WIC", 0x90000029, nullptr}},
         {},
         {""}},
        {"ORVAN_Vantel-L11",
         {{"clk_in", Peer::Clock, 0},
          {"stclk", Peer::Clock, 0},
          {"ticks", Peer::Count, 0},
          {"poreset", Peer::Signal, 0},
          {"sysreset", Peer::Signal, 0},
          {"intnmi", Peer::Signal, 0},
          {"intisr", Peer::Signal, 32},
          {"stcalib", Peer::Value, 0},
          {"sysresetreq", Peer::Signal, 0},
          {"io_port_in", Peer::Signal, 0},
          {"io_port_out", Peer::Signal, 0},
          {"wendra_m", Peer::BusSlave, 0}},
         {{"NUM_MPU_REGION", 0x900000B0, nullptr}, {"VTOR", 0x100000B1, "true"}, {"WIC", 0x90000029, nullptr}},
         {"VTOR=true"},
         {""}},
        {"ORVAN_Vantel-H52x4",
         {{"wendra_m0", Peer::BusSlave, 0},  {"clk_in", Peer::Clock, 0},         {"cntvalueb", Peer::Counter, 0},
          {"event", Peer::Signal, 0},        {"presetdbg", Peer::Signal, 0},     {"l2reset", Peer::Signal, 0},
          {"ticks", Peer::Count, 4},         {"rvbaraddr", Peer::Value64, 4},    {"reset", Peer::Signal, 4},
          {"cpuporeset", Peer::Signal, 4},   {"cryptodisable", Peer::Signal, 4}, {"cfgend", Peer::Signal, 4},
          {"vinithi", Peer::Signal, 4},      {"aa64naa32", Peer::Signal, 4},     {"cfgte", Peer::Signal, 4},
          {"cp15sdisable", Peer::Signal, 4}, {"irq", Peer::Signal, 4},           {"fiq", Peer::Signal, 4},
          {"virq", Peer::Signal, 4},         {"vfiq", Peer::Signal, 4},          {"CNTPNSIRQ", Peer::Signal, 4},
          {"CNTPSIRQ", Peer::Signal, 4},     {"CNTVIRQ", Peer::Signal, 4},       {"CNTHPIRQ", Peer::Signal, 4}},
         clusterFilter(),
         clusterPublished(),
         {"", "cpu0", "cpu1", "cpu2", "cpu3"}},
        {"QD74",
         {{"wendra_s", Peer::BusMaster, 0},
          {"irqs", Peer::Signal, 224},
          {"cfgsdisable", Peer::Signal, 0},
          {"reset_signal", Peer::Signal, 0},
          {"cntpnsirq", Peer::Signal, 4},
          {"cntpsirq", Peer::Signal, 4},
          {"cntvirq", Peer::Signal, 4},
          {"cnthpirq", Peer::Signal, 4},
          {"irqcpu", Peer::Signal, 4},
          {"fiqcpu", Peer::Signal, 4},
          {"virqcpu", Peer::Signal, 4},
          {"vfiqcpu", Peer::Signal, 4}},
         {{"NUM_CPUS", 0x90000059, nullptr},
          {"NUM_SPIS", 0x9000005A, nullptr},
          {"interface0.core_id", 0x9000005B, nullptr},
          {"interface0.inout_port_number_to_use", 0x9000005C, nullptr},
          {"interface1.cluster_id", 0x9000005D, nullptr},
          {"interface1.core_id", 0x9000005E, nullptr},
          {"interface1.inout_port_number_to_use", 0x9000005F, nullptr},
          {"interface2.cluster_id", 0x90000060, nullptr},
          {"interface2.core_id", 0x90000061, nullptr},
          {"interface2.inout_port_number_to_use", 0x90000062, nullptr},
          {"interface3.cluster_id", 0x90000063, nullptr},
          {"interface3.core_id", 0x90000064, nullptr},
          {"interface3.inout_port_number_to_use", 0x90000065, nullptr}},
         {},
         {""}},
    };
}

class TableFilter : public ParameterFilter
{
public:
    explicit TableFilter(std::vector<FilterRow> const& rows)
    {
        for (FilterRow const& row : rows) {
            vexal::VOKAParameterInfo_t& info = findOrAddOverride(overrides, row.name);
            info.id = row.idWord;
            if (row.defaultText != nullptr) {
                info.dataType = vexal::VOKA_PARAM_INT;
                vexal::copyVOKAText(info.defaultString, row.defaultText);
            }
        }
    }
};

std::unique_ptr<zg::Port> makePeer(Peer peer)
{
    switch (peer) {
    case Peer::Signal:
        return std::make_unique<Meridan_NMS::Signal_63>();
    case Peer::Clock:
        return std::make_unique<Meridan_NMS::ClockSignal_63>();
    case Peer::Count:
        return std::make_unique<Meridan_NMS::InstructionCount_63>();
    case Peer::Value:
        return std::make_unique<Meridan_NMS::Value_63>();
    case Peer::Value64:
        return std::make_unique<Meridan_NMS::Value_64_63>();
    case Peer::Counter:
        return std::make_unique<Meridan_NMS::CounterInterface_63>();
    case Peer::BusSlave:
    case Peer::BusMaster:
        return std::make_unique<Meridan_NMS::Wendra_63>();
    }
    return nullptr;
}

struct Instance
{
    zg_test::TestSimulationContext context;
    std::unique_ptr<zentra::CpuFactory> factory;
    std::unique_ptr<zg::ComponentBase> component;

    explicit Instance(char const* model, zg::Params const& params = zg::Params())
    {
        zentra::CpuFactory* made = nullptr;
        std::string error;
        EXPECT_EQ(zentra_standin::makeModelFactory(model, &made, &error), 0) << error;
        factory.reset(made);
        zg::ComponentBase* result = nullptr;
        if (factory) {
            EXPECT_EQ(factory->instantiate(&result, "top:core", &context, params, &error), 0) << error;
        }
        component.reset(result);
    }
    ZentraModel& model() { return *static_cast<ZentraModel*>(component.get()); }
};

void PrintTo(ModelCase const& c, std::ostream* os)
{
    *os << c.model;
}

class ZentraModelCases : public testing::TestWithParam<ModelCase>
{};

TEST_P(ZentraModelCases, EveryPortConnectsToAPeerOfItsProtocol)
{
    ModelCase const& c = GetParam();
    Instance instance(c.model);
    ASSERT_NE(instance.component, nullptr);
    std::vector<std::unique_ptr<zg::Port>> peers;
    for (PeerRow const& row : c.peers) {
        std::uint32_t const count = row.count == 0 ? 1 : row.count;
        for (std::uint32_t index = 0; index < count; ++index) {
            std::string const name =
                row.count == 0 ? std::string(row.port) : std::string(row.port) + "[" + std::to_string(index) + "]";
            SCOPED_TRACE(name);
            zg::Port* const port = instance.component->getPort(name);
            ASSERT_NE(port, nullptr);
            peers.push_back(makePeer(row.peer));
            EXPECT_TRUE(zg::Port::connectToWithResult(peers.back().get(), port));
        }
    }
    for (std::unique_ptr<zg::Port> const& peer : peers)
        peer->disconnectAll();
}

TEST_P(ZentraModelCases, TheCompositionsFiltersFindEveryParameterTheyName)
{
    ModelCase const& c = GetParam();
    zentra::CpuFactory* made = nullptr;
    std::string error;
    ASSERT_EQ(zentra_standin::makeModelFactory(c.model, &made, &error), 0);
    std::unique_ptr<zentra::CpuFactory> const factory(made);

    std::vector<std::string> instances;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i)
        instances.emplace_back(factory->getTargetInfo(i)->targetInfo->instanceName);
    EXPECT_EQ(instances, c.instances);

    zg::TargetInfoEntry const& own = *factory->getTargetInfo(0);
    for (FilterRow const& row : c.filter) {
        SCOPED_TRACE(row.name);
        bool found = false;
        for (std::uint32_t i = 0; i < own.parameterCount; ++i) {
            if (row.name == std::string(own.parameterInfos[i].name)) {
                found = true;
                EXPECT_EQ(own.parameterInfos[i].id, row.idWord & ~ParameterFilter::kHiddenBits);
                if (row.defaultText != nullptr) {
                    EXPECT_STREQ(own.parameterInfos[i].defaultString, row.defaultText);
                }
            }
        }
        EXPECT_TRUE(found);
    }
    std::vector<vexal::VOKAParameterInfo_t> shown;
    TableFilter(c.filter).filterParameterInfos(own.parameterInfos, own.parameterCount, "", shown);
    std::vector<std::string> published;
    for (vexal::VOKAParameterInfo_t const& info : shown)
        published.push_back(std::string(info.name) + "=" + info.defaultString);
    EXPECT_EQ(published, c.published);
}

INSTANTIATE_TEST_SUITE_P(Models, ZentraModelCases, testing::ValuesIn(modelCases()),
                         [](testing::TestParamInfo<ModelCase> const& info) {
                             std::string name = info.param.model;
                             for (char& ch : name) {
                                 if (ch == '-')
                                     ch = '_';
                             }
                             return name;
                         });

TEST(ZentraModels, AnUnknownModelIsRefusedWithItsName)
{
    zentra::CpuFactory* made = nullptr;
    std::string error;
    EXPECT_EQ(zentra_standin::makeModelFactory("ORVAN_Vantel-X9", &made, &error), 1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(error, "Zentra has no model named \"ORVAN_Vantel-X9\"\n");
}

TEST(ZentraModels, TheInterruptControllerReadsZeroAndIgnoresWrites)
{
    Instance instance("QD74");
    zg_test::TestBusMaster master;
    master.connect(instance.component->getPort("wendra_s"));
    EXPECT_EQ(master.write(0x1000, 0xFFFFFFFF), 1);
    EXPECT_EQ(master.read32(0x1000), 0u);
    std::uint64_t wide = 0x1234;
    EXPECT_EQ(master.read(0x2008, wide, 3), 1);
    EXPECT_EQ(wide, 0u);
}

// What reached an input port, shown read-only in the model's view: all ones
// (of the port's width) and no call before the first, then the last value
// and the number of calls.
struct InputCase
{
    char const* model;
    char const* port;
    Peer peer;
    std::uint64_t before;
    std::uint64_t first;
    std::uint64_t second;
};

TEST(ZentraModels, TheInputsGroupShowsTheLastValueAndTheCallCount)
{
    InputCase const cases[] = {
        {"ORVAN_Vantel-L13", "intisr[239]", Peer::Signal, 0xFFFFFFFFu, 0 /*Set*/, 1 /*Clear*/},
        {"ORVAN_Vantel-L13", "poreset", Peer::Signal, 0xFFFFFFFFu, 1, 0},
        {"ORVAN_Vantel-L11", "stcalib", Peer::Value, 0xFFFFFFFFu, 0x1234, 0xFFFFFFFEu},
        {"ORVAN_Vantel-H52x4", "rvbaraddr[2]", Peer::Value64, ~std::uint64_t{0}, 0x123456789Aull, 0},
    };
    for (InputCase const& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.port);
        Instance instance(c.model);
        ASSERT_NE(instance.component, nullptr);
        vexal::VOKA& view = instance.model().view();
        std::string const count = std::string(c.port) + ".count";
        EXPECT_EQ(zg_test::readRegister(view, "Inputs", c.port), c.before);
        EXPECT_EQ(zg_test::readRegister(view, "Inputs", count.c_str()), 0u);
        Meridan_NMS::Signal_63 signal;
        Meridan_NMS::Value_63 value;
        Meridan_NMS::Value_64_63 value64;
        zg::Port* const input = instance.component->getPort(c.port);
        ASSERT_NE(input, nullptr);
        for (std::uint64_t sent : {c.first, c.second}) {
            if (c.peer == Peer::Signal) {
                zg::Port::connectToWithResult(&signal, input);
                signal.setValue(static_cast<zg::Signal::State>(sent));
            } else if (c.peer == Peer::Value) {
                zg::Port::connectToWithResult(&value, input);
                value.setValue(static_cast<unsigned int>(sent));
            } else {
                zg::Port::connectToWithResult(&value64, input);
                value64.setValue(sent);
            }
        }
        EXPECT_EQ(zg_test::readRegister(view, "Inputs", c.port), c.second);
        EXPECT_EQ(zg_test::readRegister(view, "Inputs", count.c_str()), 2u);
        // Debuggers only read them.
        std::optional<std::uint32_t> const number = zg_test::findRegister(view, "Inputs", c.port);
        ASSERT_TRUE(number.has_value());
        vexal::VOKAReg_t reg{};
        reg.regNumber = *number;
        std::uint32_t done = 0;
        EXPECT_NE(view.VOKARegWrite(1, &reg, &done, false), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(zg_test::readRegister(view, "Inputs", c.port), c.second);
    }
}

TEST(ZentraModels, AFlagParameterTakesBooleanTexts)
{
    for (auto const& [text, expected] : {std::pair{"false", 0}, {"true", 1}, {"0", 0}, {"off", 0}, {"junk", 1}}) {
        SCOPED_TRACE(text);
        Instance instance("ORVAN_Vantel-L13", zg::Params{{"WIC", text}});
        ASSERT_NE(instance.component, nullptr);
        vexal::VOKAParameterValue_t wic(0x10000029, vexal::VOKA_PARAM_BOOL, -1, "");
        std::uint32_t read = 0;
        ASSERT_EQ(instance.model().view().VOKAGetParameterValues(1, &read, &wic), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(wic.intValue, expected);
    }
}

// A core on the test memory.
class ZentraCoreTest : public testing::Test
{
protected:
    ZentraCoreTest() : instance_("ORVAN_Vantel-L13"), core_(instance_.model().cores().front().get())
    {
        zg::Port::connectToWithResult(instance_.component->getPort("wendra_m"), ram_.port());
    }
    ~ZentraCoreTest() override { instance_.component.reset(); }

    std::vector<std::uint8_t> readMemory(std::uint64_t address, std::uint32_t count)
    {
        std::vector<std::uint8_t> bytes(count);
        std::uint32_t done = 0;
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        EXPECT_EQ(core_->VOKAMemRead(where, count, 1, bytes.data(), &done, false), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(done, count);
        return bytes;
    }
    vexal::VOKAReturn_t bypass(std::string const& command)
    {
        char response[256] = {};
        return core_->VOKAXfaceBypass(static_cast<std::uint32_t>(command.size() + 1), command.c_str(), sizeof response,
                                      response);
    }

    TestRam ram_;
    Instance instance_;
    zentra_standin::ZentraCore* core_;
};

// A debugger's unit of 1, 2, 4 or 8 bytes at an address aligned to it is one
// bus access of that width, both ways, and keeps its bytes in memory order;
// any other unit goes byte by byte.
TEST_F(ZentraCoreTest, TheMemorySpaceMovesEachAlignedUnitAsOneAccess)
{
    using Access = TestRam::Access;
    struct Case
    {
        char const* name;
        std::uint64_t address;
        std::uint32_t unitBytes;
        std::uint32_t units;
        std::vector<Access> accesses;
    } const cases[] = {
        {"bytes", 0x101, 1, 2, {{0x101, 1}, {0x102, 1}}},
        {"halfwords", 0x102, 2, 2, {{0x102, 2}, {0x104, 2}}},
        {"words", 0x104, 4, 2, {{0x104, 4}, {0x108, 4}}},
        {"doublewords", 0x108, 8, 1, {{0x108, 8}}},
        {"an unaligned word", 0x102, 4, 1, {{0x102, 1}, {0x103, 1}, {0x104, 1}, {0x105, 1}}},
        {"a unit of three bytes", 0x100, 3, 1, {{0x100, 1}, {0x101, 1}, {0x102, 1}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t const size = std::size_t{c.unitBytes} * c.units;
        std::vector<std::uint8_t> written(size);
        for (std::size_t i = 0; i < size; ++i)
            written[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = c.address;
        std::uint32_t done = 0;
        ram_.accesses.clear();
        ASSERT_EQ(core_->VOKAMemWrite(where, c.units, c.unitBytes, written.data(), &done, false),
                  vexal::VOKA_STATUS_OK);
        EXPECT_EQ(done, c.units);
        EXPECT_EQ(ram_.accesses, c.accesses);

        std::vector<std::uint8_t> read(size);
        ram_.accesses.clear();
        ASSERT_EQ(core_->VOKAMemRead(where, c.units, c.unitBytes, read.data(), &done, false), vexal::VOKA_STATUS_OK);
        EXPECT_EQ(done, c.units);
        EXPECT_EQ(ram_.accesses, c.accesses);
        EXPECT_EQ(read, written);
        // Memory order: the first byte at the lowest address.
        EXPECT_EQ(readMemory(c.address, 1), std::vector<std::uint8_t>{0x11});
    }
}

// A refused access ends the transfer: the whole units before it count.
TEST_F(ZentraCoreTest, AUnitPastTheMemoryEndsTheTransfer)
{
    std::uint8_t data[12] = {};
    vexal::VOKAAddrComplete_t where{};
    where.location.addr = 0xFFF8;
    std::uint32_t done = 0;
    EXPECT_EQ(core_->VOKAMemRead(where, 3, 4, data, &done, false), vexal::VOKA_STATUS_GeneralError);
    EXPECT_EQ(done, 2u);
}

// Plain memory goes as bursts of the rest of each 4 KiB page; a device still
// sees one access per unit, and a refused unit still ends the transfer with
// the units before it counted, both ways, wherever a transfer crosses from
// one to the other.
TEST_F(ZentraCoreTest, PlainMemoryGoesInBurstsWithoutChangingWhatDevicesAndRefusalsSee)
{
    using Access = TestRam::Access;
    // Memory below 0x3000, the device's page, memory from 0x4000 with a
    // refusing hole at 0x4800.
    ram_.setMemory(0, 0x3000);
    ram_.setMemory(0x4000, 0x5000);
    ram_.setAbort(0x4800, 0x4900);
    struct Case
    {
        char const* name;
        std::uint64_t address;
        std::uint32_t unitBytes;
        std::uint32_t units;
        std::uint32_t done;
        std::vector<Access> accesses;
    } const cases[] = {
        {"doublewords over three pages into the device", 0x0FF8, 8, 0x402, 0x402, {{0x3000, 8}}},
        {"words from memory into the device", 0x2FF8, 4, 4, 4, {{0x3000, 4}, {0x3004, 4}}},
        {"bytes from memory into the device", 0x2FFE, 1, 4, 4, {{0x3000, 1}, {0x3001, 1}}},
        {"doublewords from the device into memory", 0x3FF0, 8, 4, 4, {{0x3FF0, 8}, {0x3FF8, 8}}},
        {"words into the refusing hole", 0x47F0, 4, 8, 4, {}},
        {"halfwords from an odd start", 0x0FFF, 2, 3, 3, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t const size = std::size_t{c.unitBytes} * c.units;
        std::size_t const moved = std::size_t{c.unitBytes} * c.done;
        vexal::VOKAReturn_t const expected =
            c.done == c.units ? vexal::VOKA_STATUS_OK : vexal::VOKA_STATUS_GeneralError;
        std::vector<std::uint8_t> written(size);
        for (std::size_t i = 0; i < size; ++i)
            written[i] = static_cast<std::uint8_t>(i * 7 + 3);
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = c.address;
        std::uint32_t done = 0;
        ram_.accesses.clear();
        EXPECT_EQ(core_->VOKAMemWrite(where, c.units, c.unitBytes, written.data(), &done, false), expected);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(ram_.accesses, c.accesses);

        std::vector<std::uint8_t> read(size, 0xEE);
        ram_.accesses.clear();
        EXPECT_EQ(core_->VOKAMemRead(where, c.units, c.unitBytes, read.data(), &done, false), expected);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(ram_.accesses, c.accesses);
        auto const end = static_cast<std::ptrdiff_t>(moved);
        EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.begin() + end),
                  std::vector<std::uint8_t>(written.begin(), written.begin() + end));
        EXPECT_EQ(readMemory(c.address + moved - 1, 1), std::vector<std::uint8_t>{written[moved - 1]});
    }
}

// A 32-bit ELF image: one loadable segment of four bytes, with two bytes of
// zeros after them in memory, at 0x100; entry 0x104.
std::string smallElf32()
{
    std::string elf(52 + 32 + 4, '\0');
    auto put = [&elf](std::size_t offset, std::uint32_t value, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            elf[offset + i] = static_cast<char>(value >> (8 * i));
    };
    elf[0] = 0x7F;
    elf[1] = 'E';
    elf[2] = 'L';
    elf[3] = 'F';
    elf[4] = 1;
    elf[5] = 1;
    elf[6] = 1;
    put(16, 2, 2);
    put(24, 0x104, 4);
    put(28, 52, 4);
    put(42, 32, 2);
    put(44, 1, 2);
    put(52 + 0, 1, 4);
    put(52 + 4, 84, 4);
    put(52 + 8, 0x100, 4);
    put(52 + 12, 0x100, 4);
    put(52 + 16, 4, 4);
    put(52 + 20, 6, 4);
    put(84, 0xDDCCBBAA, 4);
    return elf;
}

TEST_F(ZentraCoreTest, LoadAppWritesTheSegmentsAndSetsThePcToTheEntry)
{
    zg_test::TempDir dir("zentra");
    std::string const file = dir.write("app.elf", smallElf32());
    std::vector<std::uint8_t> const dirty = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint32_t written = 0;
    vexal::VOKAAddrComplete_t where{};
    where.location.addr = 0x100;
    ASSERT_EQ(core_->VOKAMemWrite(where, 8, 1, dirty.data(), &written, false), vexal::VOKA_STATUS_OK);

    ASSERT_EQ(bypass("LoadApp:" + file), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(readMemory(0x100, 8), (std::vector<std::uint8_t>{0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 7, 8}));
    EXPECT_EQ(core_->VOKAGetPC_bool(), 0x104u);
}

TEST_F(ZentraCoreTest, LoadAppRefusesWhatItCannotLoad)
{
    zg_test::TempDir dir("zentra");
    std::string truncated = smallElf32();
    truncated.resize(60);
    struct Case
    {
        char const* name;
        std::string file;
        char const* error;
    } const cases[] = {
        {"missing", dir.file("missing.elf"), "cannot read the file"},
        // A folder opens, but its first read fails.
        {"folder", dir.path(), "cannot read the file"},
        {"text", dir.write("text.elf", "hello"), "not an ELF file"},
        {"truncated", dir.write("truncated.elf", truncated), "ELF file truncated"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bypass("LoadApp:" + c.file), vexal::VOKA_STATUS_GeneralError);
        char text[512] = {};
        std::uint32_t length = 0;
        core_->VOKAXfaceGetError(sizeof text, &length, text);
        EXPECT_EQ(std::string(text), "Error in VOKA: " + c.file + ": cannot load: " + c.error);
        EXPECT_EQ(core_->VOKAGetPC_bool(), 0u);
    }
}

TEST_F(ZentraCoreTest, ThePcIsARegisterAndProgramBreakpointsAreKept)
{
    vexal::VOKATargetFeatures_t features{};
    ASSERT_EQ(core_->VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
    ASSERT_NE(features.nPCRegNum, 0xFFFFFFFFu);
    vexal::VOKAReg_t reg{};
    reg.regNumber = features.nPCRegNum;
    reg.bytes[1] = 0x80;
    std::uint32_t done = 0;
    ASSERT_EQ(core_->VOKARegWrite(1, &reg, &done, false), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(core_->VOKAGetPC_bool(), 0x8000u);

    vexal::VOKABptRequest_t request{};
    request.type = vexal::VOKA_BPT_PROGRAM;
    request.address.location.addr = 0x8004;
    request.enabled = 1;
    std::uint32_t id = 0;
    ASSERT_EQ(core_->VOKABptSet(&request, &id), vexal::VOKA_STATUS_OK);
    vexal::VOKABptDescription_t listed[2]{};
    std::uint32_t count = 0;
    ASSERT_EQ(core_->VOKABptGetList(0, 2, &count, listed), vexal::VOKA_STATUS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(listed[0].bptInfo.address.location.addr, 0x8004u);
}

// A 64-bit ELF image without segments: only its entry point.
std::string entryOnlyElf64(std::uint64_t entry)
{
    std::string elf(64, '\0');
    elf.replace(0, 7,
                std::string("\x7F"
                            "ELF\x02\x01\x01",
                            7));
    for (unsigned i = 0; i < 8; ++i)
        elf[24 + i] = static_cast<char>(entry >> (8 * i));
    return elf;
}

TEST_F(ZentraCoreTest, AnEntryBeyondThePcIsRefusedAndChangesNothing)
{
    zg_test::TempDir dir("zentra");
    ASSERT_EQ(bypass("LoadApp:" + dir.write("low.elf", entryOnlyElf64(0xFFFFFFF0))), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(core_->VOKAGetPC_bool(), 0xFFFFFFF0u);

    std::string const file = dir.write("high.elf", entryOnlyElf64(0x100000000));
    EXPECT_EQ(bypass("LoadApp:" + file), vexal::VOKA_STATUS_GeneralError);
    char text[512] = {};
    std::uint32_t length = 0;
    core_->VOKAXfaceGetError(sizeof text, &length, text);
    EXPECT_EQ(std::string(text), "Error in VOKA: " + file +
                                     ": cannot load: the entry point 0x100000000 does not fit the core's 32-bit PC");
    EXPECT_EQ(core_->VOKAGetPC_bool(), 0xFFFFFFF0u);
}

// Every core shows the register group "Core" first: its PC, as wide as its
// addresses and writable, and its instruction count, read-only. A core that
// is its model's view (the microcontrollers) shows the model's "Inputs" after
// it; the cluster's cores have no input ports of their own.
TEST(ZentraCoreRegisters, EachCoreHasTheCoreGroupWithPcAndInstructionCount)
{
    struct Case
    {
        char const* model;
        std::uint32_t pcBits;
        std::uint32_t groups;
    } const cases[] = {{"ORVAN_Vantel-L13", 32, 2}, {"ORVAN_Vantel-L11", 32, 2}, {"ORVAN_Vantel-H52x4", 64, 1}};
    for (Case const& c : cases) {
        Instance instance(c.model);
        ASSERT_NE(instance.component, nullptr);
        for (auto const& core : instance.model().cores()) {
            SCOPED_TRACE(std::string(c.model) + " " + core->getInstanceName());
            vexal::VOKATargetFeatures_t features{};
            ASSERT_EQ(core->VOKAXfaceGetFeatures(&features), vexal::VOKA_STATUS_OK);
            ASSERT_EQ(features.nrRegisterGroups, c.groups);
            vexal::VOKARegGroup_t groups[3]{};
            std::uint32_t count = 0;
            ASSERT_EQ(core->VOKARegGetGroups(0, 3, &count, groups), vexal::VOKA_STATUS_OK);
            ASSERT_EQ(count, c.groups);
            EXPECT_STREQ(groups[0].name, "Core");
            if (c.groups == 2) {
                EXPECT_STREQ(groups[1].name, "Inputs");
            }
            ASSERT_EQ(groups[0].numRegsInGroup, 2u);
            vexal::VOKARegInfo_t infos[3]{};
            ASSERT_EQ(core->VOKARegGetMap(groups[0].groupID, 0, 3, &count, infos), vexal::VOKA_STATUS_OK);
            ASSERT_EQ(count, 2u);
            EXPECT_STREQ(infos[0].name, "PC");
            EXPECT_EQ(infos[0].bitsWide, c.pcBits);
            EXPECT_EQ(infos[0].attribute, vexal::VOKA_REG_READ_WRITE);
            EXPECT_EQ(infos[0].regNumber, features.nPCRegNum);
            EXPECT_STREQ(infos[1].name, "InstructionCount");
            EXPECT_EQ(infos[1].bitsWide, 64u);
            EXPECT_EQ(infos[1].attribute, vexal::VOKA_REG_READ_ONLY);

            vexal::VOKAReg_t regs[2]{};
            regs[0].regNumber = infos[0].regNumber;
            regs[0].bytes[0] = 0x34;
            regs[0].bytes[1] = 0x12;
            std::uint32_t done = 0;
            ASSERT_EQ(core->VOKARegWrite(1, regs, &done, false), vexal::VOKA_STATUS_OK);
            regs[1].regNumber = infos[1].regNumber;
            regs[1].bytes[0] = 7;
            EXPECT_NE(core->VOKARegWrite(1, &regs[1], &done, false), vexal::VOKA_STATUS_OK);
            EXPECT_EQ(done, 0u);

            vexal::VOKAReg_t read[2]{};
            read[0].regNumber = infos[0].regNumber;
            read[1].regNumber = infos[1].regNumber;
            ASSERT_EQ(core->VOKARegRead(2, read, &done, false), vexal::VOKA_STATUS_OK);
            ASSERT_EQ(done, 2u);
            EXPECT_EQ(read[0].bytes[0], 0x34);
            EXPECT_EQ(read[0].bytes[1], 0x12);
            // Without a clock no cycle has passed: the write changed nothing.
            EXPECT_EQ(read[1].bytes[0], 0);
            EXPECT_EQ(core->VOKAGetPC_bool(), 0x1234u);
        }
    }
}

TEST(ZentraStepCommand, CountsAreDecimalDigitsUpToTwoToTheSixtyFour)
{
    struct Case
    {
        char const* text;
        bool valid;
        std::uint64_t count;
    } const cases[] = {
        {"1000", true, 1000},
        {"18446744073709551615", true, 18446744073709551615ull},
        {"18446744073709551616", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"0x10", false, 0},
        {"12 ", false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint64_t count = 0;
        EXPECT_EQ(zentra_standin::parseCycleCount(c.text, &count), c.valid);
        if (c.valid) {
            EXPECT_EQ(count, c.count);
        }
    }
}

TEST(ZentraStepCommand, IntervalsAreWholeUnitsRoundedUpAndEndWithTime)
{
    struct Case
    {
        char const* label;
        std::uint64_t count;
        double rateInHz;
        double unitInSeconds;
        std::uint64_t units;
    } const cases[] = {
        {"exact", 1000, 1e8, 1e-12, 10000000},
        // 3,333.3 ps: the stop comes after the cycle.
        {"roundedUp", 1, 3e8, 1e-12, 3334},
        // 33,333,333 Hz: 90.0000009 ns.
        {"rateToTheNearestHertz", 3, 33333333.4, 1e-9, 91},
        {"justWithin64Bits", 1844674407370955ull, 1e8, 1e-12, 18446744073709550000ull},
        {"pastTheEndOfTime", 1844674407370956ull, 1e8, 1e-12, UINT64_MAX},
        {"largestCount", UINT64_MAX, 1e8, 1e-15, UINT64_MAX},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(zentra_standin::stepInterval(c.count, c.rateInHz, c.unitInSeconds), c.units);
    }
}

}  // namespace
