// A stand-in core driven by debuggers' threads while the simulation runs, as
// the remote debug server's receiver thread and the host drive it: every
// execution, breakpoint, register, memory and parameter operation of its
// debug interface, from two threads at once, on a platform run through the
// engine. Whatever reaches the model or the kernel (the step's timer, the
// clock behind the instruction count, the bus behind memory) must do so on
// the simulation thread; ThreadSanitizer watches the build that runs this
// test under the "threads" label.

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/runtime/TQComponentFactory.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "stand-ins/zentra/ModelFactory.h"

#include "tests/stand-ins/zentra/TestRam.h"
#include "tests/support/WaitForExecMode.h"
#include "tests/support/kernel/EngineSession.h"
#include "tests/support/kernel/PlatformFactoryModule.h"
#include "tests/support/kernel/TestTops.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace test_zentra_core_threads {

using namespace Meridan_NMS;
using R = vexal::VOKAReturn_t;

/// The stand-in's enclave core, made in the process as the shim makes it
/// from libZentra.so: its target information, then its components.
class CoreFactory final : public zg::TQComponentFactory
{
public:
    CoreFactory()
    {
        zentra::CpuFactory* made = nullptr;
        std::string error;
        if (zentra_standin::makeModelFactory(zentra::kEnclaveCoreModel, &made, &error) != 0)
            throw std::runtime_error(error);
        model_.reset(made);
        for (std::uint32_t i = 0; i < model_->getNumberOfTargetInfos(); ++i) {
            zg::TargetInfoEntry const* entry = model_->getTargetInfo(i);
            addTargetInfo(*entry, entry->targetInfo->instanceName);
        }
    }
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override
    {
        zg::ComponentBase* component = nullptr;
        std::string error;
        if (model_->instantiate(&component, instanceName, context, params, &error) != 0)
            throw std::runtime_error(error);
        return component;
    }

private:
    std::unique_ptr<zentra::CpuFactory> model_;
};

zg::ComponentFactory* makeCoreFactory()
{
    return new CoreFactory;
}

CompositionChildRow const kChildren[] = {
    kernel_test::kMasterClockRow,
    {"clock", &makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, kernel_test::kCoreClockForced},
    {"core", &makeCoreFactory, nullptr, nullptr, nullptr},
};

/// The core at 50 MHz on the memory.
class CoreTop : public kernel_test::TestTopBase
{
public:
    static inline GeneratedTypeDescription const kType = kernel_test::testTopType(kChildren, std::size(kChildren));

    CoreTop(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
        : TestTopBase(instanceName, context, params, kType)
    {
        children().bindLifecycle();
        zg::Port::connectToWithResult(child("masterClock")->getPort("clk_out"), child("clock")->getPort("clk_in"));
        zg::Port::connectToWithResult(child("clock")->getPort("clk_out"), child("core")->getPort("clk_in"));
        zg::Port::connectToWithResult(child("core")->getPort("wendra_m"), ram_.port());
        bindGeneratedBehaviours(this);
    }

private:
    zentra_test::TestRam ram_;
};

class CoreTop_ComponentFactoryClass final : public GeneratedComponentFactory<CoreTop>
{};

zg::ComponentFactory* makeTopFactory()
{
    return new CoreTop_ComponentFactoryClass;
}

/// What one debugger thread saw: each operation's statuses other than those
/// it may answer, by operation.
class Tally
{
public:
    void check(char const* operation, R status, std::initializer_list<R> accepted)
    {
        if (std::find(accepted.begin(), accepted.end(), status) != accepted.end())
            return;
        std::lock_guard<std::mutex> guard(mutex_);
        unexpected_.emplace_back(std::string(operation) + " answered " + std::to_string(status));
    }
    std::vector<std::string> unexpected() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return unexpected_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> unexpected_;
};

/// The register numbers of the core's "PC" and "InstructionCount".
struct CoreRegisters
{
    std::uint32_t pc = 0xFFFFFFFFu;
    std::uint32_t instructionCount = 0xFFFFFFFFu;
};

CoreRegisters findRegisters(vexal::VOKA* core)
{
    CoreRegisters found;
    std::array<vexal::VOKARegInfo_t, 16> infos{};
    std::uint32_t count = 0;
    if (core->VOKARegGetMap(0xFFFFFFFFu, 0, static_cast<std::uint32_t>(infos.size()), &count, infos.data()) !=
        vexal::VOKA_STATUS_OK)
        return found;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (std::strcmp(infos[i].name, "PC") == 0)
            found.pc = infos[i].regNumber;
        if (std::strcmp(infos[i].name, "InstructionCount") == 0)
            found.instructionCount = infos[i].regNumber;
    }
    return found;
}

constexpr R kOk = vexal::VOKA_STATUS_OK;
constexpr R kBusy = vexal::VOKA_STATUS_TargetBusy;

/// One round of every operation, as a debugger makes them; `lane` keeps the
/// threads' memory and breakpoint addresses apart.
void debuggerRound(vexal::VOKA* core, CoreRegisters const& registers, std::uint32_t lane, std::uint32_t round,
                   Tally& tally)
{
    // Execution: steps, continue and stop in turn, the core's counts.
    std::uint32_t mode = 0;
    tally.check("VOKAExecGetMode", core->VOKAExecGetMode(&mode), {kOk});
    tally.check("VOKAExecSingleStep", core->VOKAExecSingleStep(10, false, false), {kOk});
    tally.check("VOKAExecContinue", core->VOKAExecContinue(), {kOk, kBusy});
    char const step[] = "Tovaro-Step64:10";
    tally.check("VOKAXfaceBypass", core->VOKAXfaceBypass(sizeof step, step, 0, nullptr), {kOk});
    std::uint64_t count = 0;
    tally.check("VOKAGetInstructionCount", core->VOKAGetInstructionCount(&count), {kOk});
    tally.check("VOKAGetCycleCount", core->VOKAGetCycleCount(&count, false), {kOk});
    if (round % 8 == lane)
        tally.check("VOKAExecReset", core->VOKAExecReset(0), {kOk, kBusy});
    if (round % 4 == 3)
        tally.check("VOKAExecStop", core->VOKAExecStop(), {kOk});

    // Breakpoints: set, read, list, configure and clear one of this thread.
    vexal::VOKABptRequest_t request{};
    request.address.location.addr = 0x8000 + 0x100 * lane + round % 16;
    request.enabled = 1;
    request.useFormalCondition = 1;
    request.type = vexal::VOKA_BPT_PROGRAM;
    std::uint32_t id = 0;
    tally.check("VOKABptSet", core->VOKABptSet(&request, &id), {kOk});
    vexal::VOKABptRequest_t read{};
    tally.check("VOKABptRead", core->VOKABptRead(id, &read), {kOk});
    std::array<vexal::VOKABptDescription_t, 8> list{};
    std::uint32_t listed = 0;
    tally.check("VOKABptGetList",
                core->VOKABptGetList(0, static_cast<std::uint32_t>(list.size()), &listed, list.data()), {kOk});
    tally.check("VOKABptConfigure", core->VOKABptConfigure(id, vexal::VOKA_BPT_Disable), {kOk});
    tally.check("VOKABptClear", core->VOKABptClear(id), {kOk});

    // Registers: the PC written and read back with the instruction count.
    vexal::VOKAReg_t pc{};
    pc.regNumber = registers.pc;
    std::uint64_t const value = 0x1000 + 4 * round;
    std::memcpy(pc.bytes, &value, sizeof value);
    std::uint32_t done = 0;
    tally.check("VOKARegWrite", core->VOKARegWrite(1, &pc, &done, true), {kOk});
    std::array<vexal::VOKAReg_t, 2> records{};
    records[0].regNumber = registers.pc;
    records[1].regNumber = registers.instructionCount;
    tally.check("VOKARegRead", core->VOKARegRead(2, records.data(), &done, false), {kOk});
    core->VOKAGetPC_bool();

    // Memory: this thread's bytes written and read back.
    vexal::VOKAAddrComplete_t at{};
    at.location.addr = 0x100 * lane;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(round + i);
    tally.check("VOKAMemWrite", core->VOKAMemWrite(at, 4, 4, bytes.data(), &done, false), {kOk});
    std::array<std::uint8_t, 16> back{};
    tally.check("VOKAMemRead", core->VOKAMemRead(at, 16, 1, back.data(), &done, false), {kOk});
    if (back != bytes)
        tally.check("VOKAMemRead's bytes", vexal::VOKA_STATUS_GeneralError, {kOk});

    // Parameters: one of the core's.
    vexal::VOKAParameterValue_t regions(0x100000B0, vexal::VOKA_PARAM_INT, 0, "");
    std::uint32_t delivered = 0;
    tally.check("VOKAGetParameterValues", core->VOKAGetParameterValues(1, &delivered, &regions), {kOk});
}

TEST(ZentraCoreThreads, EveryOperationFromTwoDebuggerThreadsWhileTheSimulationRuns)
{
    kernel_test::EngineSession session;
    ASSERT_TRUE(session.ready());
    vexal::VOKA* core = nullptr;
    for (vexal::VOKATargetInfo_t const& info : session.targets)
        if (info.executesSoftware != 0 && core == nullptr)
            core = session.target(info.instanceName);
    ASSERT_NE(core, nullptr);
    CoreRegisters const registers = findRegisters(core);
    ASSERT_NE(registers.pc, 0xFFFFFFFFu);
    ASSERT_NE(registers.instructionCount, 0xFFFFFFFFu);

    ASSERT_TRUE(zg_test::waitForExecMode(core, vexal::VOKA_EXECMODE_Stop));
    std::uint64_t before = 0;
    ASSERT_EQ(core->VOKAGetInstructionCount(&before), kOk);
    ASSERT_EQ(core->VOKAExecContinue(), kOk);

    constexpr std::uint32_t kRounds = 40;
    Tally tally;
    std::vector<std::thread> debuggers;
    for (std::uint32_t lane = 0; lane < 2; ++lane) {
        debuggers.emplace_back([&, lane] {
            for (std::uint32_t round = 0; round < kRounds; ++round)
                debuggerRound(core, registers, lane, round, tally);
        });
    }
    for (std::thread& debugger : debuggers)
        debugger.join();
    EXPECT_EQ(tally.unexpected(), std::vector<std::string>());

    // The last step stops the simulation; the steps moved the core on.
    ASSERT_EQ(core->VOKAExecStop(), kOk);
    ASSERT_TRUE(zg_test::waitForExecMode(core, vexal::VOKA_EXECMODE_Stop));
    std::uint64_t after = 0;
    ASSERT_EQ(core->VOKAGetInstructionCount(&after), kOk);
    EXPECT_GT(after, before);
}

}  // namespace test_zentra_core_threads

// The kernel's entry on the SystemC thread, as Kelvane's.
extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    return qor::run_exported_platform("Meridan",
                                      &kernel_test::makePlatformModule<&test_zentra_core_threads::makeTopFactory>);
}
