#ifndef TESTS_SUPPORT_FAKEPLATFORM_H
#define TESTS_SUPPORT_FAKEPLATFORM_H

// A platform for tests of the simulation engine: a component factory whose
// target-information rows are test targets, and the top component it makes.
//
// Rows (instance path: target):
//   ""    "FakeTop"   parameters "scale" (integer 0 to 100, default 10),
//                     "label" (text, default "plain"), "speed" (integer,
//                     settable at run time, 1 to 1000, default 5)
//   "cpu" "FakeCore"  executes software; registers with a program counter
//                     (register 102), breakpoints, a 4 KiB RAM space;
//                     parameter "clock" (integer, default 100)
//   "ram" "FakeRAM"   a RAM space, 64 KiB unless the options say otherwise
// The top component publishes "$control" and records every lifecycle call
// in the shared record, with the thread it came on. Its populateVOKAMap enters
// the three views under "<name>", "<name>.cpu" and "<name>.ram". The views
// are TestTarget views connected to the context's execution component.

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/OSSync.h"

#include "tests/support/TestTarget.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fake_platform {

/// What the top component saw; shared between the test and the platform.
struct Record
{
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return calls_;
    }
    void add(std::string call)
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls_.push_back(std::move(call));
        threads_.push_back(os_current_thread_id());
    }
    std::vector<std::uint32_t> threads() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return threads_;
    }

    /// Called on the simulation thread each time the platform's idle runs.
    std::function<void()> onIdle;
    zg::Params instantiated;  ///< the parameters the factory was given
    zg::Params configured;    ///< the parameters configure was given
    std::atomic<int> dereferences{0};
    /// The made top component, or null.
    class Platform* platform = nullptr;

private:
    mutable std::mutex mutex;
    std::vector<std::string> calls_;
    std::vector<std::uint32_t> threads_;
};

/// Options of the factory.
struct Options
{
    bool failInstantiate = false;     ///< instantiate returns null
    bool withReset = true;            ///< the top answers reset
    bool withPopulate = true;         ///< the top answers populateVOKAMap
    std::uint64_t ramSize = 0x10000;  ///< bytes of the "ram" view's RAM space
};

class Platform : public zg::ComponentWithPorts
{
public:
    Platform(std::string const& name, zg::SimulationContext* context, std::shared_ptr<Record> record,
             Options const& options)
        : zg::ComponentWithPorts(name), top(context != nullptr ? context->getExecutionComponent() : nullptr, 0x100),
          cpu(context != nullptr ? context->getExecutionComponent() : nullptr, 0x1000),
          ram(context != nullptr ? context->getExecutionComponent() : nullptr, options.ramSize),
          record_(std::move(record))
    {
        cpu.view->targetFeatures().handledBreakpoints = vexal::VOKA_TARGET_FEATURE_BPT_PROGRAM;
        control.configure.bindMember<&Platform::configure>(this);
        control.init.bindMember<&Platform::init>(this);
        control.interconnect.bindMember<&Platform::interconnect>(this);
        control.interrupt.bindMember<&Platform::interrupt>(this);
        control.disconnect.bindMember<&Platform::disconnect>(this);
        control.terminate.bindMember<&Platform::terminate>(this);
        if (options.withReset)
            control.reset.bindMember<&Platform::reset>(this);
        if (options.withPopulate)
            control.populateVOKAMap.bindMember<&Platform::populateVOKAMap>(this);
        control.idle.bindMember<&Platform::idle>(this);
        publishPort("$control", &control);
    }
    ~Platform() override { record_->add("deleted"); }

    /// The platform's own requests to its exported subsystem.
    void sendMessage(std::string const& text, int severity) { control.message(text, severity); }
    void sendQuit() { control.quit(); }

    zg::ZGControlProtocol control;
    TestTarget top;
    TestTarget cpu;
    TestTarget ram;

private:
    void configure(zg::Params const& params)
    {
        record_->configured = params;
        record_->add("configure");
    }
    void init() { record_->add("init"); }
    void interconnect() { record_->add("interconnect"); }
    void interrupt() { record_->add("interrupt"); }
    void disconnect() { record_->add("disconnect"); }
    void terminate() { record_->add("terminate"); }
    void reset(int level) { record_->add("reset " + std::to_string(level)); }
    void idle()
    {
        record_->add("idle");
        if (record_->onIdle)
            record_->onIdle();
    }
    void populateVOKAMap(zg::ZGControlProtocol::VOKAMap& map, std::string const& prefix)
    {
        record_->add("populateVOKAMap");
        std::string const base = prefix + getName();
        map.emplace(base, top.view.get());
        map.emplace(base + ".cpu", cpu.view.get());
        map.emplace(base + ".ram", ram.view.get());
    }

    std::shared_ptr<Record> record_;
};

/// The factory. Each instantiate makes a Platform under the instance name
/// with the simulation context; dereference counts in the record and deletes
/// the factory when the test made it with new.
class Factory : public zg::BasicComponentFactory
{
public:
    explicit Factory(std::shared_ptr<Record> record, Options options = Options(), bool owned = true)
        : record_(std::move(record)), options_(options), owned_(owned)
    {
        addTargetInfo(entry(top_, topParameters_, 3), "");
        addTargetInfo(entry(cpu_, cpuParameters_, 1), "cpu");
        addTargetInfo(entry(ram_, nullptr, 0), "ram");
    }

    void dereference() override
    {
        ++record_->dereferences;
        if (owned_)
            delete this;
    }
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override
    {
        record_->instantiated = params;
        record_->add("instantiate " + instanceName);
        if (options_.failInstantiate)
            return nullptr;
        auto* platform = new Platform(instanceName, context, record_, options_);
        record_->platform = platform;
        return platform;
    }

private:
    static zg::TargetInfoEntry entry(vexal::VOKATargetInfo_t const& info, vexal::VOKAParameterInfo_t const* parameters,
                                     std::uint32_t count)
    {
        zg::TargetInfoEntry result;
        result.targetInfo = &info;
        result.parameterCount = count;
        result.parameterInfos = parameters;
        return result;
    }

    std::shared_ptr<Record> record_;
    Options options_;
    bool owned_;
    vexal::VOKATargetInfo_t top_{0, "FakeTop", "", "1.0", "the top", "Fake", 3, false, 1, "", 0, "", false};
    vexal::VOKATargetInfo_t cpu_{0, "FakeCore", "", "2.0", "a core", "Fake", 1, true, 1, "", 0, "", false};
    vexal::VOKATargetInfo_t ram_{0, "FakeRAM", "", "3.0", "a memory", "Fake", 0, false, 1, "", 0, "", false};
    vexal::VOKAParameterInfo_t topParameters_[3] = {
        {1, "scale", vexal::VOKA_PARAM_INT, "a scale", 0, 0, 100, 10, ""},
        {2, "label", vexal::VOKA_PARAM_STRING, "a label", 0, 0, 0, 0, "plain"},
        {3, "speed", vexal::VOKA_PARAM_INT, "a speed", 1, 1, 1000, 5, ""},
    };
    vexal::VOKAParameterInfo_t cpuParameters_[1] = {
        {1, "clock", vexal::VOKA_PARAM_INT, "a clock", 0, 0, 1000000, 100, ""},
    };
};

}  // namespace fake_platform

#endif
