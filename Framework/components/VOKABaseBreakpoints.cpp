#include "Framework/components/Messages.h"
#include "Framework/components/VOKABase.h"

#include <cstring>

namespace zg {

namespace cmsg = msg::components;
using namespace vexal;

namespace {

constexpr uint32_t kNoBreakpoint = 0xFFFFFFFFu;

char const* typeName(uint32_t type)
{
    return type <= VOKA_BPT_EXCEPTION ? cmsg::kBptTypeNames[type] : "";
}

uint64_t littleEndian64(uint8_t const* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size && i < 8; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

uint64_t Breakpoint::GetCurrentValue(VOKABase& view) const
{
    if (request.type == VOKA_BPT_MEMORY) {
        uint8_t data[16] = {};
        uint32_t const size = byteSize == 0 ? 1 : (byteSize > 8 ? 8 : byteSize);
        uint32_t read = 0;
        if (view.VOKAMemRead(request.address, 1, size, data, &read, false) != VOKA_STATUS_OK || read != 1) {
            view.reportError("%s", cmsg::kBptCannotReadMemory);
            return 0;
        }
        return littleEndian64(data, 8);
    }
    if (request.type == VOKA_BPT_REGISTER) {
        VOKAReg_t record{};
        record.regNumber = request.regNumber;
        uint32_t read = 0;
        if (view.VOKARegRead(1, &record, &read, false) != VOKA_STATUS_OK || read != 1) {
            view.reportError("%s", cmsg::kBptCannotReadRegister);
            return 0;
        }
        return littleEndian64(record.bytes, 8);
    }
    return 0;
}

bool VOKABase::breakpointIdInUse(uint32_t id) const
{
    for (auto const* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_})
        for (Breakpoint const& b : *list)
            if (b.id == id)
                return true;
    return false;
}

uint32_t VOKABase::nextBreakpointId()
{
    do {
        ++breakpointIdCounter_;
        if (breakpointIdCounter_ == 0 || breakpointIdCounter_ == kNoBreakpoint)
            breakpointIdCounter_ = 1;
    } while (breakpointIdInUse(breakpointIdCounter_));
    return breakpointIdCounter_;
}

void VOKABase::updateActiveBreakpointKinds()
{
    plainBreakpointMask_ = 0;
    modifyBreakpointMask_ = 0;
    uint32_t kind = 1;
    for (auto const* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_}) {
        for (Breakpoint const& b : *list) {
            if (b.request.enabled == 0)
                continue;
            if (b.request.triggerType & VOKA_BPT_TRIGGER_ON_MODIFY)
                modifyBreakpointMask_ |= kind;
            else
                plainBreakpointMask_ |= kind;
            break;
        }
        kind <<= 1;
    }
}

uint32_t VOKABase::getPlainBreakpointMask()
{
    std::lock_guard<std::mutex> guard(breakpointLock_);
    return plainBreakpointMask_;
}

uint32_t VOKABase::getModifyBreakpointMask()
{
    std::lock_guard<std::mutex> guard(breakpointLock_);
    return modifyBreakpointMask_;
}

VOKAReturn_t VOKABase::VOKABptSet(VOKABptRequest_t const* request, uint32_t* breakpointId)
{
    if (isConnected(userPort_.VOKABptSet))
        return onSimulationThread([&] { return userPort_.VOKABptSet(request, breakpointId); });
    if (request == nullptr || breakpointId == nullptr) {
        reportError("%s", cmsg::kBptSetNullPointers);
        return VOKA_STATUS_IllegalArgument;
    }
    *breakpointId = 0;
    uint32_t const type = request->type;
    if (type == VOKA_BPT_MEMORY || type == VOKA_BPT_REGISTER) {
        uint8_t const trigger = request->triggerType;
        if (trigger == 0) {
            reportError(cmsg::kBptNoTriggerBit, typeName(type));
            return VOKA_STATUS_IllegalArgument;
        }
        if (trigger > 7) {
            reportError(cmsg::kBptBadTriggerBit, typeName(type));
            return VOKA_STATUS_IllegalArgument;
        }
    }
    if (type > VOKA_BPT_EXCEPTION && type < VOKA_BPT_USER_DEFINED) {
        reportError(cmsg::kBptUnknownType, type);
        return VOKA_STATUS_IllegalArgument;
    }
    if (type == VOKA_BPT_EXCEPTION) {
        reportError("%s", cmsg::kBptExceptionType);
        return VOKA_STATUS_ArgNotSupported;
    }
    if (type >= VOKA_BPT_USER_DEFINED) {
        reportError("%s", cmsg::kBptUserType);
        return VOKA_STATUS_ArgNotSupported;
    }
    uint16_t handled = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(mergeLock_);
        handled = features_.handledBreakpoints;
    }
    if ((handled & (1u << type)) == 0) {
        reportError(cmsg::kBptTypeNotHandled, typeName(type));
        return VOKA_STATUS_ArgNotSupported;
    }
    uint32_t const op = request->formalCondition.conditionOperator;
    if (op >= VOKA_BPT_COND_GREATER_THAN_UNSIGNED && op <= VOKA_BPT_COND_LESS_THAN_OR_EQUALS_UNSIGNED) {
        reportError("%s", cmsg::kBptUnsignedCondition);
        return VOKA_STATUS_ArgNotSupported;
    }
    uint64_t const address = request->address.location.addr;
    if (type != VOKA_BPT_REGISTER) {
        uint32_t const position = request->address.location.spaceId;
        if (position >= memorySpaces_.size()) {
            reportError("%s", cmsg::kBptNoMemorySpace);
            return VOKA_STATUS_GeneralError;
        }
        bool found = false;
        for (auto const& block : memorySpaces_[position]->blocks) {
            if (block->size == 0 || address < block->startAddr || address - block->startAddr >= block->size)
                continue;
            if (type == VOKA_BPT_PROGRAM_RANGE &&
                request->sizeOfAddressRange > block->size - (address - block->startAddr))
                continue;
            found = true;
            break;
        }
        if (!found) {
            reportError("%s", cmsg::kBptInvalidAddress);
            return VOKA_STATUS_GeneralError;
        }
    }
    Breakpoint entry;
    entry.request = *request;
    if (!request->useFormalCondition) {
        if (strnlen(request->conditions, sizeof request->conditions) != 0) {
            reportError("%s", cmsg::kBptFreeFormCondition);
            return VOKA_STATUS_ArgNotSupported;
        }
        // The caller's request takes the unconditional form, as it is filed.
        auto* caller = const_cast<VOKABptRequest_t*>(request);
        caller->useFormalCondition = 1;
        caller->formalCondition.conditionOperator = VOKA_BPT_COND_UNCONDITIONAL;
        entry.request = *request;
    }

    if (type == VOKA_BPT_MEMORY) {
        VOKATargetFeatures_t features;
        if (VOKAXfaceGetFeatures(&features) == VOKA_STATUS_OK && features.nrMemSpaces > 0) {
            VOKAMemSpaceInfo_t info;
            bool matched = false;
            for (uint32_t i = 0; i < features.nrMemSpaces; ++i) {
                uint32_t got = 0;
                if (VOKAMemGetSpaces(i, 1, &got, &info) != VOKA_STATUS_OK || got != 1) {
                    reportError(cmsg::kBptNoMemorySpaceIndex, request->address.location.spaceId);
                    return VOKA_STATUS_GeneralError;
                }
                if (info.memSpaceId == request->address.location.spaceId) {
                    matched = true;
                    break;
                }
            }
            if (matched) {
                VOKAMemorySpaceEntry const* space =
                    info.memSpaceId < memorySpaces_.size() ? memorySpaces_[info.memSpaceId].get() : nullptr;
                if (space == nullptr)
                    return VOKA_STATUS_GeneralError;
                if (((request->triggerType & VOKA_BPT_TRIGGER_ON_READ) && !space->canBreakOnRead) ||
                    ((request->triggerType & VOKA_BPT_TRIGGER_ON_WRITE) && !space->canBreakOnWrite))
                    return VOKA_STATUS_ArgNotSupported;
                entry.bitWidth = space->bitsPerMau;
                entry.byteSize = space->bitsPerMau <= 64 ? (space->bitsPerMau + 7) / 8 : 8;
                entry.currentValue = entry.GetCurrentValue(*this);
            }
        }
    } else if (type == VOKA_BPT_REGISTER) {
        VOKARegInfo_t info;
        bool matched = false;
        for (uint32_t i = 0;; ++i) {
            uint32_t got = 0;
            if (VOKARegGetMap(0xFFFFFFFFu, i, 1, &got, &info) != VOKA_STATUS_OK || got != 1) {
                reportError(cmsg::kBptNoRegisterIndex, request->regNumber);
                return VOKA_STATUS_GeneralError;
            }
            if (info.regNumber == request->regNumber) {
                matched = true;
                break;
            }
        }
        if (matched && info.regNumber < registerEntries_.size()) {
            VOKARegisterTableEntry const& reg = registerEntries_[info.regNumber];
            if (((request->triggerType & VOKA_BPT_TRIGGER_ON_READ) && !reg.canBreakOnRead) ||
                ((request->triggerType & VOKA_BPT_TRIGGER_ON_WRITE) && !reg.canBreakOnWrite))
                return VOKA_STATUS_ArgNotSupported;
        }
        entry.bitWidth = info.bitsWide;
        entry.currentValue = entry.GetCurrentValue(*this);
    }

    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        entry.id = nextBreakpointId();
        if (type == VOKA_BPT_MEMORY)
            memoryBreakpoints_.push_back(entry);
        else if (type == VOKA_BPT_REGISTER)
            registerBreakpoints_.push_back(entry);
        else
            programBreakpoints_.push_back(entry);
        updateActiveBreakpointKinds();
        *breakpointId = entry.id;
    }
    callbackObj_.refresh(VOKA_REFRESH_BreakpointsChanged);
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKABptClear(uint32_t breakpointId)
{
    if (isConnected(userPort_.VOKABptClear))
        return onSimulationThread([&] { return userPort_.VOKABptClear(breakpointId); });
    size_t removed = 0;
    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        for (auto* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_}) {
            size_t const before = list->size();
            list->remove_if([&](Breakpoint const& b) {
                return b.id == breakpointId || (breakpointId == kNoBreakpoint && b.request.temporary != 0);
            });
            removed += before - list->size();
        }
        updateActiveBreakpointKinds();
    }
    if (removed == 0)
        return VOKA_STATUS_GeneralError;
    callbackObj_.refresh(VOKA_REFRESH_BreakpointsChanged);
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKABptConfigure(uint32_t breakpointId, VOKABptConfigure_t configuration)
{
    if (isConnected(userPort_.VOKABptConfigure))
        return onSimulationThread([&] { return userPort_.VOKABptConfigure(breakpointId, configuration); });
    bool const enable = configuration == VOKA_BPT_Enable;
    Breakpoint copy;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        for (auto* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_}) {
            for (Breakpoint& b : *list) {
                if (b.id == breakpointId) {
                    b.request.enabled = enable ? 1 : 0;
                    copy = b;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    if (!found) {
        reportError(cmsg::kBptConfigureUnknown, breakpointId);
        return VOKA_STATUS_GeneralError;
    }
    if (enable)
        refreshBreakpointValues(true, breakpointId);
    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        updateActiveBreakpointKinds();
    }
    callbackObj_.refresh(VOKA_REFRESH_BreakpointsChanged);
    return VOKA_STATUS_OK;
}

void VOKABase::refreshBreakpointValues(bool onlyId, uint32_t id)
{
    // The values are read without the lock (the reads may wait for the
    // simulation thread) and stored back by id.
    std::vector<Breakpoint> watched;
    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        for (auto* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_}) {
            for (Breakpoint& b : *list) {
                if (onlyId) {
                    if (b.id == id) {
                        watched.push_back(b);
                        break;
                    }
                    continue;
                }
                b.scratch = 0;
                if (b.request.type == VOKA_BPT_MEMORY || b.request.type == VOKA_BPT_REGISTER)
                    watched.push_back(b);
            }
            if (onlyId && !watched.empty())
                break;
        }
    }
    for (Breakpoint& b : watched)
        b.currentValue = b.GetCurrentValue(*this);
    std::lock_guard<std::mutex> guard(breakpointLock_);
    for (Breakpoint const& fresh : watched)
        for (auto* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_})
            for (Breakpoint& b : *list)
                if (b.id == fresh.id)
                    b.currentValue = fresh.currentValue;
}

VOKAReturn_t VOKABase::VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                                      VOKABptDescription_t* breakpoints)
{
    if (actualNumOfBpts == nullptr) {
        reportError("%s", cmsg::kBptListNullCount);
        return VOKA_STATUS_IllegalArgument;
    }
    if (breakpoints == nullptr) {
        reportError("%s", cmsg::kBptListNullList);
        return VOKA_STATUS_IllegalArgument;
    }
    if (isConnected(userPort_.VOKABptGetList))
        return onSimulationThread(
            [&] { return userPort_.VOKABptGetList(startIndex, desiredNumOfBpts, actualNumOfBpts, breakpoints); });
    *actualNumOfBpts = 0;
    std::lock_guard<std::mutex> guard(breakpointLock_);
    uint32_t position = 0;
    uint32_t count = 0;
    for (auto const* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_}) {
        for (Breakpoint const& b : *list) {
            if (count >= desiredNumOfBpts)
                break;
            if (position++ < startIndex)
                continue;
            breakpoints[count].bptNumber = b.id;
            breakpoints[count].bptInfo = b.request;
            ++count;
        }
    }
    *actualNumOfBpts = count;
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKABptRead(uint32_t breakpointId, VOKABptRequest_t* breakpoint)
{
    if (isConnected(userPort_.VOKABptRead))
        return onSimulationThread([&] { return userPort_.VOKABptRead(breakpointId, breakpoint); });
    if (breakpoint == nullptr)
        return VOKA_STATUS_IllegalArgument;
    std::lock_guard<std::mutex> guard(breakpointLock_);
    for (auto const* list : {&programBreakpoints_, &registerBreakpoints_, &memoryBreakpoints_}) {
        for (Breakpoint const& b : *list) {
            if (b.id == breakpointId) {
                *breakpoint = b.request;
                return VOKA_STATUS_OK;
            }
        }
    }
    return VOKA_STATUS_ArgNotSupported;
}

void VOKABase::notifyBreakpointHit(uint32_t id)
{
    bool stepping = false;
    {
        std::lock_guard<std::mutex> guard(breakpointLock_);
        stepping = steppingBreakpointId_ != kNoBreakpoint && steppingBreakpointId_ == id;
    }
    if (stepping) {
        finishStep();
        return;
    }
    callbackObj_.modeChange(VOKA_EXECMODE_Bpt, id);
}

}  // namespace zg
