#ifndef TESTS_SUPPORT_PORTINSPECTION_H
#define TESTS_SUPPORT_PORTINSPECTION_H

#include "Framework/zg/objects/DirectedConnectorBase.h"
#include "Framework/zg/objects/PeerConnectorBase.h"
#include "Framework/zg/objects/Port.h"

#include <algorithm>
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

/// Whether `from` is connected to `to`: its first behaviour that `to` also
/// has is linked to that behaviour of `to` (a directed one as source, a peer
/// one in one group).
inline bool joined(zg::Port* from, zg::Port* to)
{
    if (from == nullptr || to == nullptr)
        return false;
    for (zg::Port::Behaviour const& behaviour : from->getBehaviours()) {
        zg::Connectable* const other = to->findBehaviour(behaviour.name);
        if (other == nullptr)
            continue;
        if (auto* const peer = behaviour.connector->asPeerConnector()) {
            auto const& peers = peer->getPeers();
            return std::find(peers.begin(), peers.end(), other->asPeerConnector()) != peers.end();
        }
        if (auto* const directed = behaviour.connector->asDirectedConnector()) {
            auto const& targets = directed->getTargets();
            return std::find(targets.begin(), targets.end(), other->asDirectedConnector()) != targets.end();
        }
        return false;
    }
    return false;
}

/// Whether any behaviour of the port is linked to anything.
inline bool linked(zg::Port* port)
{
    for (zg::Port::Behaviour const& behaviour : port->getBehaviours()) {
        if (auto* const peer = behaviour.connector->asPeerConnector(); peer != nullptr && !peer->getPeers().empty())
            return true;
        if (auto* const directed = behaviour.connector->asDirectedConnector();
            directed != nullptr && (!directed->getTargets().empty() || !directed->getSources().empty()))
            return true;
    }
    return false;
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
