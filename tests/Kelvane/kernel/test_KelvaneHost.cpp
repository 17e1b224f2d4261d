// A host that loads the library and drives the platform through the broker:
// only what libKelvane.so exports is used, the functions looked up by name.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/support/WaitForExecMode.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <sysc/kernel/sc_object.h>
#include <thread>
#include <vector>

namespace {

using CreateBroker = vexal::VOKABroker* (*)();
using FindObject = sc_core::sc_object* (*)(char const*);

class KelvaneHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStderr();
        handle = dlopen(MERIDAN_KELVANE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, handle) << dlerror();
        create = reinterpret_cast<CreateBroker>(dlsym(handle, "CreateVOKABroker"));
        ASSERT_NE(nullptr, create);
        // The kernel the library loaded, looked up through the library.
        findObject = reinterpret_cast<FindObject>(dlsym(handle, "_ZN7sc_core14sc_find_objectEPKc"));
        ASSERT_NE(nullptr, findObject);
    }
    void TearDown() override
    {
        // Every framework copy the host loaded (Kelvane's, Zentra's) found
        // Brisel, the one beside the library, and none fell back to a
        // registry of its own.
        std::string const errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string::npos, errors.find("The Brisel dynamic library was not found.")) << errors;
        EXPECT_EQ(std::string::npos, errors.find("WARNING: Continuing without the shared object registry library."))
            << errors;
        void* const brisel = dlopen(MERIDAN_BRISEL_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(nullptr, brisel) << "Brisel was not loaded";
        if (brisel != nullptr)
            dlclose(brisel);
        if (handle != nullptr)
            dlclose(handle);
    }

    void* handle = nullptr;
    CreateBroker create = nullptr;
    FindObject findObject = nullptr;
};

std::string envOf(char const* name)
{
    char const* value = std::getenv(name);
    return value != nullptr ? value : "<absent>";
}

/// Records read `page` at a time until a page comes back short; a failed
/// read fails the test and ends the list.
template <class Record, class Read>
std::vector<Record> readPages(uint32_t page, Read read)
{
    std::vector<Record> records;
    for (;;) {
        std::size_t const first = records.size();
        records.resize(first + page);
        uint32_t count = 0;
        EXPECT_EQ(vexal::VOKA_STATUS_OK, read(static_cast<uint32_t>(first), page, records.data() + first, &count));
        records.resize(first + std::min(count, page));
        if (count < page)
            return records;
    }
}

TEST_F(KelvaneHost, PlatformRunsStopsAndShutsDownThroughTheBroker)
{
    setenv("TOVARO_VALIDATION", "0", 1);
    setenv("TOVARO_AUTO_SYNC", "host value", 1);
    vexal::VOKABroker* broker = create();
    ASSERT_NE(nullptr, broker);
    EXPECT_EQ("0", envOf("TOVARO_VALIDATION"));
    EXPECT_EQ("0", envOf("TOVARO_AUTO_SYNC"));
    sc_core::sc_object* module = findObject("Meridan");
    ASSERT_NE(nullptr, module);
    EXPECT_STREQ("qor_kiv_Meridan_nortav", module->kind());

    vexal::VOKASimulationFactory* factory = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(vexal::VOKA_STATUS_OK, broker->GetSimulationFactories(0, 1, &factory, &count));
    EXPECT_EQ(broker, factory->ObtainInterface("vexal.VOKABroker2", 0, nullptr));
    // The platform lists more parameters than a page holds: read page by
    // page to the end.
    std::vector<vexal::VOKAParameterInfo_t> const infos = readPages<vexal::VOKAParameterInfo_t>(
        256, [factory](uint32_t first, uint32_t size, vexal::VOKAParameterInfo_t* out, uint32_t* read) {
            return factory->GetParameterInfos(first, size, out, read);
        });
    EXPECT_GT(infos.size(), 256u);
    uint32_t diagnostics = 0xFFFFFFFFu;
    for (vexal::VOKAParameterInfo_t const& info : infos)
        if (std::strcmp(info.name, "diagnostics") == 0)
            diagnostics = info.id;
    ASSERT_NE(diagnostics, 0xFFFFFFFFu);

    vexal::VOKAParameterValue_t values[] = {
        {diagnostics, vexal::VOKA_PARAM_INT, 3, ""},
        vexal::VOKAParameterValue_t(),
    };
    vexal::VOKASimulation* simulation = factory->Instantiate(values, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, simulation);

    // The whole platform: the top first, then every descendant, pages of 100
    // of them; the three processor models' cores among them.
    std::vector<vexal::VOKATargetInfo_t> const targets = readPages<vexal::VOKATargetInfo_t>(
        100, [simulation](uint32_t first, uint32_t size, vexal::VOKATargetInfo_t* out, uint32_t* read) {
            return simulation->GetTargetInfos(first, size, out, read);
        });
    ASSERT_GT(targets.size(), 200u);
    EXPECT_STREQ("Meridan", targets[0].instanceName);
    EXPECT_STREQ("Meridan", targets[0].targetName);
    std::vector<std::string> cores;
    for (vexal::VOKATargetInfo_t const& target : targets)
        if (target.executesSoftware != 0)
            cores.emplace_back(target.instanceName);
    EXPECT_EQ(cores, (std::vector<std::string>{"host.cluster0.cpu0", "host.cluster0.cpu1", "host.cluster0.cpu2",
                                               "host.cluster0.cpu3", "se.cpu", "extsys0.cpu"}));
    vexal::VOKA* top = simulation->GetTarget(targets[0].id);
    ASSERT_NE(nullptr, top);

    auto readDiagnostics = [top]() {
        vexal::VOKAParameterValue_t value;
        value.parameterID = 0x10000000;
        uint32_t read = 0;
        EXPECT_EQ(vexal::VOKA_STATUS_OK, top->VOKAGetParameterValues(1, &read, &value));
        return value.intValue;
    };
    auto readRegister = [top]() {
        vexal::VOKAReg_t reg{};
        uint32_t read = 0;
        EXPECT_EQ(vexal::VOKA_STATUS_OK, top->VOKARegRead(1, &reg, &read, false));
        return read;
    };

    // The platform waits stopped for the host, with the host's value.
    ASSERT_TRUE(zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop));
    EXPECT_EQ(3, readDiagnostics());
    EXPECT_EQ(1u, readRegister());
    ASSERT_EQ(vexal::VOKA_STATUS_OK, top->VOKAExecContinue());
    ASSERT_TRUE(zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Run));
    EXPECT_EQ(1u, readRegister());
    EXPECT_EQ(3, readDiagnostics());
    ASSERT_EQ(vexal::VOKA_STATUS_OK, top->VOKAExecStop());
    ASSERT_TRUE(zg_test::waitForExecMode(top, vexal::VOKA_EXECMODE_Stop));
    EXPECT_EQ(1u, readRegister());

    simulation->Release(false);
    broker->Release();
    EXPECT_EQ(nullptr, findObject("Meridan"));
}

TEST_F(KelvaneHost, ShutdownRightAfterTheBrokerLeavesNothingRunning)
{
    vexal::VOKABroker* broker = create();
    ASSERT_NE(nullptr, broker);
    ASSERT_NE(nullptr, findObject("Meridan"));
    broker->Release();
    EXPECT_EQ(nullptr, findObject("Meridan"));
}

}  // namespace
