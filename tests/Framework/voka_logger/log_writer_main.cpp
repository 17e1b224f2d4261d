// Writes call logs for a reader that shares none of this code
// (check_call_log.py): two loggers, one over a target with a 200-character
// instance name, one over "top[0] a&b", each driven through all 52 forwarded
// slots by two debugger threads while a third thread notifies the debugger's
// callback and calls overlap inside the targets; and a child process that
// aborts while a call is inside its target.
//
// The threads pass a baton, so that one of them logs at a time and a copy of
// a log taken by the baton's holder is never taken during another thread's
// write: after every call, and from inside the target when a call hands the
// baton on from there, the log just written is copied to
// "snapshots/NNNN-<A|B>.xml". The final documents go to "final-A.xml" and
// "final-B.xml"; the aborted child's log stays in "abort/".
//
// Usage: voka_logger_log_writer
// Prints "ready <directory>" when everything is written, then waits for a line
// on its standard input and ends, removing the directory.

#include "Framework/voka_logger/VOKALogger.h"

#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/Framework/voka_logger/support/RecordingVOKA.h"
#include "tests/Framework/voka_logger/support/SlotCalls.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace voka_logger_test;

namespace {

enum Runner : int
{
    kNobody = 0,
    kFirstDebugger = 1,
    kSecondDebugger = 2,
    kNotifier = 3,
};

/// Who may run. A thread runs only while it holds the baton.
class Baton
{
public:
    void give(int to)
    {
        std::lock_guard<std::mutex> const hold(lock_);
        holder_ = to;
        changed_.notify_all();
    }
    void await(int me)
    {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return holder_ == me; });
    }
    void pass(int me, int to)
    {
        give(to);
        await(me);
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int holder_ = kFirstDebugger;
};

thread_local int tlsRunner = kNobody;
thread_local int tlsYieldTo = kNobody;

/// One logged target: its log and what the notifier and the debuggers use.
struct Logged
{
    char tag;
    std::string base;
    RecordingVOKA target;
    FakeDisassembler disassembler;
    RecordingCallback debugger{"debugger"};
    std::unique_ptr<VOKA2Logger::VOKALogger> logger;
    vexal::VOKADisassembler* disassemblerProxy = nullptr;
    SlotArgs args;
};

class Writer
{
public:
    explicit Writer(std::string const& directory) : directory_(directory) {}

    void run()
    {
        mkdir("snapshots", 0700);
        std::string const longName(200, 'n');
        logged_[0] = std::make_unique<Logged>();
        logged_[0]->tag = 'A';
        logged_[0]->base = "VOKAlog-" + longName.substr(0, 100) + "." + longName.substr(0, 99);
        logged_[1] = std::make_unique<Logged>();
        logged_[1]->tag = 'B';
        logged_[1]->base = "VOKAlog-top[0] a&b";
        for (auto& l : logged_) {
            l->target.disassembler = &l->disassembler;
            Logged* const owner = l.get();
            l->target.onCall = [this, owner](char const*) { yieldInsideTarget(*owner); };
            l->logger = std::make_unique<VOKA2Logger::VOKALogger>(&l->target, l->base, "");
        }

        std::thread second([this] { follow(kSecondDebugger); });
        std::thread notifier([this] { follow(kNotifier); });
        tlsRunner = kFirstDebugger;
        for (auto& l : logged_) {
            auto const flags = RecordingCallback::flags({vexal::VOKA_CB_ModeChange, vexal::VOKA_CB_String});
            l->logger->VOKAXfaceAddCallback(&l->debugger, flags.data());
            snapshot(*l);
            l->disassemblerProxy = l->logger->VOKAGetDisassembler();
            snapshot(*l);
        }
        std::vector<SlotCall> const& slots = slotCalls();
        for (size_t round = 0; round < 2 * slots.size() / 4; ++round)
            firstDebuggerRound(*logged_[round % 2], 4 * (round / 2));
        done_ = true;
        baton_.give(kSecondDebugger);
        second.join();
        baton_.give(kNotifier);
        notifier.join();

        for (auto& l : logged_) {
            l->logger.reset();
            copy(logPath(l->base), std::string("final-") + l->tag + ".xml");
        }
    }

private:
    /// One round on one target: the first debugger calls a slot, then calls
    /// another and hands over from inside it; the second debugger calls one
    /// and hands over from inside the next. In even rounds the notifier then
    /// notifies and hands back to the first debugger, whose call returns and
    /// who makes a disassembler request; in odd rounds the second debugger
    /// hands back directly, so that the first's call returns while the
    /// second's is inside its target and nothing else is logged before the
    /// second's returns. Then the first hands over to the second, whose call
    /// returns in turn.
    void firstDebuggerRound(Logged& l, size_t slot)
    {
        call(l, slot);
        round_ = {&l, slot};
        tlsYieldTo = kSecondDebugger;
        call(l, slot + 1);
        if (notifying(slot))
            disassemble(l, variant(l, slot));
        baton_.pass(kFirstDebugger, kSecondDebugger);
    }

    static bool notifying(size_t slot) { return slot / 4 % 2 == 0; }
    /// Spreads the notifications and disassembler requests of the notifying
    /// rounds over both targets.
    static size_t variant(Logged const& l, size_t slot) { return slot / 8 + (l.tag == 'B' ? 7 : 0); }

    /// The second debugger's and the notifier's loop.
    void follow(int me)
    {
        tlsRunner = me;
        for (;;) {
            baton_.await(me);
            if (done_)
                return;
            Logged& l = *round_.logged;
            if (me == kSecondDebugger) {
                call(l, round_.slot + 2);
                tlsYieldTo = notifying(round_.slot) ? kNotifier : kFirstDebugger;
                call(l, round_.slot + 3);
            } else {
                notify(l, variant(l, round_.slot));
            }
            baton_.give(kFirstDebugger);
        }
    }

    void call(Logged& l, size_t slot)
    {
        slotCalls().at(slot).call(*l.logger, l.args);
        snapshot(l);
    }

    /// Inside a target: hands the baton on when the calling thread asked to.
    void yieldInsideTarget(Logged& l)
    {
        if (tlsYieldTo == kNobody)
            return;
        int const to = tlsYieldTo;
        tlsYieldTo = kNobody;
        snapshot(l);
        baton_.pass(tlsRunner, to);
    }

    void notify(Logged& l, size_t which)
    {
        vexal::VOKACallbackObj* const proxy = l.target.callbacks.at(0);
        uint32_t count = 0;
        char buffer[16] = {};
        uint32_t revision = 0;
        switch (which % 13) {
        case 0:
            proxy->modeChange(vexal::VOKA_EXECMODE_Bpt, 3);
            break;
        case 1:
            proxy->cycleTick();
            break;
        case 2:
            proxy->doString("stdout & <more>");
            break;
        case 3:
            proxy->appliOutput(1, 4, &count, "text");
            break;
        case 4:
            proxy->refresh(2);
            break;
        case 5:
            proxy->reset(1);
            break;
        case 6:
            proxy->bypass(4, "stat", sizeof buffer, buffer);
            break;
        case 7:
            proxy->lookupSymbol(4, "main", sizeof buffer, buffer);
            break;
        case 8:
            proxy->appliOpen("in.txt", "r");
            break;
        case 9:
            proxy->appliInput(0, sizeof buffer, &count, buffer);
            break;
        case 10:
            proxy->appliClose(0);
            break;
        case 11:
            proxy->ObtainInterface("vexal.VOKACallbackObj2", 0, &revision);
            break;
        default:
            proxy->killInterface();
            break;
        }
        snapshot(l);
    }

    void disassemble(Logged& l, size_t which)
    {
        RecordingDisassemblerCB receiver;
        vexal::VOKALocation_t address{1, 0x8000};
        vexal::VOKALocation_t next{};
        vexal::VOKADisassemblerInstructionType_t type{};
        switch (which % 5) {
        case 0:
            l.disassemblerProxy->GetModeNames(&receiver);
            break;
        case 1:
            l.disassemblerProxy->GetDisassembly(&receiver, address, next, 0, 3);
            break;
        case 2:
            l.disassemblerProxy->GetSourceReferenceForAddress(&receiver, address);
            break;
        case 3:
            l.disassemblerProxy->GetType();
            break;
        default:
            l.disassemblerProxy->GetInstructionType(address, type);
            break;
        }
        snapshot(l);
    }

    void snapshot(Logged const& l)
    {
        char name[64];
        std::snprintf(name, sizeof name, "snapshots/%04u-%c.xml", ++snapshots_, l.tag);
        copy(logPath(l.base), name);
    }

    static void copy(std::string const& from, std::string const& to)
    {
        std::ofstream(to, std::ios::binary) << readFile(from);
    }

    struct Round
    {
        Logged* logged = nullptr;
        size_t slot = 0;
    };

    std::string directory_;
    Baton baton_;
    std::unique_ptr<Logged> logged_[2];
    Round round_;
    unsigned snapshots_ = 0;
    bool done_ = false;
};

/// A process whose second call aborts inside its target.
ChildResult abortInsideACall()
{
    mkdir("abort", 0700);
    return runInChild([] {
        if (chdir("abort") != 0)
            return 2;
        RecordingVOKA target;
        target.onCall = [](char const* operation) {
            if (std::strcmp(operation, "VOKAExecContinue") == 0)
                std::abort();
        };
        VOKA2Logger::VOKALogger logger(&target, "VOKAlog-abort", "");
        logger.VOKAExecStop();
        logger.VOKAExecContinue();
        return 0;
    });
}

}  // namespace

int main()
{
    zg_test::TempDir dir("voka_logger_reader");
    if (dir.path().empty() || chdir(dir.path().c_str()) != 0) {
        std::fprintf(stderr, "no scratch directory\n");
        return 1;
    }
    Writer(dir.path()).run();
    ChildResult const aborted = abortInsideACall();
    if (aborted.exited || aborted.status != SIGABRT) {
        std::fprintf(stderr, "the child did not abort: %s\n", aborted.output.c_str());
        return 1;
    }
    std::cout << "ready " << dir.path() << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
