#ifndef FRAMEWORK_ENGINE_DEBUGTARGETCONTROLLER_H
#define FRAMEWORK_ENGINE_DEBUGTARGETCONTROLLER_H

namespace qor {

class qor_simcontrol_if;

/// How a stop reaches the debuggable targets.
enum qor_stop_mode
{
    QOR_STOP_ALL_DEBUGGABLE,
    QOR_STOP_ONE_DEBUGGABLE
};

/// The engine member through which every run and stop of the whole
/// simulation passes, on to the simulation controller. Keeps no state that
/// needs a lock; called on the caller's thread.
class DebugTargetController
{
public:
    /// Chooses the stop mode from TRZ_QOR_DEBUG_ONE (set, whatever its value:
    /// one debuggable target) and traces it.
    DebugTargetController();

    qor_stop_mode stopMode() const { return stopMode_; }
    /// Starts or resumes the simulation.
    void broadcastRunOrStep(qor_simcontrol_if* controller);
    /// Asks the simulation to stop.
    void stopAllAtDebug(qor_simcontrol_if* controller);
    /// The controller starts no timer thread: nothing to stop.
    void stopTimerThread() {}

private:
    qor_stop_mode stopMode_;
};

}  // namespace qor

#endif
