#include "Framework/voka_logger/VOKALogger.h"

#include "Framework/voka_logger/CallLogSession.h"
#include "Framework/voka_logger/Messages.h"
#include "Framework/voka_logger/VOKACallbackLogger.h"
#include "Framework/voka_logger/VOKADisassemblerLogger.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace VOKA2Logger {

/// ObtainInterface: the caller stays behind the logger when it asks for the
/// interface the logger is.
struct VOKALogger::ObtainSelf : NoHooks
{
    ObtainSelf(VOKALogger& owner, char const* name, uint32_t revision) : logger(owner), ifName(name), minRev(revision)
    {
    }

    VOKALogger& logger;
    char const* ifName;
    uint32_t minRev;

    vexal::Plexon* result(vexal::Plexon* answer) const
    {
        bool const self = ifName != nullptr && std::strcmp(ifName, vexal::VOKA::IFNAME()) == 0 && minRev == 0;
        return self ? &logger : answer;
    }
};

/// VOKAXfaceAddCallback: the target gets the proxy of the debugger's object,
/// made on first use.
struct VOKALogger::AddCallback : NoHooks
{
    AddCallback(VOKALogger& owner, vexal::VOKACallbackObj* object, uint8_t const* flags)
        : logger(owner), callbackObj(object), enable(flags)
    {
    }

    VOKALogger& logger;
    vexal::VOKACallbackObj* callbackObj;
    uint8_t const* enable;
    VOKACallbackLogger* proxy = nullptr;

    void before() { proxy = logger.callbackProxy(callbackObj, true); }
    template <class Generic>
    vexal::VOKAReturn_t forward(Generic const&) const
    {
        return logger.target_->VOKAXfaceAddCallback(proxy, enable);
    }
};

/// VOKAXfaceRemoveCallback: the target is told to drop the proxy, which
/// leaves the logger's list but stays allocated (the target may be notifying
/// through it on another thread).
struct VOKALogger::RemoveCallback : NoHooks
{
    RemoveCallback(VOKALogger& owner, vexal::VOKACallbackObj* object) : logger(owner), callbackObj(object) {}

    VOKALogger& logger;
    vexal::VOKACallbackObj* callbackObj;
    VOKACallbackLogger* proxy = nullptr;

    void before() { proxy = logger.callbackProxy(callbackObj, false); }
    template <class Generic>
    vexal::VOKAReturn_t forward(Generic const&) const
    {
        return logger.target_->VOKAXfaceRemoveCallback(proxy);
    }
    void after(vexal::VOKAReturn_t) const
    {
        auto& list = logger.callbackLoggers_;
        auto const it = std::find_if(list.begin(), list.end(), [this](auto const& p) { return p.get() == proxy; });
        if (it == list.end())
            return;
        VOKACallbackLogger::keepForProcess(std::move(*it));
        list.erase(it);
    }
};

/// The names of the records a listing returned (the smaller of the desired
/// and the actual count of them), by number, for the records of later calls;
/// a later listing overwrites a name.
template <class Record, uint32_t Record::*Number, char (Record::*Name)[vexal::VOKA_TEXT_SIZE]>
struct LearnNames : NoHooks
{
    LearnNames(std::map<uint32_t, std::string>& names, uint32_t desiredCount, uint32_t const* actualCount,
               Record const* list)
        : table(names), desired(desiredCount), actual(actualCount), records(list)
    {
    }

    std::map<uint32_t, std::string>& table;
    uint32_t desired;
    uint32_t const* actual;
    Record const* records;

    void after(vexal::VOKAReturn_t) const
    {
        if (actual == nullptr || records == nullptr)
            return;
        for (uint32_t i = 0, n = std::min(desired, *actual); i < n; ++i) {
            char const(&name)[vexal::VOKA_TEXT_SIZE] = records[i].*Name;
            table[records[i].*Number] = std::string(name, strnlen(name, sizeof name));
        }
    }
};

/// VOKARegGetMap: register names for the register records of later calls.
struct VOKALogger::LearnRegisterNames
    : LearnNames<vexal::VOKARegInfo_t, &vexal::VOKARegInfo_t::regNumber, &vexal::VOKARegInfo_t::name>
{
    LearnRegisterNames(VOKALogger& owner, uint32_t desired, uint32_t const* actual, vexal::VOKARegInfo_t const* list)
        : LearnNames(owner.registerNames_, desired, actual, list)
    {
    }
};

/// VOKAMemGetSpaces: memory-space names for the addresses of later calls.
struct VOKALogger::LearnMemSpaceNames : LearnNames<vexal::VOKAMemSpaceInfo_t, &vexal::VOKAMemSpaceInfo_t::memSpaceId,
                                                   &vexal::VOKAMemSpaceInfo_t::memSpaceName>
{
    LearnMemSpaceNames(VOKALogger& owner, uint32_t desired, uint32_t const* actual,
                       vexal::VOKAMemSpaceInfo_t const* list)
        : LearnNames(owner.memSpaceNames_, desired, actual, list)
    {
    }
};

/// VOKAGetCacheInfo: the cache description of a memory space, kept for the
/// cache operations.
struct VOKALogger::LearnCacheInfo : NoHooks
{
    LearnCacheInfo(VOKALogger& owner, uint32_t space, vexal::VOKACacheInfo_t const* info)
        : logger(owner), memSpaceID(space), cacheInfo(info)
    {
    }

    VOKALogger& logger;
    uint32_t memSpaceID;
    vexal::VOKACacheInfo_t const* cacheInfo;

    void after(vexal::VOKAReturn_t) const
    {
        if (cacheInfo == nullptr)
            return;
        std::array<uint8_t, 8> bytes{};
        std::memcpy(bytes.data(), cacheInfo, std::min(sizeof *cacheInfo, bytes.size()));
        logger.cacheInfos_[memSpaceID] = bytes;
    }
};

/// VOKACacheRead and VOKACacheWrite: whether the space's cache description
/// was known when the call began decides what their data records say.
struct VOKALogger::NoteCacheInfo : NoHooks
{
    NoteCacheInfo(VOKALogger& owner, uint32_t space) : logger(owner), memSpaceID(space) {}

    VOKALogger& logger;
    uint32_t memSpaceID;
    bool known = false;

    void before() { known = logger.cacheInfos_.count(memSpaceID) != 0; }

    /// The line records that follow the line count: the data and tags only as
    /// "unknown ChacheInfo" while no description is known, then the dirty and
    /// valid flags of the lines the call handled.
    void writeLines(LogWriter& w, char const* dataName, char const* tagsName, uint32_t lines, uint8_t const* dirty,
                    uint8_t const* valid, uint32_t const* handled) const
    {
        if (handled == nullptr)
            return;
        if (!known) {
            w.writeString(dataName, msg::kUnknownCacheInfo);
            w.writeString(tagsName, msg::kUnknownCacheInfo);
        }
        uint32_t const count = std::min(lines, *handled);
        w.writeBoolArray("is_dirty[out]", dirty, count);
        w.writeBoolArray("is_valid[out]", valid, count);
    }
};

/// VOKAGetDisassembler: not logged at all unless its records would be; the
/// caller gets one proxy per disassembler, the log names the disassembler.
struct VOKALogger::DisassemblerProxy : NoHooks
{
    static constexpr bool kOnlyWhenLogged = true;

    explicit DisassemblerProxy(VOKALogger& owner) : logger(owner) {}

    VOKALogger& logger;

    vexal::VOKADisassembler* result(vexal::VOKADisassembler* disassembler) const
    {
        if (disassembler == nullptr)
            return nullptr;
        auto& proxy = logger.disassemblerLoggers_[disassembler];
        if (!proxy)
            proxy = std::make_unique<VOKADisassemblerLogger>(disassembler, logger.session_);
        return proxy.get();
    }
};

VOKALogger::VOKALogger(vexal::VOKA* target, std::string logFileName, std::string const& parameterFileName)
    : target_(target)
{
    if (target_ == nullptr)
        throw VOKALoggerException(msg::kUninitialisedVOKA);
    LoggingSwitches switches;
    if (!parameterFileName.empty())
        switches.readParameterFile(parameterFileName);
    session_ = std::make_shared<CallLogSession>(std::move(logFileName), switches);
    CallLogSession::Lock const lock(*session_);
    session_->generator().setNameTables(&memSpaceNames_, &registerNames_);
    session_->generator().openDocument();
}

VOKALogger::~VOKALogger()
{
    {
        CallLogSession::Lock const lock(*session_);
        session_->close();
    }
    disassemblerLoggers_.clear();
    // The target may still hold these and notify through them.
    for (auto& proxy : callbackLoggers_)
        VOKACallbackLogger::keepForProcess(std::move(proxy));
    callbackLoggers_.clear();
}

VOKACallbackLogger* VOKALogger::callbackProxy(vexal::VOKACallbackObj* callbackObj, bool make)
{
    if (callbackObj == nullptr)
        return nullptr;
    for (auto const& proxy : callbackLoggers_) {
        if (proxy->callbackObject() == callbackObj)
            return proxy.get();
    }
    if (!make)
        return nullptr;
    callbackLoggers_.push_back(std::make_unique<VOKACallbackLogger>(session_, callbackObj));
    return callbackLoggers_.back().get();
}

// NOLINTBEGIN(bugprone-macro-parentheses): the table's columns are a type, a
// parameter list and statements, which parentheses would break.
#define VOKA_LOGGER_UNPAREN(...) __VA_ARGS__
#define VOKA_LOGGER_SLOT(Operation, Result, Params, Args, Logged, Identifier, Number, Hooks, Records)                  \
    Result VOKALogger::Operation Params                                                                                \
    {                                                                                                                  \
        auto hooks = VOKA_LOGGER_UNPAREN Hooks;                                                                        \
        CallSpec const spec{Logged, &session_->switches().methodEnabled[Number], 0, decltype(hooks)::kOnlyWhenLogged}; \
        return session_->call(                                                                                         \
            spec, hooks, [&] { return target_->Operation Args; },                                                      \
            [&](LogWriter& w, Result const& r) {                                                                       \
                (void)r;                                                                                               \
                VOKA_LOGGER_UNPAREN Records                                                                            \
            });                                                                                                        \
    }
#include "Framework/voka_logger/VOKALoggerSlots.def"
#undef VOKA_LOGGER_SLOT
#undef VOKA_LOGGER_UNPAREN
// NOLINTEND(bugprone-macro-parentheses)

}  // namespace VOKA2Logger
