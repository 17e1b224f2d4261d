#ifndef TESTS_MODELS_COUNTER_MODULE_COUNTERRIG_H
#define TESTS_MODELS_COUNTER_MODULE_COUNTERRIG_H

// The counter platform with software's bus masters on both frames, a driver
// on "counter_reset", a trace consumer on the module's source and generic-timer
// style consumers on "cntvalueb".

#include "Framework/zg/ports/CounterInterface.h"
#include "Framework/zg/ports/Signal.h"

#include "tests/models/counter_module/CounterPlatform.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace counter_test {

/// The slave end of the counter port as a generic timer uses it: records
/// every call with the tick and count at which it came; on signalUpdate a
/// timer with a compare value re-requests it until the count reaches it.
struct Consumer
{
    Consumer()
    {
        port.signalUpdate.bind(this, [](void* self) { static_cast<Consumer*>(self)->signalled(); });
        port.eventUpdate.bind(this, [](void* self) { static_cast<Consumer*>(self)->eventCalls++; });
        port.setEnabled.bind(
            this, [](void* self, bool enabled) { static_cast<Consumer*>(self)->enables.push_back(enabled); });
    }
    void signalled()
    {
        ++signalCalls;
        std::uint64_t const count = port.getCounterValue();
        signalTicks.push_back(scheduler->now() / kTick);
        signalCounts.push_back(count);
        if (compare != 0 && fired == 0) {
            if (count >= compare)
                fired = count;
            else
                port.requestSignalUpdate(compare);
        }
    }
    /// Arms a generic-timer compare value.
    void arm(std::uint64_t value)
    {
        compare = value;
        fired = 0;
        port.requestSignalUpdate(value);
    }

    zg::CounterInterface port;
    zg_test::ManualScheduler* scheduler = nullptr;
    int signalCalls = 0;
    int eventCalls = 0;
    std::vector<std::uint64_t> signalTicks;
    std::vector<std::uint64_t> signalCounts;
    std::vector<bool> enables;
    std::uint64_t compare = 0;
    std::uint64_t fired = 0;
};

struct CounterRig : CounterPlatform
{
    /// With `reset`, the module is reset once as a platform does.
    explicit CounterRig(zg::Params const& params = counterParams(), bool reset = true, int consumers = 1)
        : CounterPlatform(params), consumers(static_cast<std::size_t>(consumers))
    {
        control.connect(module->getPort("wendra_control_s"));
        read.connect(module->getPort("wendra_read_s"));
        zg::Port::connectToWithResult(&resetIn, module->getPort("counter_reset"));
        for (Consumer& consumer : this->consumers) {
            consumer.scheduler = &scheduler;
            zg::Port::connectToWithResult(module->getPort("cntvalueb"), &consumer.port);
        }
        trace = std::make_unique<zg_test::TraceEventRecorder>(module->view().getComponentTrace());
        trace->attachAll();
        if (reset)
            module->getControlPort().reset(0);
    }
    ~CounterRig() { trace.reset(); }

    std::uint64_t count() { return module->getCounterValue(); }
    std::uint32_t reg(std::uint64_t offset) { return control.read32(offset); }
    void write(std::uint64_t offset, std::uint32_t value) { ASSERT_EQ(1u, control.write(offset, value)); }
    /// Stopped, with the count at `start` and scaling `scale` (0: off).
    void startAt(std::uint64_t start, std::uint32_t scale = 0)
    {
        write(0x000, 0);
        write(0x00C, static_cast<std::uint32_t>(start >> 32));
        write(0x008, static_cast<std::uint32_t>(start));
        if (scale != 0)
            write(0x010, scale);
        write(0x000, scale != 0 ? 0x5 : 0x1);
    }

    zg_test::TestBusMaster control{"top:cpu"};
    zg_test::TestBusMaster read{"top:cpu_read"};
    zg::Signal resetIn;
    std::vector<Consumer> consumers;
    std::unique_ptr<zg_test::TraceEventRecorder> trace;
};

/// The text of one UNKNOWN-behaviour event.
inline std::string unknownEvent(char const* reason)
{
    return std::string("Ravlen.Warning.UnknownBehaviour REASON=") + reason;
}

}  // namespace counter_test

#endif
