/*
 * Builds the control port by registering each connector member under its own name, the string by
 * which Port pairs behaviours. The list points at members of this object, so the port must never
 * be set to own its behaviours.
 */
#include "Framework/zg/objects/ZGControlProtocol.h"

#include "Framework/zg/objects/Messages.h"

namespace zg {

ZGControlProtocol::ZGControlProtocol()
{
    setProtocolName(msg::kControlProtocolName);
    addBehaviour("configure", &configure);
    addBehaviour("init", &init);
    addBehaviour("interconnect", &interconnect);
    addBehaviour("reset", &reset);
    addBehaviour("loadApplicationFile", &loadApplicationFile);
    addBehaviour("serializeState", &serializeState);
    addBehaviour("interrupt", &interrupt);
    // Inside this class the name means the connector member, which hides Port::disconnect.
    addBehaviour("disconnect", &disconnect);
    addBehaviour("terminate", &terminate);
    addBehaviour("populateVOKAMap", &populateVOKAMap);
    addBehaviour("step", &step);
    addBehaviour("getProperty", &getProperty);
    addBehaviour("bypass", &bypass);
    addBehaviour("callSimEngine", &callSimEngine);
    addBehaviour("run", &run);
    addBehaviour("stop", &stop);
    addBehaviour("idle", &idle);
    addBehaviour("quit", &quit);
    addBehaviour("setSimulationEngine", &setSimulationEngine);
    addBehaviour("message", &message);
    // Added last, so the positions of the twenty behaviours before it are unaffected.
    addBehaviour("setParameterAttribute", &setParameterAttribute);
}

ZGControlProtocol::~ZGControlProtocol() = default;

}  // namespace zg
