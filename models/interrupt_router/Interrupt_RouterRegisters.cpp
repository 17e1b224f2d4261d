// The router's register file: decoding, the lockdown rules, the access check
// by master identifier and the record of refused accesses.

#include "Framework/zg/ports/SignalDrive.h"
#include "models/interrupt_router/Interrupt_Router.h"
#include "models/interrupt_router/Messages.h"
#include "models/registers/RegisterWindow.h"

namespace Interrupt_Router_NS {

namespace interrupt_router_registers_detail {

enum Offset : std::uint64_t
{
    kCtrl = 0x000,
    kLdCtrl = 0x010,
    kInfo = 0x100,
    kCfg = 0x104,
    kLctrl = 0x108,
    kSel = 0x10C,
    kTmpSt = 0xE90,
    kCap = 0xFA0,
    kCfgId = 0xFB0,
    kIdFirst = 0xFD0,
    kIdLast = 0xFFC,
};

constexpr std::uint32_t kPartial = 2;
constexpr std::uint32_t kFull = 3;
constexpr std::uint32_t kLock = 4;  // LD_CTRL: follows the lockdown input
constexpr std::uint32_t kElementLock = 0x80000000;
constexpr std::uint32_t kRecorded = 0x80000000;
constexpr std::uint32_t kOverflow = 0x40000000;

}  // namespace interrupt_router_registers_detail

using namespace interrupt_router_registers_detail;

std::uint32_t Interrupt_Router::lde() const
{
    return INT_RTR_CAP->peek() & 0xF;
}

std::uint32_t Interrupt_Router::lockdownState() const
{
    return LD_CTRL.peek() & 3;
}

bool Interrupt_Router::lockSet() const
{
    return (LD_CTRL.peek() & kLock) != 0;
}

void Interrupt_Router::warn(char const* text)
{
    message(text, kSeverityWarning);
}

RouterRegister* Interrupt_Router::selected(std::vector<std::unique_ptr<RouterRegister>>& array, char const* text)
{
    std::uint32_t const sel = SHD_INT_SEL.peek();
    if (sel >= num_shd_int) {
        warn(text);
        return nullptr;
    }
    return array[sel].get();
}

RouterRegister* Interrupt_Router::identification(std::uint64_t offset)
{
    if (offset < kIdFirst || offset > kIdLast)
        return nullptr;
    return idRegisters_[(offset - kIdFirst) / 4].get();
}

pv::Tx_Result Interrupt_Router::busRead(pv::ReadTransaction transaction)
{
    if (!ZimpaNS::isAlignedWord(transaction.widthLog2, transaction.address))
        return pv::Tx_Result(2);
    return transaction.setReturnData32(readRegister(transaction.address, transaction.masterId16()));
}

pv::Tx_Result Interrupt_Router::busWrite(pv::WriteTransaction transaction)
{
    if (!ZimpaNS::isAlignedWord(transaction.widthLog2, transaction.address))
        return pv::Tx_Result(2);
    writeRegister(transaction.address, ZimpaNS::writtenWord(transaction), transaction.masterId16());
    return pv::Tx_Result(violationPending && INT_RTR_CTRL.peek() == 1 ? 2 : 1);
}

std::uint32_t Interrupt_Router::readRegister(std::uint64_t offset, std::uint32_t masterId)
{
    violationPending = false;
    RouterRegister* reg = nullptr;
    switch (offset) {
    case kCtrl:
        return INT_RTR_CTRL.peek();
    case kLdCtrl:
        if (lde() == 0) {
            warn(msg::kLdCtrlReadReserved);
            return 0;
        }
        return LD_CTRL.peek();
    case kInfo:
        reg = selected(SHD_INT_INFO, msg::kInfoReadRaz);
        return reg != nullptr ? reg->peek() : 0;
    case kCfg:
        reg = selected(SHD_INT_CFG, msg::kCfgReadRaz);
        return reg != nullptr ? reg->peek() : 0;
    case kLctrl:
        if (lde() != 2)
            return 0;
        reg = selected(SHD_INT_LCTRL, msg::kLctrlReadRaz);
        return reg != nullptr ? reg->peek() : 0;
    case kSel:
        return SHD_INT_SEL.peek();
    case kTmpSt:
        if (lde() == 0) {
            warn(msg::kTmpStNotAvailable);
            return 0;
        }
        if (masterId == rw_access)
            return (INT_RTR_TMP_ST.peek() & kRecorded) != 0 ? INT_RTR_TMP_ST.peek() : 0;
        printMessage(kSeverityWarning, msg::kTmpStReadRefused, masterId);
        violationPending = true;
        reportViolation(offset);
        return 0;
    case kCap:
        return INT_RTR_CAP->peek();
    case kCfgId:
        return INT_RTR_CFG->peek();
    default:
        break;
    }
    if ((reg = identification(offset)) != nullptr)
        return reg->peek();
    printMessage(kSeverityWarning, msg::kReadInvalid, static_cast<unsigned long long>(offset));
    return 0;
}

void Interrupt_Router::refuse(std::uint64_t offset, char const* text)
{
    if (text != nullptr)
        warn(text);
    violationPending = true;
    reportViolation(offset);
}

void Interrupt_Router::writeRegister(std::uint64_t offset, std::uint32_t data, std::uint32_t masterId)
{
    violationPending = false;
    switch (offset) {
    case kCtrl:
        if (lde() >= 1 && lockdownState() == kPartial)
            refuse(offset, nullptr);
        else
            INT_RTR_CTRL.store(data & 1);
        return;
    case kLdCtrl: {
        if (lde() != 1 && lde() != 2) {
            warn(msg::kLockdownNotAvailable);
            return;
        }
        if ((lockdownState() == kPartial || lockdownState() == kFull) && lockSet()) {
            refuse(offset, msg::kLdCtrlLocked);
            return;
        }
        std::uint32_t const state = (data & 3) == 1 ? 0 : data & 3;
        LD_CTRL.store(state | (lockdownInput_ ? kLock : 0));
        return;
    }
    case kInfo:
        return;
    case kCfg:
        writeConfig(data);
        return;
    case kLctrl:
        writeLockControl(data);
        return;
    case kSel:
        SHD_INT_SEL.store(data & 0xFFFF);
        return;
    case kTmpSt:
        writeTamperStatus(data, masterId);
        return;
    case kCap:
    case kCfgId:
        return;
    default:
        printMessage(kSeverityWarning, msg::kWriteInvalid, static_cast<unsigned long long>(offset));
        return;
    }
}

void Interrupt_Router::writeConfig(std::uint32_t data)
{
    RouterRegister* const cfg = selected(SHD_INT_CFG, msg::kCfgWriteRaz);
    if (cfg == nullptr)
        return;
    std::uint32_t const sel = SHD_INT_SEL.peek();
    if (lde() != 0) {
        if (lockdownState() == kFull) {
            refuse(kCfg, msg::kCfgWriteFull);
            return;
        }
        if ((SHD_INT_LCTRL[sel]->peek() & kElementLock) != 0) {
            refuse(kCfg, msg::kCfgWriteLocked);
            return;
        }
    }
    cfg->store(data & SHD_INT_INFO[sel]->peek());
}

void Interrupt_Router::writeLockControl(std::uint32_t data)
{
    RouterRegister* const lctrl = selected(SHD_INT_LCTRL, msg::kLctrlWriteRaz);
    if (lctrl == nullptr)
        return;
    if (lde() != 2) {
        warn(msg::kLctrlNotAvailable);
        return;
    }
    if (lockdownState() == kFull) {
        refuse(kLctrl, msg::kLctrlWriteFull);
        return;
    }
    if (lockdownState() == kPartial && (lctrl->peek() & kElementLock) != 0) {
        refuse(kLctrl, msg::kLctrlWritePartial);
        return;
    }
    lctrl->store(data & kElementLock);
}

void Interrupt_Router::writeTamperStatus(std::uint32_t data, std::uint32_t masterId)
{
    if (masterId != rw_access) {
        printMessage(kSeverityWarning, msg::kTmpStWriteRefused, masterId);
        violationPending = true;
        reportViolation(kTmpSt);
        return;
    }
    if (lde() == 0)
        return;
    std::uint32_t const clear = data & (kRecorded | kOverflow);
    INT_RTR_TMP_ST.store(INT_RTR_TMP_ST.peek() & ~clear);
    if (clear != 0)
        zg::driveIfConnected(tamper_interrupt, zg::Signal::Clear);
}

void Interrupt_Router::reportViolation(std::uint64_t offset)
{
    std::uint32_t const status = INT_RTR_TMP_ST.peek();
    if ((status & kRecorded) != 0)
        INT_RTR_TMP_ST.store(status | kOverflow);
    else
        INT_RTR_TMP_ST.store(kRecorded | static_cast<std::uint32_t>(offset << 2));
    zg::driveIfConnected(tamper_interrupt, zg::Signal::Set);
}

}  // namespace Interrupt_Router_NS
