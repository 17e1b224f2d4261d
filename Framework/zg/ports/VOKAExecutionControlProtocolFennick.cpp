#include "Framework/zg/ports/VOKAExecutionControlProtocolFennick.h"

namespace zg {

VOKAExecutionControlProtocolFennick::VOKAExecutionControlProtocolFennick()
{
    addBehaviour("run", &run);
    addBehaviour("stepCycle", &stepCycle);
    addBehaviour("stop", &stop);
    addBehaviour("reset", &reset);
    addBehaviour("getSystemProperty", &getSystemProperty);
    addBehaviour("getTargetInfo", &getTargetInfo);
    addBehaviour("getExecMode", &getExecMode);
    addBehaviour("lockSimState", &lockSimState);
    addBehaviour("releaseSimState", &releaseSimState);
    addBehaviour("runRunnable", &runRunnable);
    addBehaviour("getProxyingOK", &getProxyingOK);
    addBehaviour("callbackModeChangeRun", &callbackModeChangeRun);
    addBehaviour("callbackModeChangeStop", &callbackModeChangeStop);
    addBehaviour("callbackReset", &callbackReset);
    addBehaviour("callbackKillInterface", &callbackKillInterface);
    addBehaviour("callbackMessage", &callbackMessage);
}

VOKAExecutionControlProtocolFennick::~VOKAExecutionControlProtocolFennick() = default;

}  // namespace zg
