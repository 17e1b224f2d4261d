#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H

// The external system's test top run through the engine as a host runs the
// platform: the broker starts the SystemC thread, whose sc_main (defined
// with this file) builds the top's module; the simulation factory
// instantiates it and lists its targets. One session per process.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/platform/external_system/support/ExtsysTestTop.h"

#include <string>
#include <utility>
#include <vector>

namespace extsys_engine {

/// An instantiation parameter by its published name ("extsys.uart0.baud_rate")
/// and its value as text ("true", "0x10", "file.txt").
using Setting = std::pair<std::string, std::string>;

enum class Top
{
    /// The external system and its harness (the default).
    Extsys,
    /// The clocks and quantum timer alone.
    QuantumOnly,
    /// The external system's top with two clock timers expiring every
    /// microsecond beside it.
    TimerFloor,
};

/// Before the session: the top the engine builds.
void useTop(Top top);

class Session
{
public:
    /// Instantiates the top with `settings`, each looked up in the simulation
    /// factory's published list; a name it does not publish leaves the
    /// session not ready.
    explicit Session(std::vector<Setting> const& settings = {});
    ~Session();
    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;

    bool ready() const { return simulation_ != nullptr && !targets.empty(); }
    /// The target listed under that instance name; null when none is.
    vexal::VOKA* target(std::string const& instanceName);

    std::vector<vexal::VOKATargetInfo_t> targets;

private:
    vexal::VOKABroker* broker_ = nullptr;
    vexal::VOKASimulation* simulation_ = nullptr;
};

}  // namespace extsys_engine

#endif
