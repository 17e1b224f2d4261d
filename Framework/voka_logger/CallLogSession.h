#ifndef FRAMEWORK_VOKA_LOGGER_CALLLOGSESSION_H
#define FRAMEWORK_VOKA_LOGGER_CALLLOGSESSION_H

#include "Framework/voka_logger/LoggingSwitches.h"
#include "Framework/voka_logger/VOKA2LoggerXmlGenRun.h"
#include "Framework/zg/support/OSSync.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace VOKA2Logger {

/// What writes the records of a logged call.
using LogWriter = VOKA2LoggerXmlGenRun;

/// What one logged call is.
struct CallSpec
{
    /// The name of its call element.
    std::string_view loggedName;
    /// The switch of its records; null for a call whose records are always
    /// written.
    std::uint8_t const* recordSwitch;
    /// The wrapped disassembler its element names; 0 for none.
    std::uint64_t disassemblerAddress;
    /// When set, a call whose records would not be written leaves no trace:
    /// no element, no call number.
    bool onlyWhenLogged;
};

/// What a logged call does besides forwarding and logging; these defaults do
/// nothing. A hooks type replaces those it needs:
///   before()          under the lock, once the call element is open;
///   forward(generic)  makes the forwarded call (generic() forwards unchanged);
///   after(result)     under the lock, before the results are logged;
///   result(result)    under the lock, last: what the caller gets.
struct NoHooks
{
    /// Whether the call is logged only when its records would be written.
    static constexpr bool kOnlyWhenLogged = false;

    void before() {}
    template <class Generic>
    decltype(auto) forward(Generic const& generic)
    {
        return generic();
    }
    template <class R>
    void after(R const&)
    {
    }
    template <class R>
    R result(R value)
    {
        return value;
    }
};

/// The state a logger shares with its callback and disassembler proxies: the
/// lock, the document and the switches. It outlives the logger as long as a
/// proxy holds it; once the logger has closed the document, calls through the
/// proxies are forwarded without being logged.
///
/// Every logged call takes the lock to begin its element and again to finish
/// it, and never holds it while the forwarded call runs: calls of other
/// threads, and callbacks the target raises from inside a call, are logged in
/// between.
class CallLogSession
{
public:
    CallLogSession(std::string logFileName, LoggingSwitches const& switches);
    ~CallLogSession();
    CallLogSession(CallLogSession const&) = delete;
    CallLogSession& operator=(CallLogSession const&) = delete;

    /// Holds the session's lock; may let it go and take it again.
    class Lock
    {
    public:
        explicit Lock(CallLogSession& session) : mutex_(session.mutex_) { lock(); }
        ~Lock()
        {
            if (held_)
                os_mutex_unlock(mutex_);
        }
        Lock(Lock const&) = delete;
        Lock& operator=(Lock const&) = delete;
        void lock()
        {
            os_mutex_lock(mutex_);
            held_ = true;
        }
        void unlock()
        {
            held_ = false;
            os_mutex_unlock(mutex_);
        }

    private:
        os_mutex_t mutex_;
        bool held_ = false;
    };

    /// Logs one call: begins its element, forwards it through hooks.forward
    /// with the lock free, then writes its records (records(generator) for a
    /// call without result, else records(generator, result)) when the switch
    /// and the window allow, and closes the element. Returns what the
    /// forwarded call returned, through hooks.result.
    template <class Hooks, class Forward, class Records>
    decltype(auto) call(CallSpec const& spec, Hooks& hooks, Forward const& forward, Records const& records);

    /// Ends the document; the caller holds the lock. Calls that are logged
    /// afterwards are only forwarded.
    void close();

    /// Under the lock only.
    VOKA2LoggerXmlGenRun& generator() { return xmlGen_; }
    LoggingSwitches const& switches() const { return switches_; }

private:
    bool recordsWanted(CallSpec const& spec, std::uint32_t callNumber) const
    {
        return (spec.recordSwitch == nullptr || *spec.recordSwitch != 0) && switches_.isCallInWindow(callNumber);
    }
    /// Enters and numbers the call and opens its element; its number.
    std::uint32_t begin(CallSpec const& spec);
    template <class WriteRecords>
    void finish(CallSpec const& spec, std::uint32_t callNumber, WriteRecords const& writeRecords);

    os_mutex_t mutex_;
    VOKA2LoggerXmlGenRun xmlGen_;
    LoggingSwitches const switches_;
    bool open_ = true;
};

template <class Hooks, class Forward, class Records>
decltype(auto) CallLogSession::call(CallSpec const& spec, Hooks& hooks, Forward const& forward, Records const& records)
{
    using Result = decltype(hooks.forward(forward));
    Lock lock(*this);
    if (!open_) {
        lock.unlock();
        return hooks.forward(forward);
    }
    bool const logged = !spec.onlyWhenLogged || recordsWanted(spec, xmlGen_.getCallNumber() + 1);
    std::uint32_t const callNumber = logged ? begin(spec) : 0;
    hooks.before();
    if (logged)
        xmlGen_.flushStep(false, spec.loggedName);
    lock.unlock();
    if constexpr (std::is_void_v<Result>) {
        hooks.forward(forward);
        lock.lock();
        if (logged)
            finish(spec, callNumber, [&] { records(xmlGen_); });
    } else {
        Result result = hooks.forward(forward);
        lock.lock();
        hooks.after(result);
        if (logged)
            finish(spec, callNumber, [&] { records(xmlGen_, result); });
        return hooks.result(std::move(result));
    }
}

template <class WriteRecords>
void CallLogSession::finish(CallSpec const& spec, std::uint32_t callNumber, WriteRecords const& writeRecords)
{
    // The logger may have closed the document while this call was inside its
    // target; the element then ends with the end tag the document kept.
    if (!open_)
        return;
    xmlGen_.resumeCall(callNumber, spec.loggedName);
    if (recordsWanted(spec, callNumber))
        writeRecords();
    xmlGen_.writeTag(spec.loggedName, false, true);
    xmlGen_.flushStep(true, {});
}

}  // namespace VOKA2Logger

#endif
