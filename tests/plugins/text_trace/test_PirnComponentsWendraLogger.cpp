// The bus logger's lines from the landed logger: a bus master's reads and
// writes pass a pv::WendraLogger on their way to a memory, and the logger's
// trace object writes one line for each with the access's address, data and
// answer. A logger of the debug access port also writes every pending step
// (counting one instruction) when an access starts.
#include "Framework/components/VOKATraceStub.h"
#include "Framework/pv/mapper/WendraLogger.h"
#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/masters/TransactionMasterControl.h"
#include "Framework/zg/parameters/Params.h"
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PirnComponents.h"
#include "plugins/text_trace/TraceStream.h"

#include "DorvikTestSupport.h"
#include "tests/Framework/pv/masters/FakeMemory.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace test_pirn_components_wendra_logger {

struct DeletePirn
{
    void operator()(DorvikPirn* instance) const { instance->Release(); }
};

/// master → logger → memory, and the logger's trace object below "cpu0".
struct LoggedBus
{
    explicit LoggedBus(std::string const& name)
        : logger(std::make_unique<pv::WendraLogger>("top:logger", &context, params)), memory(0x10000),
          master(std::make_unique<pv::BusMasterImpl>("top:cpu", nullptr))
    {
        zg::Port::connectToWithResult(&logger->wendra_m, &memory.port);
        zg::Port::connectToWithResult(&master->wendra_m, &logger->wendra_s);
        zg::Port::connectToWithResult(&control, &master->control);
        generator = control.createTransactionGenerator();
        vexal::VOKAParameterValue_t const traceFile = dorvik_test::text(0, dir.path() + "/plugin.log");
        plugin.reset(new DorvikPirn("TRACE.test", 1, &traceFile));
        DorvikPirn::KindOperations const& operations = dorvik::pirnComponentOperations(DorvikPirn::Kind::WendraLogger);
        // A trace plug-in reaches the logger's sources through its debug target.
        RUVO::v1::ComponentTraceInterface* const trace = &logger->traceStub()->getComponentTrace();
        object = operations.make(*plugin, DorvikPirn::ComponentSite{trace, core, name, stream});
        attached = operations.attach(*plugin, *object, false) && object->enable();
    }
    ~LoggedBus()
    {
        object.reset();
        master.reset();
    }
    LoggedBus(LoggedBus const&) = delete;
    LoggedBus& operator=(LoggedBus const&) = delete;

    /// The object's step, written at time 1234.
    std::string step()
    {
        object->writeStep(1234, "clk");
        object->resetParts();
        stream->flush();
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    zg_test::TempDir dir;
    std::string path = dir.path() + "/components.log";
    std::shared_ptr<dorvik::TraceStream> stream = dorvik::TraceStream::openFile(path);
    std::string const core = "cpu0";
    zg_test::TestSimulationContext context;
    zg::Params params;
    std::unique_ptr<pv::WendraLogger> logger;
    pv_test::FakeMemory memory;
    std::unique_ptr<pv::BusMasterImpl> master;
    pv::TransactionMasterControl control;
    pv::TransactionGenerator* generator = nullptr;
    std::unique_ptr<DorvikPirn, DeletePirn> plugin;
    std::unique_ptr<Dorvik::PerComponent> object;
    bool attached = false;
};

TEST(PirnComponentsWendraLogger, EachReadAndWriteGivesItsLine)
{
    LoggedBus bus("ext_bus");
    ASSERT_TRUE(bus.attached);
    bus.generator->setMasterId(0x00420003);
    bus.generator->setNonSecure(true);
    std::uint32_t const written = 0x12345678;
    std::uint8_t status = 0;
    EXPECT_TRUE(bus.generator->write(0x2000, 2, &written, false, &status));
    std::uint32_t read = 0;
    EXPECT_TRUE(bus.generator->read(0x2000, 2, &read, false, &status));
    EXPECT_EQ(read, written);
    std::uint64_t const wide = 0x1122334455667788;
    EXPECT_TRUE(bus.generator->write(0x3000, 3, &wide, false, &status));
    EXPECT_EQ(bus.step(), "1234 clk cpu0 BW4D__N  O_____ I_____ 03 000000002000 OK 12345678\n"
                          "1234 clk cpu0 BR4D__N  O_____ I_____ 03 000000002000 OK 12345678\n"
                          "1234 clk cpu0 BW8D__N  O_____ I_____ 03 000000003000 OK 11223344_55667788\n");
    // No flush from a logger that is not the debug access port.
    EXPECT_EQ(bus.plugin->instructionCounter(), 0U);
}

TEST(PirnComponentsWendraLogger, TheDebugAccessPortFlushesAtEachStart)
{
    LoggedBus bus("cluster0.DAP");
    ASSERT_TRUE(bus.attached);
    std::uint32_t value = 0x01020304;
    std::uint8_t status = 0;
    EXPECT_TRUE(bus.generator->write(0x100, 2, &value, false, &status));
    EXPECT_EQ(bus.plugin->instructionCounter(), 1U);
    EXPECT_TRUE(bus.generator->read(0x100, 2, &value, false, &status));
    EXPECT_EQ(bus.plugin->instructionCounter(), 2U);
    EXPECT_EQ(bus.step(), "1234 clk cpu0 cluster0.DAP W4D__S  O_____ I_____ ff 000000000100 OK 01020304\n"
                          "1234 clk cpu0 cluster0.DAP R4D__S  O_____ I_____ ff 000000000100 OK 01020304\n");
}

}  // namespace test_pirn_components_wendra_logger
