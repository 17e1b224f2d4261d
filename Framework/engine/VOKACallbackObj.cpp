#include "Framework/engine/VOKACallbackObj.h"

#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"

#include <cstdio>
#include <utility>

namespace qor {

namespace text = engine_msg;

VOKACallbackObj::VOKACallbackObj(SimulationEngine* engine, vexal::VOKA* target, std::string instanceName)
    : engine_(engine), target_(target), instanceName_(std::move(instanceName)),
      registry_(text::kRegistryCallbackObj, true)
{
    registry_.RegisterInterface(vexal::VOKACallbackObj::IFNAME(), 0, this);
}

VOKACallbackObj::~VOKACallbackObj()
{
    // Every debug view the engine holds, listed as a target or not, took the
    // object; the engine lets go of the views only once they are gone.
    if (target_ != nullptr && engine_ != nullptr && engine_->vokaByName().count(instanceName_) != 0)
        target_->VOKAXfaceRemoveCallback(this);
}

vexal::Plexon* VOKACallbackObj::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

uint32_t VOKACallbackObj::appliOpen(char const* /*sFileName*/, char const* /*mode*/)
{
    return 0;
}

void VOKACallbackObj::appliInput(uint32_t /*streamId*/, uint32_t /*count*/, uint32_t* /*actualCount*/, char* /*buffer*/)
{
}

void VOKACallbackObj::appliOutput(uint32_t /*streamId*/, uint32_t /*count*/, uint32_t* /*actualCount*/,
                                  char const* /*buffer*/)
{
}

uint32_t VOKACallbackObj::appliClose(uint32_t /*streamID*/)
{
    return 0;
}

void VOKACallbackObj::doString(char const* stringArg)
{
    if (stringArg == nullptr)
        return;
    std::fputs(stringArg, stdout);
    std::fflush(stdout);
}

void VOKACallbackObj::modeChange(uint32_t newMode, uint32_t bptNumber)
{
    char const* const name = instanceName_.c_str();
    switch (newMode) {
    case vexal::VOKA_EXECMODE_Stop:
        kCallTrace.report(text::kClassCallbackObj, text::kSourceCallbackObj, __LINE__, text::kModeStop, name);
        break;
    case vexal::VOKA_EXECMODE_Run:
        kCallTrace.report(text::kClassCallbackObj, text::kSourceCallbackObj, __LINE__, text::kModeRun, name);
        break;
    case vexal::VOKA_EXECMODE_Bpt:
        kCallTrace.report(text::kClassCallbackObj, text::kSourceCallbackObj, __LINE__, text::kModeBpt, name, bptNumber);
        break;
    case vexal::VOKA_EXECMODE_Error:
        kCallTrace.report(text::kClassCallbackObj, text::kSourceCallbackObj, __LINE__, text::kModeError, name);
        break;
    case vexal::VOKA_EXECMODE_RunUnconditionally:
        // Mode 5 is what reset reports: the reset is done.
        kCallTrace.report(text::kClassCallbackObj, text::kSourceCallbackObj, __LINE__, text::kModeResetDone, name);
        break;
    default:
        kCallTrace.report(text::kClassCallbackObj, text::kSourceCallbackObj, __LINE__, text::kModeUnknown, name);
        break;
    }
}

void VOKACallbackObj::reset(uint32_t /*resetLevel*/)
{
    modeChange(vexal::VOKA_EXECMODE_RunUnconditionally, 0);
}

void VOKACallbackObj::cycleTick() {}

void VOKACallbackObj::killInterface() {}

uint32_t VOKACallbackObj::bypass(uint32_t /*commandLength*/, char const* /*command*/, uint32_t /*maxResponseLength*/,
                                 char* /*response*/)
{
    return 0;
}

uint32_t VOKACallbackObj::lookupSymbol(uint32_t /*symbolLength*/, char const* /*symbol*/,
                                       uint32_t /*maxResponseLength*/, char* /*response*/)
{
    return 0;
}

void VOKACallbackObj::refresh(uint32_t /*refreshReason*/) {}

}  // namespace qor
