#ifndef FRAMEWORK_ZG_PORTS_VOKAEXECUTIONCONTROLPROTOCOLFENNICK_H
#define FRAMEWORK_ZG_PORTS_VOKAEXECUTIONCONTROLPROTOCOLFENNICK_H

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

#include <string>

namespace vexal {
class VOKA;
}

namespace zg {

class Runnable;

/// Execution control between the debug views (master side, one port each) and
/// the simulation engine (slave side, its one port "vokaExec" shared by all
/// views). Slave behaviours carry the debuggers' whole-simulation requests to
/// the engine; master behaviours carry the engine's notifications to every
/// connected view at once. No defaults: a caller that needs a real answer
/// checks that the behaviour is bound, since an unanswered status reads as 0
/// (OK). Used on the thread the engine documents for each behaviour.
class VOKAExecutionControlProtocolFennick : public Port
{
public:
    VOKAExecutionControlProtocolFennick();
    ~VOKAExecutionControlProtocolFennick() override;

    SlaveConnector<vexal::VOKAReturn_t()> run;
    SlaveConnector<vexal::VOKAReturn_t(unsigned long long)> stepCycle;
    SlaveConnector<vexal::VOKAReturn_t()> stop;
    /// Reset level; only 0 is accepted.
    SlaveConnector<vexal::VOKAReturn_t(unsigned int)> reset;
    SlaveConnector<std::string(std::string const&)> getSystemProperty;
    /// Copies the target information of the given debug interface into the record.
    SlaveConnector<vexal::VOKAReturn_t(vexal::VOKA*, vexal::VOKATargetInfo_t*)> getTargetInfo;
    /// 1 while the simulation runs, else 0.
    SlaveConnector<unsigned int()> getExecMode;
    SlaveConnector<void*()> lockSimState;
    SlaveConnector<void(void*)> releaseSimState;
    /// Runs the work on the simulation thread and returns once it has run.
    SlaveConnector<vexal::VOKAReturn_t(Runnable&)> runRunnable;
    /// True when a debugger call on the calling thread must be handed over to
    /// the simulation thread instead of running directly.
    SlaveConnector<bool()> getProxyingOK;
    MasterConnector<void()> callbackModeChangeRun;
    MasterConnector<void()> callbackModeChangeStop;
    MasterConnector<void(unsigned int)> callbackReset;
    MasterConnector<void()> callbackKillInterface;
    MasterConnector<void(std::string const&)> callbackMessage;
};

}  // namespace zg

#endif
