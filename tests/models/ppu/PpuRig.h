#ifndef TESTS_MODELS_PPU_PPURIG_H
#define TESTS_MODELS_PPU_PPURIG_H

// A power policy unit "top:ppu" made by its factory, with software's bus
// master on its window, a device on "devpactive" that records every
// power-state word and answers from a table, probes on every output, drivers
// for its inputs, a trace consumer on all its sources and a manual scheduler
// that serves its deferred work only when the test drains it.

#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/PChannel.h"
#include "Framework/zg/ports/Signal.h"
#include "Framework/zg/ports/ValuePort.h"
#include "models/ppu/PPUv1.h"
#include "models/ppu/PPUv1ComponentFactory.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/TestSimulationContext.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ppu_test {

using Unit = PPUv1NS::PPUv1<PPUv1NS::PPUv1BaseRegisters>;

// Register offsets.
constexpr std::uint64_t PWPR = 0x000, PWSR = 0x008, DISR = 0x010, MISR = 0x014, STSR = 0x018, UNLK = 0x01C,
                        PWCR = 0x020, PTCR = 0x024, IMR = 0x030, AIMR = 0x034, ISR = 0x038, AISR = 0x03C, IESR = 0x040,
                        OPSR = 0x044, DCDR0 = 0x170, IDR0 = 0xFB0, IDR1 = 0xFB4, IIDR = 0xFC8, AIDR = 0xFCC,
                        PIDR0 = 0xFE0;

/// The device end of a power channel: records each word, answers Deny for
/// the words in `deny`, Accept for all others; reports device-active
/// vectors to the unit.
struct TestDevice
{
    TestDevice()
    {
        port.prequest.bind(this, [](void* self, unsigned int word) {
            auto* const device = static_cast<TestDevice*>(self);
            device->words.push_back(word);
            return device->deny.count(word) != 0 ? zg::PChannel::Deny : zg::PChannel::Accept;
        });
    }
    zg::PChannel port;
    std::vector<unsigned int> words;
    std::map<unsigned int, bool> deny;
};

/// A value input that records every value driven onto it.
struct ValueProbe
{
    ValueProbe()
    {
        port.setValue.bind(
            this, [](void* self, unsigned int value) { static_cast<ValueProbe*>(self)->values.push_back(value); });
    }
    zg::ValuePort port;
    std::vector<unsigned int> values;
};

/// The seven device outputs in the order the unit drives them.
constexpr char const* kOutputNames[7] = {"dev_clk_en_out",      "dev_emu_clk_en_out", "dev_poresetn_out",
                                         "dev_warm_resetn_out", "dev_ret_resetn_out", "dev_isolaten_out",
                                         "dev_emu_isolaten_out"};

/// Every table parameter at its declared default, then `overrides`.
inline zg::Params ppuParams(std::map<std::string, std::string> const& overrides = {})
{
    std::map<std::string, std::string> values = {
        {"is_core_ppu", "0"},        {"device_channels", "0"},   {"default_power_state_on", "0"},
        {"default_pwr_dyn_en", "0"}, {"func_ret", "0"},          {"mem_off", "0"},
        {"full_ret", "0"},           {"mem_ret", "0"},           {"off_emu", "0"},
        {"dbg_recov", "0"},          {"mem_ret_emu", "0"},       {"dynamic_off", "0"},
        {"dynamic_on", "0"},         {"logic_ret", "0"},         {"dynamic_warm_reset", "0"},
        {"use_active_signal", "0"},  {"default_op_dyn_en", "0"}, {"default_op_policy", "0"},
        {"op_active_cfg", "0"},      {"num_opmode_cfg", "0"},    {"lock_support", "1"},
        {"RevD_support", "1"},       {"revision", "r1p1"},
    };
    for (auto const& entry : overrides)
        values[entry.first] = entry.second;
    zg::Params params;
    for (auto const& entry : values)
        zg::Params::set(params, entry.first, entry.second);
    return params;
}

struct PpuRig
{
    /// With `reset`, the unit is reset once (as a platform does) and the
    /// events and drives of that reset are forgotten.
    explicit PpuRig(zg::Params const& params = ppuParams(), bool reset = true)
    {
        context.components().registerComponent("scheduler", &scheduler);
        auto* const factory = PPUv1ComponentFactory<PPUv1NS::PPUv1BaseRegisters>::create();
        unit.reset(static_cast<Unit*>(factory->instantiate("top:ppu", &context, params)));
        factory->dereference();
        bus.connect(unit->getPort("wendra_s"));
        zg::Port::connectToWithResult(unit->getPort("devpactive"), &device.port);
        zg::Port::connectToWithResult(unit->getPort("irq"), &irq.port);
        zg::Port::connectToWithResult(unit->getPort("powerdown"), &powerdown.port);
        zg::Port::connectToWithResult(unit->getPort("ppuhwstat"), &hwstat.port);
        for (int i = 0; i < 7; ++i)
            zg::Port::connectToWithResult(unit->getPort(kOutputNames[i]), &outputs[i].port);
        zg::Port::connectToWithResult(&wake, unit->getPort("wakerequest"));
        zg::Port::connectToWithResult(&resetIn, unit->getPort("reset_in"));
        trace = std::make_unique<zg_test::TraceEventRecorder>(unit->view().getComponentTrace());
        trace->attachAll();
        if (reset) {
            unit->resetComponent();
            forget();
        }
    }
    ~PpuRig()
    {
        trace.reset();
        unit.reset();
        context.components().unregisterComponent("scheduler");
    }

    /// Clears the recorded events, words and drives; serves nothing.
    void forget()
    {
        trace->events.clear();
        device.words.clear();
        hwstat.values.clear();
        irq.drives = 0;
    }

    std::uint32_t read(std::uint64_t offset) { return bus.read32(offset); }
    void write(std::uint64_t offset, std::uint32_t value) { ASSERT_EQ(1u, bus.write(offset, value)); }

    /// The events of the sources whose names start with `prefix`.
    std::vector<std::string> eventsOf(std::string const& prefix) const
    {
        std::vector<std::string> found;
        for (std::string const& event : trace->events) {
            if (event.compare(0, prefix.size(), prefix) == 0)
                found.push_back(event);
        }
        return found;
    }

    /// The outputs as a string of S and C in driving order.
    std::string outputStates() const
    {
        std::string states;
        for (zg_test::SignalProbe const& probe : outputs)
            states += probe.asserted() ? 'S' : 'C';
        return states;
    }

    zg_test::TestSimulationContext context;
    zg_test::ManualScheduler scheduler;
    std::unique_ptr<Unit> unit;
    zg_test::TestBusMaster bus;
    TestDevice device;
    zg_test::SignalProbe irq;
    zg_test::SignalProbe powerdown;
    zg_test::SignalProbe outputs[7];
    ValueProbe hwstat;
    zg::Signal wake;
    zg::Signal resetIn;
    std::unique_ptr<zg_test::TraceEventRecorder> trace;
};

}  // namespace ppu_test

#endif
