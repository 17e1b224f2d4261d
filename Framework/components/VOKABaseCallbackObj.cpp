#include "Framework/components/Messages.h"
#include "Framework/components/VOKABase.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zg {

using namespace vexal;

/// Holds the lock for one pass over the registrations. Registrations removed
/// during a pass are only marked, so no pass visits a removed one or skips a
/// live one; the outermost pass erases the marked entries when it ends.
class VOKABase::CallbackObj::Walk
{
public:
    explicit Walk(CallbackObj& owner) : owner_(owner)
    {
        os_mutex_lock(owner_.lock_);
        ++owner_.walkDepth_;
    }
    ~Walk()
    {
        if (--owner_.walkDepth_ == 0 && owner_.removedDuringWalk_) {
            auto& list = owner_.registrations_;
            list.erase(
                std::remove_if(list.begin(), list.end(), [](Registration const& r) { return r.object == nullptr; }),
                list.end());
            owner_.removedDuringWalk_ = false;
        }
        os_mutex_unlock(owner_.lock_);
    }
    Walk(Walk const&) = delete;
    Walk& operator=(Walk const&) = delete;

    /// The next live registration at or after `index` with `kind` enabled;
    /// null at the end. The list may grow while callbacks run, so it is read
    /// afresh each time.
    VOKACallbackObj* next(size_t& index, uint32_t kind) const
    {
        auto const& list = owner_.registrations_;
        while (index < list.size()) {
            Registration const& r = list[index++];
            if (r.object != nullptr && r.enable[kind] != 0)
                return r.object;
        }
        return nullptr;
    }

private:
    CallbackObj& owner_;
};

VOKABase::CallbackObj::CallbackObj() : registry_(msg::components::kCallbackObjRegistryName, true)
{
    os_mutex_create(&lock_);
    registry_.RegisterInterface(VOKACallbackObj::IFNAME(), 0, this);
}

VOKABase::CallbackObj::~CallbackObj()
{
    os_mutex_destroy(lock_);
}

Plexon* VOKABase::CallbackObj::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

void VOKABase::CallbackObj::add(VOKACallbackObj* object, uint8_t const* enable)
{
    Walk walk(*this);
    for (Registration& r : registrations_) {
        if (r.object == object) {
            std::memcpy(r.enable, enable, sizeof r.enable);
            return;
        }
    }
    Registration r{object, {}};
    std::memcpy(r.enable, enable, sizeof r.enable);
    registrations_.push_back(r);
    ++registrationCount_;
}

bool VOKABase::CallbackObj::remove(VOKACallbackObj* object)
{
    Walk walk(*this);
    for (size_t i = 0; i < registrations_.size(); ++i) {
        if (registrations_[i].object != object)
            continue;
        if (walkDepth_ > 1) {
            registrations_[i].object = nullptr;
            removedDuringWalk_ = true;
        } else {
            registrations_.erase(registrations_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        --registrationCount_;
        return true;
    }
    return false;
}

bool VOKABase::CallbackObj::anyEnabled(uint32_t kind)
{
    Walk walk(*this);
    size_t index = 0;
    return walk.next(index, kind) != nullptr;
}

uint32_t VOKABase::CallbackObj::getRegistrationCount()
{
    Walk walk(*this);
    return registrationCount_;
}

uint32_t VOKABase::CallbackObj::appliOpen(char const* sFileName, char const* mode)
{
    if (sFileName == nullptr || mode == nullptr)
        return 0xFFFFFFFFu;
    Walk walk(*this);
    size_t index = 0;
    if (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_AppliOpen))
        return receiver->appliOpen(sFileName, mode);
    return 0xFFFFFFFFu;
}

void VOKABase::CallbackObj::appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer)
{
    if (actualCount == nullptr || buffer == nullptr)
        return;
    Walk walk(*this);
    size_t index = 0;
    if (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_AppliInput))
        receiver->appliInput(streamId, count, actualCount, buffer);
}

void VOKABase::CallbackObj::appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer)
{
    if ((streamId != 1 && streamId != 2) || actualCount == nullptr || buffer == nullptr)
        return;
    Walk walk(*this);
    size_t index = 0;
    bool anyOutput = false;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_AppliOutput)) {
        anyOutput = true;
        receiver->appliOutput(streamId, count, actualCount, buffer);
    }
    if (anyOutput)
        return;
    std::string const text(buffer, count);
    index = 0;
    bool anyString = false;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_String)) {
        anyString = true;
        receiver->doString(text.c_str());
    }
    if (anyString)
        *actualCount = count;
}

uint32_t VOKABase::CallbackObj::appliClose(uint32_t streamID)
{
    Walk walk(*this);
    size_t index = 0;
    if (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_AppliClose))
        return receiver->appliClose(streamID);
    return 0;
}

void VOKABase::CallbackObj::doString(char const* stringArg)
{
    if (stringArg == nullptr)
        return;
    Walk walk(*this);
    size_t index = 0;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_String))
        receiver->doString(stringArg);
}

void VOKABase::CallbackObj::modeChange(uint32_t newMode, uint32_t bptNumber)
{
    Walk walk(*this);
    if (owner_ != nullptr && owner_->isConnected(owner_->userImplementationPort().callbackModeChange))
        owner_->userImplementationPort().callbackModeChange(newMode, bptNumber);
    size_t index = 0;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_ModeChange))
        receiver->modeChange(newMode, bptNumber);
}

void VOKABase::CallbackObj::reset(uint32_t resetLevel)
{
    Walk walk(*this);
    size_t index = 0;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_Reset))
        receiver->reset(resetLevel);
}

void VOKABase::CallbackObj::cycleTick()
{
    Walk walk(*this);
    size_t index = 0;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_CycleTick))
        receiver->cycleTick();
}

void VOKABase::CallbackObj::killInterface()
{
    Walk walk(*this);
    size_t index = 0;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_KillInterface))
        receiver->killInterface();
}

uint32_t VOKABase::CallbackObj::bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                       char* response)
{
    if (command == nullptr)
        return 0;
    Walk walk(*this);
    size_t index = 0;
    uint32_t result = 0;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_Bypass)) {
        uint32_t const r = receiver->bypass(commandLength, command, maxResponseLength, response);
        if (r != 0)
            result = r;
    }
    return result;
}

uint32_t VOKABase::CallbackObj::lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                                             char* response)
{
    if (symbol == nullptr)
        return 1;
    Walk walk(*this);
    size_t index = 0;
    uint32_t result = 1;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_LookupSymbol)) {
        result = receiver->lookupSymbol(symbolLength, symbol, maxResponseLength, response);
        if (result == 0)
            break;
    }
    return result;
}

void VOKABase::CallbackObj::refresh(uint32_t refreshReason)
{
    Walk walk(*this);
    size_t index = 0;
    while (VOKACallbackObj* receiver = walk.next(index, VOKA_CB_Refresh))
        receiver->refresh(refreshReason);
}

}  // namespace zg
