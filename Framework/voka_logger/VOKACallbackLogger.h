#ifndef FRAMEWORK_VOKA_LOGGER_VOKACALLBACKLOGGER_H
#define FRAMEWORK_VOKA_LOGGER_VOKACALLBACKLOGGER_H

#include "Framework/zg/interfaces/VOKA.h"

#include <cstdint>
#include <memory>

namespace VOKA2Logger {

class CallLogSession;

/// Stands for a debugger's callback object at the target: every notification
/// and request is logged in the call log of the logger that made the proxy,
/// then passed to the debugger's object unchanged, and its result returned
/// unchanged. Called on whatever thread the target notifies from.
///
/// Made only by VOKALogger, which hands it to the target. A proxy the target
/// may still hold is never freed (keepForProcess); once its logger is gone it
/// forwards without logging.
class VOKACallbackLogger : public vexal::VOKACallbackObj
{
public:
    VOKACallbackLogger(std::shared_ptr<CallLogSession> session, vexal::VOKACallbackObj* callbackObj);
    ~VOKACallbackLogger() override;
    VOKACallbackLogger(VOKACallbackLogger const&) = delete;
    VOKACallbackLogger& operator=(VOKACallbackLogger const&) = delete;

    /// The debugger's object, which the logger finds its proxy by.
    vexal::VOKACallbackObj* callbackObject() const { return callbackObj_; }

    /// Keeps a proxy allocated until the process ends.
    static void keepForProcess(std::unique_ptr<VOKACallbackLogger> proxy);

    /// Forwarded to the debugger's object; its answer is returned, never the proxy.
    vexal::Plexon* ObtainInterface(char const* ifName, uint32_t minRev, uint32_t* actualRev) override;
    uint32_t appliOpen(char const* sFileName, char const* mode) override;
    void appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer) override;
    void appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer) override;
    uint32_t appliClose(uint32_t streamID) override;
    void doString(char const* stringArg) override;
    void modeChange(uint32_t newMode, uint32_t bptNumber) override;
    void reset(uint32_t resetLevel) override;
    void cycleTick() override;
    void killInterface() override;
    uint32_t bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength, char* response) override;
    uint32_t lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                          char* response) override;
    void refresh(uint32_t refreshReason) override;

private:
    template <class Forward, class Records>
    decltype(auto) logged(char const* loggedName, int method, Forward const& forward, Records const& records);

    std::shared_ptr<CallLogSession> session_;
    vexal::VOKACallbackObj* callbackObj_;
};

}  // namespace VOKA2Logger

#endif
