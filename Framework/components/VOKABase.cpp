#include "Framework/components/VOKABase.h"

#include "Framework/components/Messages.h"
#include "Framework/zg/objects/ComponentBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace zg {

namespace cmsg = msg::components;
using namespace vexal;

VOKABase::VOKABase(std::string const& instanceName, ComponentBase* engine)
    : instanceName_(instanceName), registry_(instanceName.c_str(), false)
{
    registry_.SetRevisionErrorHint("");
    callbackObj_.setOwner(this);
    copyVOKAText(features_.targetName, cmsg::kDefaultTargetName);
    copyVOKAText(features_.targetVersion, cmsg::kDefaultTargetVersion);
    resetLevelNames_ = {cmsg::kResetLevelHard};
    features_.nrResetLevels = static_cast<uint32_t>(resetLevelNames_.size());
    execModeNames_ = {cmsg::kExecModeStop,  cmsg::kExecModeRun,           cmsg::kExecModeBpt,
                      cmsg::kExecModeError, cmsg::kExecModeHighLevelStep, cmsg::kExecModeResetDone};
    features_.nrExecModes = static_cast<uint32_t>(execModeNames_.size());

    execPort_.callbackModeChangeRun.bindMember<&VOKABase::notifyRunning>(this);
    execPort_.callbackModeChangeStop.bindMember<&VOKABase::notifyStopped>(this);
    execPort_.callbackReset.bindMember<&VOKABase::notifyRunUnconditionally>(this);
    execPort_.callbackKillInterface.bindMember<&VOKABase::notifyKillInterface>(this);
    execPort_.callbackMessage.bind(this, &VOKABase::engineMessageThunk);
    vokaPort_.simShutdown.bindMember<&VOKABase::forwardSimShutdown>(this);
    vokaPort_.vokaRefresh.bindMember<&VOKABase::notifyRefresh>(this);

    // Without an engine's answer requests run on the calling thread.
    execPort_.getProxyingOK.bindDefault(nullptr, [](void*) { return false; });
    connectToEngine(engine);

    registry_.RegisterInterface(Plexon::IFNAME(), 0, this);
    registry_.RegisterInterface(VOKA::IFNAME(), 0, this);
    componentTrace_.setDebugInterface(this, &instanceName_);
    registry_.RegisterInterface(ComponentTrace::IFNAME(), ComponentTrace::IFREVISION(), &componentTrace_);
    registry_.RegisterInterface("zg.ComponentTrace", 0, &componentTrace_);
    svoka_ = std::make_unique<SVOKA>(this);
    registry_.RegisterInterface(SVOKA::IFNAME(), SVOKA::IFREVISION(), svoka_.get());
}

VOKABase::~VOKABase() = default;

void VOKABase::connectToEngine(ComponentBase* engine)
{
    if (engine == nullptr)
        return;
    ConnectionContext const context;
    if (Port* port = engine->findPort("vokaExec"))
        execPort_.connectTo(port, context);
    if (Port* port = engine->findPort("simExec"))
        simPort_.connectTo(port, context);
}

Plexon* VOKABase::ObtainInterface(char const* ifName, uint32_t minRev, uint32_t* actualRev)
{
    // The registry would report a too-new component trace revision itself;
    // the view's own text below says more and is printed once.
    bool const tooNewComponentTrace = ifName != nullptr && std::strcmp(ifName, ComponentTrace::IFNAME()) == 0 &&
                                      minRev > ComponentTrace::IFREVISION();
    Plexon* found = tooNewComponentTrace ? nullptr : registry_.ObtainInterface(ifName, minRev, actualRev);
    if (found == nullptr && ifName != nullptr) {
        if (std::strcmp(ifName, "SystemTraceInterface1") == 0 && minRev > 0)
            std::fprintf(stderr, cmsg::kRevisionTooNew, minRev, ifName, 0u);
        else if (std::strcmp(ifName, "ComponentTraceInterface1") == 0 && minRev > 2)
            std::fprintf(stderr, cmsg::kRevisionTooNew, minRev, ifName, 2u);
    }
    return found;
}

void VOKABase::finishSetup()
{
    std::lock_guard<std::recursive_mutex> guard(mergeLock_);
    if (setupFinished_)
        return;
    setupFinished_ = true;
    features_.nrMemSpaces = static_cast<uint32_t>(memorySpaces_.size());
}

void VOKABase::markSubcomponentsPending()
{
    std::lock_guard<std::recursive_mutex> guard(mergeLock_);
    if (!merged_)
        mergePending_ = true;
}

void VOKABase::addSubcomponentView(std::string const& hierarchicalName, VOKA* view)
{
    if (view != nullptr)
        subcomponentViews_[hierarchicalName] = view;
}

void VOKABase::runPendingMerge()
{
    std::lock_guard<std::recursive_mutex> guard(mergeLock_);
    if (mergePending_ && !merged_) {
        mergePending_ = false;
        mergeSubcomponentViews();
    }
}

void VOKABase::mergeSubcomponentViews()
{
    finishSetup();
    merged_ = true;
    uint32_t nextSpaceId = static_cast<uint32_t>(memorySpaces_.size());
    uint32_t nextRegister = static_cast<uint32_t>(registerEntries_.size());
    size_t const firstMergedGroup = mergedGroups_.size();

    for (auto const& [name, view] : subcomponentViews_) {
        if (name == instanceName_)
            continue;
        VOKATargetFeatures_t subFeatures;
        if (view->VOKAXfaceGetFeatures(&subFeatures) != VOKA_STATUS_OK)
            continue;
        std::string prefix = name + ".";
        std::string::size_type const dot = prefix.find('.');
        prefix.erase(0, dot + 1);

        if (subFeatures.nrRegisterGroups > 0) {
            std::vector<VOKARegGroup_t> groups(subFeatures.nrRegisterGroups);
            uint32_t groupCount = 0;
            if (view->VOKARegGetGroups(0, subFeatures.nrRegisterGroups, &groupCount, groups.data()) == VOKA_STATUS_OK) {
                groupCount = std::min<uint32_t>(groupCount, subFeatures.nrRegisterGroups);
                for (uint32_t g = 0; g < groupCount; ++g) {
                    mergedGroups_.push_back(MergedGroup{prefix, view, g});
                    groupFirstRegister_.push_back(nextRegister);
                    ++features_.nrRegisterGroups;
                    uint32_t const wanted = groups[g].numRegsInGroup;
                    std::vector<VOKARegInfo_t> infos(wanted);
                    uint32_t count = 0;
                    if (wanted == 0 ||
                        view->VOKARegGetMap(groups[g].groupID, 0, wanted, &count, infos.data()) != VOKA_STATUS_OK)
                        count = 0;
                    count = std::min(count, wanted);
                    for (uint32_t j = 0; j < count; ++j)
                        registerMappings_.push_back(RegisterMapping{prefix, view, infos[j].regNumber, count - j});
                    nextRegister += count;
                }
            }
        }

        if (subFeatures.nrMemSpaces > 0) {
            std::vector<VOKAMemSpaceInfo_t> spaces(subFeatures.nrMemSpaces);
            uint32_t spaceCount = 0;
            if (view->VOKAMemGetSpaces(0, subFeatures.nrMemSpaces, &spaceCount, spaces.data()) == VOKA_STATUS_OK) {
                spaceCount = std::min(spaceCount, subFeatures.nrMemSpaces);
                for (uint32_t i = 0; i < spaceCount; ++i)
                    mergedMemorySpaces_[nextSpaceId++] = MergedMemorySpace{prefix, view, i, spaceCount - i};
                features_.nrMemSpaces += spaceCount;
            }
        }
    }

    // Shorten the merged-group prefixes by what they all share, up to its last ".".
    if (mergedGroups_.size() > firstMergedGroup) {
        std::string common = mergedGroups_[firstMergedGroup].prefix;
        for (size_t i = firstMergedGroup + 1; i < mergedGroups_.size(); ++i) {
            std::string const& prefix = mergedGroups_[i].prefix;
            size_t n = 0;
            while (n < common.size() && n < prefix.size() && common[n] == prefix[n])
                ++n;
            common.resize(n);
        }
        std::string::size_type const lastDot = common.rfind('.');
        size_t const cut = lastDot == std::string::npos ? 0 : lastDot + 1;
        for (size_t i = firstMergedGroup; i < mergedGroups_.size(); ++i)
            mergedGroups_[i].prefix.erase(0, cut);
    }
}

VOKAReturn_t VOKABase::VOKAXfaceGetFeatures(VOKATargetFeatures_t* features)
{
    runPendingMerge();
    if (features == nullptr)
        return VOKA_STATUS_IllegalArgument;
    finishSetup();
    {
        std::lock_guard<std::recursive_mutex> guard(mergeLock_);
        *features = features_;
    }
    if (!isConnected(userPort_.VOKAModifyTargetFeatures))
        return VOKA_STATUS_OK;
    return onSimulationThread([&] {
        try {
            return userPort_.VOKAModifyTargetFeatures(features);
        } catch (std::exception const& e) {
            setLastError(e.what());
        } catch (...) {
            setLastError(cmsg::kUnknownException);
        }
        return VOKA_STATUS_GeneralError;
    });
}

void VOKABase::setLastError(std::string text)
{
    std::lock_guard<std::mutex> guard(errorLock_);
    lastError_ = std::move(text);
}

VOKAReturn_t VOKABase::VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength, char* errorMessage)
{
    if (actualMessageLength == nullptr || errorMessage == nullptr)
        return VOKA_STATUS_IllegalArgument;
    std::lock_guard<std::mutex> guard(errorLock_);
    size_t const length = lastError_.size();
    size_t const copied = std::min<size_t>(maxMessageLength, length);
    std::memcpy(errorMessage, lastError_.data(), copied);
    *actualMessageLength = static_cast<uint32_t>(copied);
    if (length < maxMessageLength) {
        // Delivered whole with its terminator: the text has been seen.
        errorMessage[length] = '\0';
        lastError_.clear();
    }
    return VOKA_STATUS_OK;
}

void VOKABase::reportError(char const* format, ...)
{
    char buffer[1024];
    int const prefixLength = std::snprintf(buffer, sizeof buffer, "%s", cmsg::kVOKAErrorPrefix);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + prefixLength, sizeof buffer - static_cast<size_t>(prefixLength), format, args);
    va_end(args);
    setLastError(buffer);
}

VOKAReturn_t VOKABase::VOKAXfaceAddCallback(VOKACallbackObj* callbackObj, uint8_t const* enable)
{
    if (callbackObj == nullptr || enable == nullptr)
        return VOKA_STATUS_IllegalArgument;
    callbackObj_.add(callbackObj, enable);
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKAXfaceRemoveCallback(VOKACallbackObj* callbackObj)
{
    if (callbackObj == nullptr)
        return VOKA_STATUS_ArgNotSupported;
    return callbackObj_.remove(callbackObj) ? VOKA_STATUS_OK : VOKA_STATUS_IllegalArgument;
}

VOKAReturn_t VOKABase::VOKAGetTargetInfo(VOKATargetInfo_t* targetInfo)
{
    if (targetInfo == nullptr)
        return VOKA_STATUS_IllegalArgument;
    if (!isConnected(execPort_.getTargetInfo))
        return VOKA_STATUS_CmdNotSupported;
    return execPort_.getTargetInfo(this, targetInfo);
}

VOKAReturn_t VOKABase::unsupportedOperation()
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAExecGetExceptions(uint32_t, uint32_t, uint32_t*, VOKAException_t*)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAExecAssertException(uint32_t, uint32_t)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAExecGetPipeStages(uint32_t, uint32_t, uint32_t*, VOKAPipeStage_t*)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAExecGetPipeStageFields(uint32_t, uint32_t, uint32_t*, VOKAPipeStageField_t*)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAExecUnloadApplication(char const*)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAGetCommitedPCs(uint32_t, uint32_t, uint32_t*, uint64_t*)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAMemGetOverlays(uint32_t, uint32_t, uint32_t*, uint32_t*)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAGetCacheInfo(uint32_t, VOKACacheInfo_t*)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKACacheRead(VOKALocation_t, uint32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint32_t*, bool)
{
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKACacheWrite(VOKALocation_t, uint32_t, uint8_t const*, uint8_t const*, uint8_t const*,
                                      uint8_t const*, uint32_t*, bool)
{
    return VOKA_STATUS_CmdNotSupported;
}

// Notifications.

void VOKABase::notifyRunning()
{
    callbackObj_.modeChange(VOKA_EXECMODE_Run, 0);
}

void VOKABase::notifyStopped()
{
    finishStep();
    callbackObj_.modeChange(VOKA_EXECMODE_Stop, 0);
}

void VOKABase::notifyKillInterface()
{
    callbackObj_.killInterface();
}

void VOKABase::notifyDoString(char const* text)
{
    if (callbackObj_.anyEnabled(VOKA_CB_String))
        callbackObj_.doString(text);
}

void VOKABase::engineMessageThunk(void* view, std::string const& text)
{
    static_cast<VOKABase*>(view)->notifyDoString(text.c_str());
}

void VOKABase::notifyRunUnconditionally(uint32_t)
{
    callbackObj_.modeChange(VOKA_EXECMODE_RunUnconditionally, 0);
}

void VOKABase::notifyModeChange(uint32_t mode, uint32_t breakpointId)
{
    callbackObj_.modeChange(mode, breakpointId);
}

void VOKABase::forwardSimShutdown()
{
    if (isConnected(simPort_.simShutdown))
        simPort_.simShutdown();
}

void VOKABase::notifyRefresh(uint32_t reason)
{
    uint32_t expected = 0;
    if (!refreshNesting_.compare_exchange_strong(expected, 1))
        return;
    uint32_t mode = 0;
    if (VOKAExecGetMode(&mode) == VOKA_STATUS_OK && mode == VOKA_EXECMODE_Stop)
        callbackObj_.refresh(reason);
    refreshNesting_ = 0;
}

void VOKABase::stopSimulation()
{
    if (isConnected(simPort_.stop))
        simPort_.stop();
}

}  // namespace zg
