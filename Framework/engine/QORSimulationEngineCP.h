#ifndef FRAMEWORK_ENGINE_QORSIMULATIONENGINECP_H
#define FRAMEWORK_ENGINE_QORSIMULATIONENGINECP_H

#include "Framework/zg/serialization/BaseCheckpoint.h"

#include <string>

namespace qor {

class SimulationEngine;

/// The engine's own checkpoint: the scheduler's global quantum and minimum
/// synchronisation latency, in the stream "root" under "qor::Scheduler". The
/// simulated time is written too and never read back. Lives as long as the
/// engine; simulation thread.
class QORSimulationEngineCP : public cp::BaseCheckpoint
{
public:
    /// `owner` answers interface queries (the engine's simulation
    /// interfaces); neither is owned.
    QORSimulationEngineCP(vexal::Plexon* owner, SimulationEngine* engine);

    void serializeComponent(cp::StreamInterface* streams, bool restoring) override;
    /// "qor::SimulationEngine".
    std::string getDebugInterface() override;

private:
    SimulationEngine* m_engine;
};

}  // namespace qor

#endif
