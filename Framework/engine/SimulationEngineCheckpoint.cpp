#include "Framework/engine/Messages.h"
#include "Framework/engine/QORSimulationEngineCP.h"
#include "Framework/engine/QORStreamInterface.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/adapter/CheckpointStreamMaker.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/interfaces/VOKA.h"

#include <memory>

namespace qor {

namespace text = engine_msg;

namespace engine_checkpoint_detail {

/// The maker the debug protocol's component adapters save and restore with.
std::unique_ptr<cp::StreamInterface> makeCheckpointStreams(std::string const& directory, std::string const& prefix)
{
    return std::make_unique<QORStreamInterface>(directory, prefix);
}

}  // namespace engine_checkpoint_detail

void SimulationEngine::makeCheckpoint()
{
    m_checkpoint = std::make_unique<QORSimulationEngineCP>(&m_vokaSimulationInterfaceRegistry, this);
    m_vokaSimulationInterfaceRegistry.RegisterInterface(cp::CheckpointInterface::IFNAME(), 0,
                                                        static_cast<cp::CheckpointInterface*>(m_checkpoint.get()));
    tavi::adapter::setCheckpointStreamMaker(&engine_checkpoint_detail::makeCheckpointStreams);
}

void SimulationEngine::walkCheckpoints(std::string const& directory, bool restoring)
{
    qor_report_handler_if* reports = get_report_handler();
    char const* const type = restoring ? text::kRestoreFailed : text::kSaveFailed;
    for (vexal::VOKATargetInfo_t const* record : m_targets) {
        vexal::VOKA* target = GetTarget(record->id);
        auto* checkpoint = target == nullptr ? nullptr
                                             : static_cast<cp::CheckpointInterface*>(target->ObtainInterface(
                                                   cp::CheckpointInterface::IFNAME(), 0, nullptr));
        if (checkpoint == nullptr)
            continue;
        QORStreamInterface streams(directory, record->instanceName);
        bool const done = restoring ? checkpoint->restoreState(&streams) : checkpoint->saveState(&streams);
        if (!done)
            reports->warning(type, text::kSourceEngine, __LINE__,
                             restoring ? text::kTargetNotRestored : text::kTargetNotSaved, record->instanceName);
    }
    auto* engine = static_cast<cp::CheckpointInterface*>(
        m_vokaSimulationInterfaceRegistry.ObtainInterface(cp::CheckpointInterface::IFNAME(), 0, nullptr));
    if (engine == nullptr)
        return;
    QORStreamInterface streams(directory, text::kEngineCheckpointPrefix);
    if (!(restoring ? engine->restoreState(&streams) : engine->saveState(&streams)))
        reports->warning(type, text::kSourceEngine, __LINE__, "%s",
                         restoring ? text::kEngineNotRestored : text::kEngineNotSaved);
}

void SimulationEngine::restoreCheckpointAtStart()
{
    walkCheckpoints(m_restoreDirectory, true);
}

void SimulationEngine::saveCheckpointAtEnd()
{
    walkCheckpoints(m_saveDirectory, false);
}

tavi::q0lyn::TaviErrorCode SimulationEngine::saveEngineCheckpoint(std::string const& directory)
{
    if (!m_checkpoint)
        return tavi::q0lyn::E_ok;
    QORStreamInterface streams(directory, text::kEngineCheckpointPrefix);
    if (m_checkpoint->saveState(&streams))
        return tavi::q0lyn::E_ok;
    get_report_handler()->warning(text::kSaveFailed, text::kSourceEngine, __LINE__, "%s", text::kEngineNotSaved);
    return tavi::q0lyn::E_error_saving_checkpoint;
}

tavi::q0lyn::TaviErrorCode SimulationEngine::restoreEngineCheckpoint(std::string const& directory)
{
    if (!m_checkpoint)
        return tavi::q0lyn::E_ok;
    QORStreamInterface streams(directory, text::kEngineCheckpointPrefix);
    if (m_checkpoint->restoreState(&streams))
        return tavi::q0lyn::E_ok;
    get_report_handler()->warning(text::kRestoreFailed, text::kSourceEngine, __LINE__, "%s", text::kEngineNotRestored);
    return tavi::q0lyn::E_error_restoring_checkpoint;
}

}  // namespace qor
