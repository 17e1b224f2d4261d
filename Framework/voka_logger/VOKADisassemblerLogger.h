#ifndef FRAMEWORK_VOKA_LOGGER_VOKADISASSEMBLERLOGGER_H
#define FRAMEWORK_VOKA_LOGGER_VOKADISASSEMBLERLOGGER_H

#include "Framework/voka_logger/VOKADisassembler.h"
#include "Framework/zg/support/OSSync.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace VOKA2Logger {

class CallLogSession;

/// Stands for a target's disassembler at the debugger: every request is
/// logged in the call log of the logger that made the proxy and passed to the
/// disassembler unchanged, except that requests taking a callback get the
/// proxy's own callback face. What the disassembler delivers there is logged
/// and relayed to the debugger's callback of that request (to none before the
/// first such request). Every element of the proxy names the disassembler's
/// address.
///
/// Requests that take a callback are served one at a time per proxy (by a
/// lock of the proxy's own, held across the request); the receive callbacks
/// that the disassembler makes from inside a request are logged in between.
/// Made and destroyed by VOKALogger.
class VOKADisassemblerLogger : public vexal::VOKADisassembler, public vexal::VOKADisassemblerCB
{
public:
    VOKADisassemblerLogger(vexal::VOKADisassembler* disassembler, std::shared_ptr<CallLogSession> session);
    ~VOKADisassemblerLogger() override;
    VOKADisassemblerLogger(VOKADisassemblerLogger const&) = delete;
    VOKADisassemblerLogger& operator=(VOKADisassemblerLogger const&) = delete;

    /// Forwarded to the disassembler on either face; its answer is returned,
    /// never the proxy.
    vexal::Plexon* ObtainInterface(char const* ifName, uint32_t minRev, uint32_t* actualRev) override;

    vexal::VOKADisassemblerType_t GetType() override;
    uint32_t GetModeCount() override;
    void GetModeNames(vexal::VOKADisassemblerCB* callback) override;
    uint32_t GetCurrentMode() override;
    vexal::VOKADisassemblerStatus_t GetSourceReferenceForAddress(vexal::VOKADisassemblerCB* callback,
                                                                 vexal::VOKALocation_t& address) override;
    vexal::VOKADisassemblerStatus_t GetAddressForSourceReference(char const* sourceFile, uint32_t sourceLine,
                                                                 vexal::VOKALocation_t& address) override;
    vexal::VOKADisassemblerStatus_t GetDisassembly(vexal::VOKADisassemblerCB* callback,
                                                   vexal::VOKALocation_t const& address,
                                                   vexal::VOKALocation_t& nextAddr, uint32_t mode,
                                                   uint32_t desiredCount) override;
    vexal::VOKADisassemblerStatus_t GetInstructionType(vexal::VOKALocation_t const& address,
                                                       vexal::VOKADisassemblerInstructionType_t& insn_type) override;

    void ReceiveModeName(uint32_t mode, char const* modename) override;
    void ReceiveSourceReference(vexal::VOKALocation_t const& addr, char const* sourceFile,
                                uint32_t sourceLine) override;
    void ReceiveDisassembly(vexal::VOKALocation_t const& addr, char const* opcodes, char const* disassembly) override;

private:
    template <class Forward, class Records>
    decltype(auto) logged(char const* loggedName, std::uint32_t method, bool onlyWhenLogged, Forward const& forward,
                          Records const& records);
    /// Serves a request that takes a callback: holds the request lock, keeps
    /// the debugger's callback and hands the disassembler this proxy instead
    /// (null stays null).
    template <class Request>
    decltype(auto) withCallback(vexal::VOKADisassemblerCB* callback, Request const& request);

    vexal::VOKADisassembler* disassembler_;
    std::shared_ptr<CallLogSession> session_;
    /// The debugger's callback of the latest request that took one. Read by
    /// receive callbacks on any thread.
    std::atomic<vexal::VOKADisassemblerCB*> clientCallback_{nullptr};
    os_mutex_t requestLock_;
};

}  // namespace VOKA2Logger

#endif
