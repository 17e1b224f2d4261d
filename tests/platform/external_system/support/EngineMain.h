#ifndef TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H
#define TESTS_PLATFORM_EXTERNAL_SYSTEM_SUPPORT_ENGINEMAIN_H

// The external system's test top run through the engine as a host runs the
// platform: the broker starts the SystemC thread, whose sc_main (defined
// with this file) builds the top's module; the simulation factory
// instantiates it and lists its targets. One session per process.

#include "Framework/zg/interfaces/VOKASimulation.h"

#include "tests/platform/external_system/support/ExtsysTestTop.h"

#include <string>
#include <vector>

namespace extsys_engine {

/// Before the session: the benchmarks' floor (a clock timer at the core's
/// rate) instead of the external system and harness.
void useClockTimerOnlyTop(bool value);

class Session
{
public:
    /// `values`: the instantiation parameters, ending with a blank record;
    /// null for none.
    explicit Session(vexal::VOKAParameterValue_t* values = nullptr);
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
