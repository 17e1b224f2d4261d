#include "Framework/engine/VOKASimulationImpl.h"

#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace text = engine_msg;

VOKASimulationImpl::VOKASimulationImpl(std::vector<SimulationCallbackEntry>& callbacks,
                                       zg::OrderedMutex& callbacksMutex, std::int32_t& selectCount,
                                       zg::OrderedMutex& selectCountMutex, std::atomic<bool> const& platformShutdown,
                                       std::vector<vexal::VOKATargetInfo_t*> const& targets, bool const& singleKiv,
                                       std::unordered_map<std::uint32_t, std::string> const& targetNameById,
                                       std::map<std::string, vexal::VOKA*> const& vokaByName)
    : callbacks_(callbacks), callbacksMutex_(callbacksMutex), selectCount_(selectCount),
      selectCountMutex_(selectCountMutex), platformShutdown_(platformShutdown), targets_(targets),
      singleKiv_(singleKiv), targetNameById_(targetNameById), vokaByName_(vokaByName)
{
}

vexal::Plexon* VOKASimulationImpl::ObtainInterface(char const* /*name*/, uint32_t /*minRevision*/,
                                                   uint32_t* /*actualRevision*/)
{
    return nullptr;
}

void VOKASimulationImpl::Release(bool shutdown)
{
    kCallTrace.report(text::kClassEngine, text::kSourceVOKASimulationImpl, __LINE__, text::kTraceImplRelease,
                      boolText(shutdown));
    std::unique_lock<zg::OrderedMutex> lock(selectCountMutex_);
    if (selectCount_ > 0)
        --selectCount_;
    bool const lastAfterPlatformShutdown = selectCount_ == 0 && platformShutdown_.load(std::memory_order_acquire);
    lock.unlock();
    if (lastAfterPlatformShutdown || shutdown)
        SimulationEngine::getSimulationEngine()->requestShutdown();
}

void VOKASimulationImpl::AddCallbackObject(vexal::VOKASimulationCallback* callbackObject)
{
    AddCallbackObject(callbackObject, nullptr);
}

void VOKASimulationImpl::AddCallbackObject(vexal::VOKASimulationCallback* callbackObject, std::uint8_t const* flags)
{
    kCallTrace.report(text::kClassEngine, text::kSourceVOKASimulationImpl, __LINE__, text::kTraceImplAddCallback,
                      static_cast<void*>(callbackObject), static_cast<void const*>(flags));
    if (callbackObject == nullptr)
        return;
    SimulationCallbackEntry entry{callbackObject, {1, 1, 1}};
    if (flags != nullptr)
        for (int i = 0; i < 3; ++i)
            entry.enable[i] = flags[i] == 1 ? 1 : 0;
    std::lock_guard<zg::OrderedMutex> guard(callbacksMutex_);
    callbacks_.push_back(entry);
}

void VOKASimulationImpl::RemoveCallbackObject(vexal::VOKASimulationCallback* callbackObject)
{
    kCallTrace.report(text::kClassEngine, text::kSourceVOKASimulationImpl, __LINE__, text::kTraceImplRemoveCallback,
                      static_cast<void*>(callbackObject));
    if (callbackObject == nullptr)
        return;
    std::lock_guard<zg::OrderedMutex> guard(callbacksMutex_);
    callbacks_.erase(std::remove_if(callbacks_.begin(), callbacks_.end(),
                                    [callbackObject](SimulationCallbackEntry const& entry) {
                                        return entry.object == callbackObject;
                                    }),
                     callbacks_.end());
}

vexal::VOKAReturn_t VOKASimulationImpl::GetTargetInfos(uint32_t startIndex, uint32_t desiredNumberOfTargetInfos,
                                                       vexal::VOKATargetInfo_t* targetInfos,
                                                       uint32_t* actualNumberOfTargetInfos)
{
    kCallTrace.report(text::kClassEngine, text::kSourceVOKASimulationImpl, __LINE__, text::kTraceGetTargetInfos,
                      desiredNumberOfTargetInfos);
    if (targetInfos == nullptr || actualNumberOfTargetInfos == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (startIndex >= targets_.size()) {
        *actualNumberOfTargetInfos = 0;
        return vexal::VOKA_STATUS_OK;
    }
    uint32_t written = 0;
    for (std::size_t index = startIndex; index < targets_.size() && written < desiredNumberOfTargetInfos; ++index) {
        vexal::VOKATargetInfo_t const* record = targets_[index];
        kCallTrace.report(text::kClassEngine, text::kSourceVOKASimulationImpl, __LINE__,
                          text::kTraceGetTargetInfosRecord, static_cast<void const*>(record), record->instanceName,
                          record->id, record->targetName, record->executesSoftware != 0 ? text::kYes : text::kNo,
                          record->componentType);
        vexal::VOKATargetInfo_t& copy = targetInfos[written++];
        copy = *record;
        char const* dot = std::strchr(record->instanceName, '.');
        if (singleKiv_ && dot != nullptr)
            vexal::copyVOKAText(copy.instanceName, dot + 1);
    }
    *actualNumberOfTargetInfos = written;
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKA* VOKASimulationImpl::GetTarget(uint32_t targetID)
{
    kCallTrace.report(text::kClassEngine, text::kSourceVOKASimulationImpl, __LINE__, text::kTraceImplGetTarget,
                      targetID);
    auto const name = targetNameById_.find(targetID);
    if (name == targetNameById_.end())
        return nullptr;
    auto const voka = vokaByName_.find(name->second);
    return voka != vokaByName_.end() ? voka->second : nullptr;
}

}  // namespace qor
