#ifndef TESTS_SUPPORT_PORTINSPECTION_H
#define TESTS_SUPPORT_PORTINSPECTION_H

#include "Framework/zg/objects/DirectedConnectorBase.h"
#include "Framework/zg/objects/PeerConnectorBase.h"
#include "Framework/zg/objects/Port.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zg_test {

/// Each behaviour of the port as its name and kind: S slave, M master, P peer.
inline std::vector<std::string> behaviourKinds(zg::Port const& port)
{
    std::vector<std::string> kinds;
    for (auto const& behaviour : port.getBehaviours()) {
        zg::Connectable const* connector = behaviour.connector;
        char const* kind = "?";
        if (connector->asPeerConnector() != nullptr)
            kind = "P";
        else if (connector->asDirectedConnector() != nullptr)
            kind = connector->asDirectedConnector()->getDirection() == zg::DirectedConnectorBase::Master ? "M" : "S";
        kinds.push_back(behaviour.name + " " + kind);
    }
    return kinds;
}

/// What an action wrote: connector dumps go to standard output, the
/// undefined-behaviour report to standard error.
struct Output
{
    std::string out;
    std::string err;
};

inline Output captured(std::function<void()> const& action)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    std::fflush(stdout);
    Output result;
    result.err = testing::internal::GetCapturedStderr();
    result.out = testing::internal::GetCapturedStdout();
    return result;
}

}  // namespace zg_test

#endif
