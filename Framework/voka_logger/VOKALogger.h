#ifndef FRAMEWORK_VOKA_LOGGER_VOKALOGGER_H
#define FRAMEWORK_VOKA_LOGGER_VOKALOGGER_H

#include "Framework/zg/interfaces/VOKA.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace VOKA2Logger {

class CallLogSession;
class VOKACallbackLogger;
class VOKADisassemblerLogger;

/// Thrown by the VOKALogger constructor when it is given no target.
class VOKALoggerException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A VOKA interface that forwards every call to the target it wraps, unchanged,
/// and records the call, its parameters, its results and its return status in
/// the XML call log "<logFileName>-<pid>.xml" in the current directory. The
/// debugger's callback objects reach the target as logging proxies, and the
/// target's disassembler reaches the debugger as one, so that their traffic
/// lands in the same log.
///
/// The log holds in clear every value that passes, memory, register and
/// parameter contents included; its file is readable by its owner alone.
///
/// Calls may come from any thread; one lock orders the log and is never held
/// while the target runs a call. The target must outlive the logger; the
/// logger never calls or destroys it after its own destruction. Callback
/// proxies outlive the logger (the target may still hold them) and forward
/// unlogged from then on; disassembler proxies go with it.
class VOKALogger : public vexal::VOKA
{
public:
    /// An empty parameterFileName reads no parameter file. Throws
    /// VOKALoggerException when target is null.
    VOKALogger(vexal::VOKA* target, std::string logFileName, std::string const& parameterFileName);
    /// Closes the log; waits for no call, so none may be in progress on the
    /// logger or its disassembler proxies.
    ~VOKALogger() override;
    VOKALogger(VOKALogger const&) = delete;
    VOKALogger& operator=(VOKALogger const&) = delete;

    // The slots of vexal::VOKA. ObtainInterface answers the logger itself for
    // "vexal.VOKA2" at revision 0; VOKAGetDisassembler answers a proxy.
#define VOKA_LOGGER_SLOT(Operation, Result, Params, Args, Logged, Identifier, Number, Hooks, Records)                  \
    Result Operation Params override;
#include "Framework/voka_logger/VOKALoggerSlots.def"
#undef VOKA_LOGGER_SLOT

private:
    struct ObtainSelf;
    struct AddCallback;
    struct RemoveCallback;
    struct LearnRegisterNames;
    struct LearnMemSpaceNames;
    struct LearnCacheInfo;
    struct NoteCacheInfo;
    struct DisassemblerProxy;

    /// The proxy of a debugger's callback object, made when `make` is set and
    /// there is none; null for a null object. Under the session's lock.
    VOKACallbackLogger* callbackProxy(vexal::VOKACallbackObj* callbackObj, bool make);

    vexal::VOKA* target_;
    std::shared_ptr<CallLogSession> session_;
    std::vector<std::unique_ptr<VOKACallbackLogger>> callbackLoggers_;
    std::map<vexal::VOKADisassembler*, std::unique_ptr<VOKADisassemblerLogger>> disassemblerLoggers_;
    std::map<std::uint32_t, std::array<std::uint8_t, 8>> cacheInfos_;
    std::map<std::uint32_t, std::string> registerNames_;
    std::map<std::uint32_t, std::string> memSpaceNames_;
};

}  // namespace VOKA2Logger

#endif
