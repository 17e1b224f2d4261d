#ifndef TESTS_MODELS_FIREWALL_FIREWALLRIG_H
#define TESTS_MODELS_FIREWALL_FIREWALLRIG_H

// A firewall as a platform holds it: built through its factory, a bus master
// on the programming interface, probes on both interrupt outputs, and on
// request a bus path through a firewall component: a bus master on
// "wendra_component_s[i]" and a memory slave on "wendra_component_m[i]".
// Region files come from the fixture that writes them into "regions/".

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Signal.h"
#include "models/firewall/Firewall.h"
#include "models/firewall/FirewallFactory.h"
#include "models/firewall/Firewall_VOKA.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"
#include "tests/support/TestSimulationContext.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace firewall_test {

using FirewallComponent_ns::FirewallComponent;

/// The region file `name` that the fixture wrote.
inline std::string regionFile(std::string const& name)
{
    return "regions/" + name + ".json";
}

using zg_test::SignalProbe;

using Master = zg_test::TestBusMaster;

/// A bus path through firewall component `index`.
struct Path
{
    Path(Firewall_ns::Firewall& firewall, std::uint32_t index)
        : master("top:cpu" + std::to_string(index)),
          memory(pv::createBusSlave("top:ram" + std::to_string(index), nullptr, 0, 3))
    {
        memory->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        std::string const element = "[" + std::to_string(index) + "]";
        zg::Port::connectToWithResult(firewall.getPort("wendra_component_m" + element), &memory->wendra_s);
        master.connect(firewall.getPort("wendra_component_s" + element));
    }
    ~Path() { master.release(); }

    Master master;
    std::unique_ptr<pv::BusSlave> memory;
};

class FirewallRig
{
public:
    explicit FirewallRig(zg::Params const& params = zg::Params()) : program("top:programmer")
    {
        context.components().registerComponent("scheduler", &scheduler);
        FirewallFactory* const factory = FirewallFactory::create();
        firewall.reset(static_cast<Firewall_ns::Firewall*>(factory->instantiate("top:fw", &context, params)));
        factory->dereference();
        zg::Port::connectToWithResult(&irq.port, firewall->getPort("irq_signal"));
        zg::Port::connectToWithResult(&tamper.port, firewall->getPort("irq_signal_tamper"));
        program.connect(firewall->getPort("wendra_program_iface"));
        program.attributes(true);
        trace = std::make_unique<zg_test::TraceEventRecorder>(firewall->view().getComponentTrace());
    }
    ~FirewallRig()
    {
        trace.reset();
        paths.clear();
        program.release();
        firewall.reset();
    }
    FirewallRig(FirewallRig const&) = delete;
    FirewallRig& operator=(FirewallRig const&) = delete;

    /// A 32-bit register read of the programming interface; 0xDEADDEAD when
    /// it was aborted.
    std::uint32_t read(std::uint32_t offset, bool secure = true)
    {
        program.attributes(secure);
        std::uint32_t value = 0;
        return program.read(offset, value) == 1 ? value : 0xDEADDEAD;
    }
    /// The status of a 32-bit register write (1 OK, 2 abort).
    std::uint8_t write(std::uint32_t offset, std::uint32_t value, bool secure = true)
    {
        program.attributes(secure);
        return program.write(offset, value);
    }
    FirewallComponent& fc(std::uint32_t index) { return firewall->component(index); }
    Path& path(std::uint32_t index)
    {
        auto& made = paths[index];
        if (!made)
            made = std::make_unique<Path>(*firewall, index);
        return *made;
    }
    void drive(char const* port, zg::Signal::State state)
    {
        zg::Signal driver;
        zg::Port::connectToWithResult(&driver, firewall->getPort(port));
        driver.setValue(state);
        driver.disconnectAll();
    }

    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
    std::unique_ptr<Firewall_ns::Firewall> firewall;
    Master program;
    SignalProbe irq;
    SignalProbe tamper;
    std::map<std::uint32_t, std::unique_ptr<Path>> paths;
    std::unique_ptr<zg_test::TraceEventRecorder> trace;
};

}  // namespace firewall_test

#endif
