#include "Framework/engine/CheckpointFiles.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/QORSimulationEngineCP.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/tavi/adapter/CheckpointRunner.h"
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"
#include "Framework/zg/interfaces/CheckpointInterface.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/support/TqPrintfHelper.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor {

namespace text = engine_msg;

/// An owner of a checkpoint: a target, or the engine itself.
struct CheckpointOwner
{
    /// The instance name, or SIMULATIONENGINE: the prefix of its files.
    std::string name;
    /// The name its files had when the debug protocol saved them under the
    /// component's registered instance name; empty for none.
    std::string former;
    cp::CheckpointInterface* checkpoint;
    bool engine;
};

namespace engine_checkpoint_detail {

std::string joined(std::vector<std::string> const& parts, char const* separator)
{
    std::string result;
    for (std::string const& part : parts) {
        if (!result.empty())
            result += separator;
        result += part;
    }
    return result;
}

}  // namespace engine_checkpoint_detail

namespace ecd = engine_checkpoint_detail;

void SimulationEngine::makeCheckpoint()
{
    m_checkpoint = std::make_unique<QORSimulationEngineCP>(&m_vokaSimulationInterfaceRegistry, this);
    m_vokaSimulationInterfaceRegistry.RegisterInterface(cp::CheckpointInterface::IFNAME(), 0,
                                                        static_cast<cp::CheckpointInterface*>(m_checkpoint.get()));
    tavi::adapter::setCheckpointRunner(&SimulationEngine::runComponentCheckpoint);
}

tavi::adapter::CheckpointRun SimulationEngine::runComponentCheckpoint(cp::CheckpointInterface& checkpoint,
                                                                      bool restoring, std::string const& directory,
                                                                      std::string const& registeredName)
{
    // The files are the target's, named as the save at the end names them;
    // a component the engine does not list keeps its registered name.
    std::string name = registeredName;
    SimulationEngine* const engine = findSimulationEngine();
    // From the end on the platform goes, its targets with it: a debugger's
    // checkpoint of a component that is still there is refused.
    if (engine != nullptr && engine->m_endDone.load(std::memory_order_acquire))
        return {false, text::kTaviSimulationEnded};
    if (engine != nullptr) {
        for (CheckpointOwner const& owner : engine->checkpointOwners()) {
            if (owner.checkpoint == &checkpoint)
                name = owner.name;
        }
    }
    CheckpointOutcome outcome = restoring ? restoreCheckpointFiles(checkpoint, directory, {name, registeredName})
                                          : saveCheckpointFiles(checkpoint, directory, name);
    if (outcome.absent)
        outcome.failures.push_back({std::string(), tq::formatString(text::kRestoreOwnerAbsent, directory.c_str())});
    return {outcome.done, ecd::joined(checkpointFailureLines(name, outcome), text::kCheckpointFailureSeparator)};
}

std::vector<CheckpointOwner> SimulationEngine::checkpointOwners()
{
    // The names under which the debug protocol saved a component's files
    // before it used the target's instance name, by checkpoint interface.
    std::map<cp::CheckpointInterface const*, std::string> registered;
    if (m_vokaTaviAdapterManager) {
        for (auto const& created : m_vokaTaviAdapterManager->getCreatedInstances())
            registered[created.adapter->getCheckpointInterface()] = created.instance->getInstName();
        for (auto const& attached : m_vokaTaviAdapterManager->getAttachedAdapters())
            registered[attached.adapter->getCheckpointInterface()] = attached.instanceName;
    }
    std::vector<CheckpointOwner> owners;
    for (vexal::VOKATargetInfo_t const* record : m_targets) {
        vexal::VOKA* target = GetTarget(record->id);
        auto* checkpoint = target == nullptr ? nullptr
                                             : static_cast<cp::CheckpointInterface*>(target->ObtainInterface(
                                                   cp::CheckpointInterface::IFNAME(), 0, nullptr));
        if (checkpoint == nullptr)
            continue;
        auto const former = registered.find(checkpoint);
        owners.push_back(
            {record->instanceName, former == registered.end() ? std::string() : former->second, checkpoint, false});
    }
    if (auto* engine = static_cast<cp::CheckpointInterface*>(
            m_vokaSimulationInterfaceRegistry.ObtainInterface(cp::CheckpointInterface::IFNAME(), 0, nullptr)))
        owners.push_back({text::kEngineCheckpointPrefix, std::string(), engine, true});
    return owners;
}

bool SimulationEngine::checkCheckpointFolders()
{
    qor_report_handler_if* reports = get_report_handler();
    bool usable = true;
    if (!m_saveDirectory.empty()) {
        std::string const problem = checkpointFolderUnwritable(m_saveDirectory);
        if (!problem.empty()) {
            reports->error(text::kSaveFailed, text::kSourceEngine, __LINE__, text::kSaveFolderRefused,
                           m_saveDirectory.c_str(), problem.c_str());
            usable = false;
        }
    }
    if (!m_restoreDirectory.empty()) {
        std::vector<std::string> names;
        std::string const problem = checkpointFolderNames(m_restoreDirectory, &names);
        bool holdsAny = false;
        for (CheckpointOwner const& owner : checkpointOwners())
            holdsAny = holdsAny || holdsCheckpointOf(names, owner.name) ||
                       (!owner.former.empty() && holdsCheckpointOf(names, owner.former));
        if (!problem.empty())
            reports->error(text::kRestoreFailed, text::kSourceEngine, __LINE__, text::kRestoreFolderRefused,
                           m_restoreDirectory.c_str(), problem.c_str());
        else if (!holdsAny)
            reports->error(text::kRestoreFailed, text::kSourceEngine, __LINE__, text::kRestoreFolderEmpty,
                           m_restoreDirectory.c_str());
        usable = usable && problem.empty() && holdsAny;
    }
    if (!usable)
        reports->error(text::kStoppingReason, text::kSourceEngine, __LINE__, "%s",
                       text::kStartupCheckpointFolderRefused);
    return usable;
}

bool SimulationEngine::walkCheckpoints(std::string const& directory, bool restoring)
{
    qor_report_handler_if* reports = get_report_handler();
    char const* const type = restoring ? text::kRestoreFailed : text::kSaveFailed;
    if (!restoring) {
        // A folder gone since the start fails the save once, not once per
        // component.
        std::string const problem = checkpointFolderUnwritable(directory);
        if (!problem.empty()) {
            reports->error(type, text::kSourceEngine, __LINE__, text::kSaveFolderRefused, directory.c_str(),
                           problem.c_str());
            return false;
        }
    }
    bool whole = true;
    std::vector<std::string> absent;
    for (CheckpointOwner const& owner : checkpointOwners()) {
        CheckpointOutcome const outcome =
            restoring ? restoreCheckpointFiles(*owner.checkpoint, directory, {owner.name, owner.former})
                      : saveCheckpointFiles(*owner.checkpoint, directory, owner.name);
        if (outcome.absent) {
            absent.push_back(owner.name);
            continue;
        }
        if (outcome.done)
            continue;
        whole = false;
        if (owner.engine)
            reports->warning(type, text::kSourceEngine, __LINE__, "%s",
                             restoring ? text::kEngineNotRestored : text::kEngineNotSaved);
        else
            reports->warning(type, text::kSourceEngine, __LINE__,
                             restoring ? text::kTargetNotRestored : text::kTargetNotSaved, owner.name.c_str());
        for (std::string const& line : checkpointFailureLines(owner.name, outcome))
            reports->error(type, text::kSourceEngine, __LINE__, "%s", line.c_str());
    }
    if (!absent.empty())
        reports->warning(text::kCheckpointRestore, text::kSourceEngine, __LINE__, text::kRestoreOwnersAbsent,
                         directory.c_str(), ecd::joined(absent, text::kOwnerNameSeparator).c_str());
    return whole;
}

bool SimulationEngine::restoreCheckpointAtStart()
{
    if (walkCheckpoints(m_restoreDirectory, true))
        return true;
    get_report_handler()->error(text::kStoppingReason, text::kSourceEngine, __LINE__, "%s",
                                text::kStartupCheckpointNotRestored);
    return false;
}

bool SimulationEngine::saveCheckpointAtEnd()
{
    // A run refused at its start would save a platform that is not the one
    // asked for over what the folder holds (its own restore folder, maybe).
    if (m_startRefused.load(std::memory_order_acquire)) {
        // A folder refused at the start has been reported there.
        if (checkpointFolderUnwritable(m_saveDirectory).empty())
            get_report_handler()->warning(text::kSaveFailed, text::kSourceEngine, __LINE__, text::kSaveSkipped,
                                          m_saveDirectory.c_str());
        return true;
    }
    return walkCheckpoints(m_saveDirectory, false);
}

tavi::q0lyn::TaviErrorCode SimulationEngine::saveEngineCheckpoint(std::string const& directory, std::string* reason)
{
    if (!m_checkpoint)
        return tavi::q0lyn::E_ok;
    CheckpointOutcome const outcome = saveCheckpointFiles(*m_checkpoint, directory, text::kEngineCheckpointPrefix);
    if (outcome.done)
        return tavi::q0lyn::E_ok;
    get_report_handler()->warning(text::kSaveFailed, text::kSourceEngine, __LINE__, "%s", text::kEngineNotSaved);
    if (reason != nullptr)
        *reason = ecd::joined(checkpointFailureLines(text::kEngineCheckpointPrefix, outcome),
                              text::kCheckpointFailureSeparator);
    return tavi::q0lyn::E_error_saving_checkpoint;
}

tavi::q0lyn::TaviErrorCode SimulationEngine::restoreEngineCheckpoint(std::string const& directory, std::string* reason)
{
    if (!m_checkpoint)
        return tavi::q0lyn::E_ok;
    CheckpointOutcome outcome = restoreCheckpointFiles(*m_checkpoint, directory, {text::kEngineCheckpointPrefix});
    if (outcome.done)
        return tavi::q0lyn::E_ok;
    if (outcome.absent)
        outcome.failures.push_back({std::string(), tq::formatString(text::kRestoreOwnerAbsent, directory.c_str())});
    get_report_handler()->warning(text::kRestoreFailed, text::kSourceEngine, __LINE__, "%s", text::kEngineNotRestored);
    if (reason != nullptr)
        *reason = ecd::joined(checkpointFailureLines(text::kEngineCheckpointPrefix, outcome),
                              text::kCheckpointFailureSeparator);
    return tavi::q0lyn::E_error_restoring_checkpoint;
}

}  // namespace qor
