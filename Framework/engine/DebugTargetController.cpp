#include "Framework/engine/DebugTargetController.h"

#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/scheduler/systemc/SimControl.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

namespace qor {

namespace text = engine_msg;

DebugTargetController::DebugTargetController()
    : stopMode_(VLMEnvironmentVariables::is_env_present("TRZ_QOR_DEBUG_ONE") ? QOR_STOP_ONE_DEBUGGABLE
                                                                             : QOR_STOP_ALL_DEBUGGABLE)
{
    kCallTrace.report(text::kClassEngine, text::kSourceDebugTargetController, __LINE__, "%s",
                      stopMode_ == QOR_STOP_ONE_DEBUGGABLE ? text::kStopModeOne : text::kStopModeAll);
}

void DebugTargetController::broadcastRunOrStep(qor_simcontrol_if* controller)
{
    kCallTrace.report(text::kClassEngine, text::kSourceDebugTargetController, __LINE__, text::kTraceResetStopTimer);
    if (controller != nullptr)
        controller->run();
}

void DebugTargetController::stopAllAtDebug(qor_simcontrol_if* controller)
{
    kCallTrace.report(text::kClassEngine, text::kSourceDebugTargetController, __LINE__, text::kTraceResetStopTimer);
    if (controller != nullptr)
        controller->stop();
}

}  // namespace qor
