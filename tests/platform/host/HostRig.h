#ifndef TESTS_PLATFORM_HOST_HOSTRIG_H
#define TESTS_PLATFORM_HOST_HOSTRIG_H

// The host composition as the platform top holds it, without a kernel: built
// through its factory as "top:host" on a test scheduler, its terminals quiet
// and without a telnet server, its messages recorded; and the debug views of
// its children as each child itself publishes them (no host filter between).

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/support/GlobalData.h"
#include "platform/host/Halvo_Host.h"

#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/ChildViews.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/ScopedEnv.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host_test {

using Meridan_NMS::Component__Halvo_Host;
using Meridan_NMS::Halvo_Host_ComponentFactoryClass;

/// What child `name` was made with, from the process's parameter log: the
/// text of `key`, empty when absent.
inline std::optional<std::string> given(std::string const& name, std::string const& key)
{
    zg::ParameterLog const& log = zg::GlobalData::parameterLog();
    auto const child = log.find("host:" + name);
    if (child == log.end())
        return std::nullopt;
    auto const value = child->second.find(key);
    if (value == child->second.end())
        return std::nullopt;
    return value->second;
}

/// Clears the process's parameter log and turns logging on while it lives,
/// so that the log holds what the next host gives its children.
struct ClearedParameterLog
{
    ClearedParameterLog() { zg::GlobalData::parameterLog().clear(); }
    zg_test::ScopedEnv logging{"TOVARO_LOGPARAMS", "1"};
};

/// The debug view child `index` of `host` publishes for itself, reached
/// through the host's control port for it; null when none.
inline vexal::VOKA* childView(Component__Halvo_Host& host, std::size_t index)
{
    return zg_test::ownChildView(host, index);
}

/// The parameters with both terminals quiet and without a telnet server.
inline zg::Params withQuietTerminals(zg::Params params)
{
    for (char const* terminal : {"host_terminal_0", "host_terminal_1"}) {
        zg::Params::Entry(params, std::string(terminal) + ".start_telnet").setCString("false");
        zg::Params::Entry(params, std::string(terminal) + ".quiet").setCString("true");
    }
    return params;
}

class HostRig : private ClearedParameterLog
{
public:
    explicit HostRig(zg::Params const& params = zg::Params())
        : rig(withQuietTerminals(params), "top:host", &scheduler), host(*rig.block)
    {
    }

    /// The debug view child `index` publishes for itself; null when none.
    vexal::VOKA* childView(std::size_t index) { return host_test::childView(host, index); }

    /// A parameter's value as `view` lists it: the integer, or the text for
    /// a text parameter; empty when the view lists no such name.
    static std::optional<std::string> parameter(vexal::VOKA* view, std::string const& name)
    {
        return zg_test::listedParameter(view, name);
    }

    zg_test::ManualScheduler scheduler;
    host_blocks_test::HostBlockRig<Component__Halvo_Host, Halvo_Host_ComponentFactoryClass> rig;
    Component__Halvo_Host& host;
};

}  // namespace host_test

#endif
