#ifndef FRAMEWORK_ENGINE_VOKASIMULATIONIMPL_H
#define FRAMEWORK_ENGINE_VOKASIMULATIONIMPL_H

#include "Framework/zg/interfaces/VOKASimulation.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

/// A host's or debugger's simulation callback with its three enable flags:
/// simMessage, simShutdown, simKilled.
struct SimulationCallbackEntry
{
    vexal::VOKASimulationCallback* object;
    std::uint8_t enable[3];
};

/// The engine's own vexal::VOKASimulation: the callback list, the selection
/// count and the target tables are the engine's, reached by reference.
///
/// Host thread. The callback list and the selection count are guarded by
/// their mutexes; the target tables are filled while the platform elaborates,
/// before the host's start callback returns, and read here without a lock.
class VOKASimulationImpl : public vexal::VOKASimulation
{
public:
    VOKASimulationImpl(std::vector<SimulationCallbackEntry>& callbacks, zg::OrderedMutex& callbacksMutex,
                       std::int32_t& selectCount, zg::OrderedMutex& selectCountMutex,
                       std::atomic<bool> const& platformShutdown, std::vector<vexal::VOKATargetInfo_t*> const& targets,
                       bool const& singleKiv, std::unordered_map<std::uint32_t, std::string> const& targetNameById,
                       std::map<std::string, vexal::VOKA*> const& vokaByName);
    VOKASimulationImpl(VOKASimulationImpl const&) = delete;
    VOKASimulationImpl& operator=(VOKASimulationImpl const&) = delete;

    /// Always null.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    /// Lowers the selection count; asks the engine to shut down when shutdown
    /// is set, or when the count reached 0 after the platform asked for it.
    void Release(bool shutdown) override;
    /// Appends a non-null object with every flag set; duplicates are kept.
    void AddCallbackObject(vexal::VOKASimulationCallback* callbackObject) override;
    /// Flag i is set when flags is null or its byte i is 1.
    void AddCallbackObject(vexal::VOKASimulationCallback* callbackObject, std::uint8_t const* flags);
    /// Removes every entry of the object.
    void RemoveCallbackObject(vexal::VOKASimulationCallback* callbackObject) override;
    /// Whole records from startIndex on; with the single-subsystem flag an
    /// instance name loses everything up to its first ".".
    vexal::VOKAReturn_t GetTargetInfos(uint32_t startIndex, uint32_t desiredNumberOfTargetInfos,
                                       vexal::VOKATargetInfo_t* targetInfos,
                                       uint32_t* actualNumberOfTargetInfos) override;
    /// Null for an unknown id or an instance without debug interface.
    vexal::VOKA* GetTarget(uint32_t targetID) override;

private:
    std::vector<SimulationCallbackEntry>& callbacks_;
    zg::OrderedMutex& callbacksMutex_;
    std::int32_t& selectCount_;
    zg::OrderedMutex& selectCountMutex_;
    std::atomic<bool> const& platformShutdown_;
    std::vector<vexal::VOKATargetInfo_t*> const& targets_;
    bool const& singleKiv_;
    std::unordered_map<std::uint32_t, std::string> const& targetNameById_;
    std::map<std::string, vexal::VOKA*> const& vokaByName_;
};

}  // namespace qor

#endif
