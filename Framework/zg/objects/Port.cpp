/*
 * Connects, disconnects, copies and prints ports as ordered lists of named connectors. Operations
 * on two ports walk this port's list and look each name up in the peer, so the outcome can depend
 * on which port is the source. The virtual entry points turn the Connectable into a Port, return
 * false when it is not one, and pass the work to connectTo or disconnectFrom. A same-named pair
 * that refuses to link ends the process.
 */
#include "Framework/zg/objects/Port.h"

#include "Framework/zg/objects/Messages.h"
#include "Framework/zg/support/TextScanners.h"

#include <cstdio>
#include <cstdlib>

namespace zg {

Port::Port() : Connectable(msg::kUnpublishedPortName), InvokeBase(this) {}

Port::~Port()
{
    // Connectors that are members of a derived port are already destroyed when this body runs, so
    // the list may be followed only when the port owns heap-allocated ones.
    if (ownsBehaviours_) {
        for (Behaviour const& behaviour : behaviours_)
            delete behaviour.connector;
    }
}

bool Port::connectWithResult(Connectable* peer, ConnectionContext const& context)
{
    Port* port = peer != nullptr ? peer->asPort() : nullptr;
    if (port == nullptr)
        return false;
    return connectTo(port, context);
}

bool Port::isCompatibleWith(Connectable const* peer) const
{
    Port const* port = peer != nullptr ? peer->asPort() : nullptr;
    if (port == nullptr)
        return false;
    // This is stricter than connectTo. With init and step here and only init on the peer, this
    // returns false, while connectTo links init, skips step and returns true. A port without
    // behaviours is compatible with every port.
    for (Behaviour const& behaviour : behaviours_) {
        Connectable const* partner = port->findBehaviour(behaviour.name);
        if (partner == nullptr || !behaviour.connector->isCompatibleWith(partner))
            return false;
    }
    return true;
}

bool Port::connectTo(Port* peer, ConnectionContext const& context)
{
    for (Behaviour const& behaviour : behaviours_) {
        Connectable* partner = peer->findBehaviour(behaviour.name);
        if (partner == nullptr)
            continue;
        if (!behaviour.connector->connectWithResult(partner, context))
            reportConnectFailure(behaviour.name, behaviour.connector, partner);
    }
    return true;
}

bool Port::connectToWithResult(Port* port, Port* peer)
{
    return port->connectTo(peer, ConnectionContext());
}

void Port::reportConnectFailure(std::string const& behaviour, Connectable const* source, Connectable const* target)
{
    std::string const sourceName = source->getHierarchicalName();
    std::string const targetName = target->getHierarchicalName();
    std::printf(msg::kConnectFailed, behaviour.c_str(), sourceName.c_str(), targetName.c_str());
    std::fputs("\n", stdout);
    std::printf(msg::kIncompatibleBehaviour, behaviour.c_str());
    std::fputs(msg::kCannotConnectBehaviours, stdout);
    std::printf(msg::kConnectSource, sourceName.c_str(), source->getTypeName().c_str());
    std::printf(msg::kConnectTarget, targetName.c_str(), target->getTypeName().c_str());
    std::fputs("\n", stdout);
    std::fputs(msg::kFailingDumpsBegin, stdout);
    source->dump();
    target->dump();
    std::fputs(msg::kFailingDumpsEnd, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // Exit does not return, so connectTo never goes on past a failed pair, and links made for
    // earlier behaviours are not undone.
    std::exit(1);
}

bool Port::disconnect(Connectable* peer)
{
    Port* port = peer != nullptr ? peer->asPort() : nullptr;
    if (port == nullptr)
        return false;
    return disconnectFrom(port);
}

bool Port::disconnectFrom(Port* peer)
{
    // Names the peer lacks are passed over and the connectors' own results are ignored, so true
    // does not mean that a link was removed.
    for (Behaviour const& behaviour : behaviours_) {
        if (Connectable* partner = peer->findBehaviour(behaviour.name))
            behaviour.connector->disconnect(partner);
    }
    return true;
}

void Port::disconnectAll()
{
    for (Behaviour const& behaviour : behaviours_)
        behaviour.connector->disconnectAll();
}

void Port::dump() const
{
    std::string const name = getHierarchicalName();
    std::printf(msg::kPortDumpBegin, name.c_str());
    for (Behaviour const& behaviour : behaviours_)
        behaviour.connector->dump();
    if (!protocolName_.empty())
        std::printf(msg::kPortDumpProtocol, protocolName_.c_str());
    std::printf(msg::kPortDumpEnd, name.c_str());
}

Connectable* Port::clone() const
{
    // The copy is a plain Port even when this object is a derived class that does not override
    // clone. Its behaviours are then reached through findBehaviour, not through named members.
    auto* copy = new Port;
    for (Behaviour const& behaviour : behaviours_)
        copy->addBehaviour(behaviour.name, behaviour.connector->clone());
    copy->protocolName_ = protocolName_;
    // The cloned connectors have no other owner, so the copy must delete them.
    copy->ownsBehaviours_ = true;
    return copy;
}

void Port::addBehaviour(std::string const& name, Connectable* connector)
{
    // Duplicate names are accepted, but findBehaviour returns the first, so a later one on the
    // peer side is never chosen as a partner.
    behaviours_.push_back(Behaviour{name, connector});
    connector->setName(name);
    connector->setParent(this);
}

Connectable* Port::findBehaviour(std::string const& name) const
{
    for (Behaviour const& behaviour : behaviours_) {
        if (behaviour.name == name)
            return behaviour.connector;
    }
    return nullptr;
}

bool Port::setProtocolName(std::string const& name)
{
    if (!parseProtocolName(name, 0, name.size()).ok)
        return false;
    protocolName_ = name;
    return true;
}

}  // namespace zg
