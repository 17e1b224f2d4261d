#include "Framework/voka_logger/VOKACallbackLogger.h"

#include "Framework/voka_logger/CallLogSession.h"

#include <mutex>
#include <utility>
#include <vector>

namespace VOKA2Logger {

namespace {

/// Logged without a switch: always with all its records (it has none).
constexpr int kNoSwitch = -1;

}  // namespace

VOKACallbackLogger::VOKACallbackLogger(std::shared_ptr<CallLogSession> session, vexal::VOKACallbackObj* callbackObj)
    : session_(std::move(session)), callbackObj_(callbackObj)
{
}

VOKACallbackLogger::~VOKACallbackLogger() = default;

void VOKACallbackLogger::keepForProcess(std::unique_ptr<VOKACallbackLogger> proxy)
{
    // Never destroyed, so that no exit-time teardown frees a proxy a target
    // still calls; reachable, so that leak checkers see it kept.
    static auto* const kept = new std::vector<std::unique_ptr<VOKACallbackLogger>>();
    static std::mutex keptLock;
    std::lock_guard<std::mutex> const hold(keptLock);
    kept->push_back(std::move(proxy));
}

template <class Forward, class Records>
decltype(auto) VOKACallbackLogger::logged(char const* loggedName, int method, Forward const& forward,
                                          Records const& records)
{
    CallSpec const spec{loggedName, method == kNoSwitch ? nullptr : &session_->switches().callbackEnabled[method], 0,
                        false};
    NoHooks hooks;
    return session_->call(spec, hooks, forward, records);
}

vexal::Plexon* VOKACallbackLogger::ObtainInterface(char const* ifName, uint32_t minRev, uint32_t* actualRev)
{
    return logged(
        "VOKA.Plexon.ObtainInterface", kCallbackObtainInterface,
        [&] { return callbackObj_->ObtainInterface(ifName, minRev, actualRev); },
        [&](LogWriter& w, vexal::Plexon*) {
            w.writeText("ifName[in]", ifName);
            w.writeNumber("minRev[in]", minRev);
            w.writeNumberRef("actualRev[out]", actualRev);
        });
}

uint32_t VOKACallbackLogger::appliOpen(char const* sFileName, char const* mode)
{
    return logged(
        "VOKACallbackObj.appliOpen", kAppliOpen, [&] { return callbackObj_->appliOpen(sFileName, mode); },
        [&](LogWriter& w, uint32_t result) {
            w.writeText("sFileName[in]", sFileName);
            w.writeText("mode[in]", mode);
            w.writeNumber("return", result);
        });
}

void VOKACallbackLogger::appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer)
{
    logged(
        "VOKACallbackObj.appliInput", kAppliInput,
        [&] { callbackObj_->appliInput(streamId, count, actualCount, buffer); },
        [&](LogWriter& w) {
            w.writeNumber("streamId[in]", streamId);
            w.writeNumber("count[in]", count);
            w.writeNumberRef("actualCount[out]", actualCount);
            w.writeText("buffer[out]", buffer, count);
        });
}

void VOKACallbackLogger::appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer)
{
    logged(
        "VOKACallbackObj.appliOutput", kAppliOutput,
        [&] { callbackObj_->appliOutput(streamId, count, actualCount, buffer); },
        [&](LogWriter& w) {
            w.writeNumber("streamId[in]", streamId);
            w.writeNumber("count[in]", count);
            w.writeNumberRef("actualCount[out]", actualCount);
            w.writeText("buffer[out]", buffer, count);
        });
}

uint32_t VOKACallbackLogger::appliClose(uint32_t streamID)
{
    return logged(
        "VOKACallbackObj.appliClose", kAppliClose, [&] { return callbackObj_->appliClose(streamID); },
        [&](LogWriter& w, uint32_t result) {
            w.writeNumber("streamID[in]", streamID);
            w.writeNumber("return", result);
        });
}

void VOKACallbackLogger::doString(char const* stringArg)
{
    logged(
        "VOKACallbackObj.doString", kDoString, [&] { callbackObj_->doString(stringArg); },
        [&](LogWriter& w) { w.writeText("stringArg[in]", stringArg); });
}

void VOKACallbackLogger::modeChange(uint32_t newMode, uint32_t bptNumber)
{
    logged(
        "VOKACallbackObj.modeChange", kModeChange, [&] { callbackObj_->modeChange(newMode, bptNumber); },
        [&](LogWriter& w) {
            w.writeExecMode("newMode[in]", newMode);
            w.writeNumber("bptNumber[in]", bptNumber);
        });
}

void VOKACallbackLogger::reset(uint32_t resetLevel)
{
    logged(
        "VOKACallbackObj.reset", kReset, [&] { callbackObj_->reset(resetLevel); },
        [&](LogWriter& w) { w.writeNumber("resetLevel[in]", resetLevel); });
}

void VOKACallbackLogger::cycleTick()
{
    logged(
        "VOKACallbackObj.cycleTick", kNoSwitch, [&] { callbackObj_->cycleTick(); }, [](LogWriter&) {});
}

void VOKACallbackLogger::killInterface()
{
    logged(
        "VOKACallbackObj.killInterface", kNoSwitch, [&] { callbackObj_->killInterface(); }, [](LogWriter&) {});
}

uint32_t VOKACallbackLogger::bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                    char* response)
{
    return logged(
        "VOKACallbackObj.bypass", kBypass,
        [&] { return callbackObj_->bypass(commandLength, command, maxResponseLength, response); },
        [&](LogWriter& w, uint32_t result) {
            w.writeNumber("commandLength[in]", commandLength);
            w.writeText("command[in]", command, commandLength);
            w.writeNumber("maxResponseLength[in]", maxResponseLength);
            w.writeText("response[out]", response, maxResponseLength);
            w.writeNumber("return", result);
        });
}

uint32_t VOKACallbackLogger::lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                                          char* response)
{
    return logged(
        "VOKACallbackObj.lookupSymbol", kLookupSymbol,
        [&] { return callbackObj_->lookupSymbol(symbolLength, symbol, maxResponseLength, response); },
        [&](LogWriter& w, uint32_t result) {
            w.writeNumber("symbolLength[in]", symbolLength);
            w.writeText("symbol[in]", symbol, symbolLength);
            w.writeNumber("maxResponseLength[in]", maxResponseLength);
            w.writeText("response[out]", response, maxResponseLength);
            w.writeNumber("return", result);
        });
}

void VOKACallbackLogger::refresh(uint32_t refreshReason)
{
    logged(
        "VOKACallbackObj.refresh", kRefresh, [&] { callbackObj_->refresh(refreshReason); },
        [&](LogWriter& w) { w.writeNumber("refreshReason[in]", refreshReason); });
}

}  // namespace VOKA2Logger
