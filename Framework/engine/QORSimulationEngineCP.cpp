#include "Framework/engine/QORSimulationEngineCP.h"

#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/zg/interfaces/SerializationInterface.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <cstdint>

namespace qor {

namespace text = engine_msg;

QORSimulationEngineCP::QORSimulationEngineCP(vexal::Plexon* owner, SimulationEngine* engine)
    : cp::BaseCheckpoint(owner), m_engine(engine)
{
}

std::string QORSimulationEngineCP::getDebugInterface()
{
    return text::kEngineComponentName;
}

void QORSimulationEngineCP::serializeComponent(cp::StreamInterface* /*streams*/, bool restoring)
{
    cp::SerializationInterface* root = openStream(text::kCheckpointRootStream);
    // An engine without scheduler makes no checkpoint object.
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler = m_engine->scheduler();
    std::uint64_t count = 1;
    root->start_array(text::kCheckpointScheduler, &count);
    root->start_object(nullptr);
    std::uint64_t quantum = restoring ? 0 : scheduler->getGlobalQuantum(0);
    std::uint64_t latency = restoring ? 0 : scheduler->getMinSyncLatency(0);
    root->field(text::kCheckpointGlobalQuantum, &quantum);
    root->field(text::kCheckpointMinSyncLatency, &latency);
    if (!restoring) {
        std::uint64_t now = scheduler->getCurrentSimulationTime(0);
        root->field(text::kCheckpointSimulatedTime, &now);
    }
    root->end_object(nullptr);
    root->end_array(text::kCheckpointScheduler);
    // Only a stream read whole changes the scheduler.
    if (restoring) {
        scheduler->setGlobalQuantum(quantum);
        scheduler->setMinSyncLatency(latency);
    }
}

}  // namespace qor
