#include "Framework/zg/ports/SimExecutionControlProtocolFennick.h"

namespace zg {

SimExecutionControlProtocolFennick::SimExecutionControlProtocolFennick()
{
    addBehaviour("stop", &stop);
    addBehaviour("stopAndFatalError", &stopAndFatalError);
    addBehaviour("simShutdown", &simShutdown);
    addBehaviour("simMessage", &simMessage);
    addBehaviour("simKilled", &simKilled);
    addBehaviour("getGlobalInterface", &getGlobalInterface);
}

SimExecutionControlProtocolFennick::~SimExecutionControlProtocolFennick() = default;

}  // namespace zg
