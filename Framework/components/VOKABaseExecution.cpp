#include "Framework/components/Messages.h"
#include "Framework/components/VOKABase.h"

#include <algorithm>
#include <cstring>

namespace zg {

using namespace vexal;

namespace {

// Copies names from `start` on into records of id and name.
template <class Record>
VOKAReturn_t listNames(std::vector<std::string> const& names, uint32_t start, uint32_t desired, uint32_t* actual,
                       Record* records)
{
    if (actual == nullptr || records == nullptr)
        return VOKA_STATUS_IllegalArgument;
    uint32_t count = 0;
    for (size_t i = start; i < names.size() && count < desired; ++i) {
        records[count].id = static_cast<uint32_t>(i);
        copyVOKAText(records[count].name, names[i].c_str());
        ++count;
    }
    *actual = count;
    return VOKA_STATUS_OK;
}

// Copies at most size - 1 characters and a terminator.
void copyBounded(char* target, uint32_t size, std::string const& text)
{
    size_t const n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

}  // namespace

bool VOKABase::engineReportsRunning()
{
    return isConnected(execPort_.getExecMode) && execPort_.getExecMode() == VOKA_EXECMODE_Run;
}

VOKAReturn_t VOKABase::VOKAExecGetModes(uint32_t startModeIndex, uint32_t desiredNumOfModes, uint32_t* actualNumOfModes,
                                        VOKAExecMode_t* execModes)
{
    return listNames(execModeNames_, startModeIndex, desiredNumOfModes, actualNumOfModes, execModes);
}

VOKAReturn_t VOKABase::VOKAExecGetResetLevels(uint32_t startResetLevelIndex, uint32_t desiredNumOfResetLevels,
                                              uint32_t* actualNumOfResetLevels, VOKAResetLevel_t* resetLevels)
{
    return listNames(resetLevelNames_, startResetLevelIndex, desiredNumOfResetLevels, actualNumOfResetLevels,
                     resetLevels);
}

VOKAReturn_t VOKABase::VOKAExecGetMode(uint32_t* execMode)
{
    if (execMode == nullptr)
        return VOKA_STATUS_IllegalArgument;
    if (!isConnected(execPort_.getExecMode))
        return VOKA_STATUS_CmdNotSupported;
    *execMode = execPort_.getExecMode();
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKAExecSetMode(uint32_t execMode)
{
    if (execMode == VOKA_EXECMODE_Stop)
        return VOKAExecStop();
    if (execMode == VOKA_EXECMODE_Run)
        return VOKAExecContinue();
    return VOKA_STATUS_ArgNotSupported;
}

VOKAReturn_t VOKABase::VOKAExecContinue()
{
    if (engineReportsRunning())
        return VOKA_STATUS_TargetBusy;
    return callEngine(execPort_.run);
}

VOKAReturn_t VOKABase::VOKAExecStop()
{
    return callEngine(execPort_.stop);
}

VOKAReturn_t VOKABase::VOKAExecReset(uint32_t resetLevel)
{
    if (resetLevel >= features_.nrResetLevels)
        return VOKA_STATUS_ArgNotSupported;
    VOKAReturn_t const status = callEngine(execPort_.reset, resetLevel);
    if (status != VOKA_STATUS_OK)
        return status;
    refreshBreakpointValues(false, 0);
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKAExecSingleStep(uint32_t instructionCount, bool stepCycle, bool stepOver)
{
    return onSimulationThread([&] { return singleStep(instructionCount, stepCycle, stepOver); });
}

VOKAReturn_t VOKABase::singleStep(uint32_t instructionCount, bool stepCycle, bool stepOver)
{
    if (isConnected(userPort_.VOKAExecSingleStep))
        return userPort_.VOKAExecSingleStep(instructionCount, stepCycle, stepOver);
    if (stepOver)
        return VOKA_STATUS_ArgNotSupported;
    if (engineReportsRunning())
        return VOKA_STATUS_TargetBusy;
    if (stepCycle)
        return callEngine(execPort_.stepCycle, instructionCount);
    if (instructionCount >= 2)
        return VOKA_STATUS_ArgNotSupported;

    // The stepping state is entered before the run starts, so that a step
    // that completes at once (its stop arriving during "run") ends it.
    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        if (steppingBreakpointId_ != 0xFFFFFFFFu)
            return VOKA_STATUS_TargetBusy;
        steppingBreakpointId_ = 0;
    }
    if (isConnected(vokaPort_.GetInstructionCount)) {
        uint64_t count = 0;
        VOKAReturn_t const status = vokaPort_.GetInstructionCount(count);
        if (status != VOKA_STATUS_OK) {
            std::lock_guard<std::mutex> guard(breakpointLock_);
            steppingBreakpointId_ = 0xFFFFFFFFu;
            return status;
        }
        {
            std::lock_guard<std::mutex> guard(breakpointLock_);
            stepStartInstructionCount_ = count;
        }
        if (callEngine(execPort_.run) == VOKA_STATUS_OK)
            return VOKA_STATUS_OK;
    }

    Breakpoint step;
    std::memset(&step.request, 0, sizeof step.request);
    step.request.address.location.addr = VOKAGetPC_bool();
    step.request.enabled = 1;
    step.request.useFormalCondition = 1;
    step.request.formalCondition.conditionOperator = VOKA_BPT_COND_UNCONDITIONAL;
    step.request.type = VOKA_BPT_INST_STEP;
    step.request.temporary = 1;
    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        step.id = nextBreakpointId();
        programBreakpoints_.push_back(step);
        steppingBreakpointId_ = step.id;
        updateActiveBreakpointKinds();
    }
    VOKAReturn_t const status = callEngine(execPort_.run);
    if (status == VOKA_STATUS_OK)
        return VOKA_STATUS_OK;
    std::lock_guard<std::mutex> guard(breakpointLock_);
    programBreakpoints_.remove_if([&](Breakpoint const& b) { return b.id == step.id; });
    if (steppingBreakpointId_ == step.id)
        steppingBreakpointId_ = 0xFFFFFFFFu;
    updateActiveBreakpointKinds();
    return status;
}

void VOKABase::finishStep()
{
    std::lock_guard<std::mutex> guard(breakpointLock_);
    if (steppingBreakpointId_ == 0xFFFFFFFFu)
        return;
    uint32_t const id = steppingBreakpointId_;
    if (id != 0)
        programBreakpoints_.remove_if([&](Breakpoint const& b) { return b.id == id; });
    steppingBreakpointId_ = 0xFFFFFFFFu;
    updateActiveBreakpointKinds();
}

uint32_t VOKABase::getSteppingBreakpointId()
{
    std::lock_guard<std::mutex> guard(breakpointLock_);
    return steppingBreakpointId_;
}

VOKAReturn_t VOKABase::loadApplication(char const* filename, bool loadData, bool, char const* parameters)
{
    if (filename == nullptr)
        return VOKA_STATUS_IllegalArgument;
    if (!loadData || parameters != nullptr)
        return VOKA_STATUS_ArgNotSupported;
    if (engineReportsRunning())
        return VOKA_STATUS_TargetBusy;
    if (!isConnected(vokaPort_.LoadApplicationFile))
        return VOKA_STATUS_CmdNotSupported;
    vokaPort_.LoadApplicationFile(std::string(filename));
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKAExecGetLoadedApplications(uint32_t startIndex, uint32_t desiredNumberOfApplications,
                                                     uint32_t* actualNumberOfApplications, char* filenamesOut,
                                                     uint32_t filenamesLength, char* parametersOut,
                                                     uint32_t parametersLength)
{
    if (actualNumberOfApplications == nullptr || filenamesOut == nullptr || parametersOut == nullptr ||
        filenamesLength == 0 || parametersLength == 0)
        return VOKA_STATUS_IllegalArgument;
    *actualNumberOfApplications = 0;
    if (desiredNumberOfApplications == 0)
        return VOKA_STATUS_OK;
    if (engineReportsRunning())
        return VOKA_STATUS_TargetBusy;
    if (!isConnected(vokaPort_.GetApplicationsAndCommandLineParams))
        return VOKA_STATUS_OK;
    VOKAProtocol::ApplicationMap applications;
    VOKAReturn_t const status = onSimulationThread([&] {
        vokaPort_.GetApplicationsAndCommandLineParams(applications);
        return VOKA_STATUS_OK;
    });
    if (status != VOKA_STATUS_OK)
        return status;
    uint32_t count = 0;
    uint32_t index = 0;
    for (auto const& [file, commandLine] : applications) {
        if (count >= desiredNumberOfApplications)
            break;
        if (index++ < startIndex)
            continue;
        copyBounded(filenamesOut + static_cast<size_t>(count) * filenamesLength, filenamesLength, file);
        copyBounded(parametersOut + static_cast<size_t>(count) * parametersLength, parametersLength, commandLine);
        ++count;
    }
    *actualNumberOfApplications = count;
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKAGetInstructionCount(uint64_t* instructionCount)
{
    if (instructionCount == nullptr)
        return VOKA_STATUS_IllegalArgument;
    return onSimulationThread([&] { return readInstructionCount(*instructionCount); });
}

VOKAReturn_t VOKABase::readInstructionCount(uint64_t& instructionCount)
{
    if (isConnected(userPort_.VOKAGetInstructionCount))
        return userPort_.VOKAGetInstructionCount(instructionCount);
    if (isConnected(vokaPort_.GetInstructionCount))
        return vokaPort_.GetInstructionCount(instructionCount);
    return VOKA_STATUS_CmdNotSupported;
}

VOKAReturn_t VOKABase::VOKAGetCycleCount(uint64_t* cycleCount, bool systemCycles)
{
    if (cycleCount == nullptr)
        return VOKA_STATUS_IllegalArgument;
    return onSimulationThread([&] { return readCycleCount(*cycleCount, systemCycles); });
}

VOKAReturn_t VOKABase::readCycleCount(uint64_t& cycleCount, bool systemCycles)
{
    if (isConnected(userPort_.VOKAGetCycleCount))
        return userPort_.VOKAGetCycleCount(cycleCount, systemCycles);
    if (isConnected(vokaPort_.GetCycleCount))
        return vokaPort_.GetCycleCount(cycleCount, systemCycles);
    return VOKA_STATUS_CmdNotSupported;
}

VOKADisassembler* VOKABase::VOKAGetDisassembler()
{
    if (!isConnected(userPort_.VOKAGetDisassembler))
        return nullptr;
    VOKADisassembler* disassembler = nullptr;
    onSimulationThread([&] {
        disassembler = userPort_.VOKAGetDisassembler();
        return VOKA_STATUS_OK;
    });
    return disassembler;
}

}  // namespace zg
