#include "Framework/voka_logger/VOKADisassemblerLogger.h"

#include "Framework/voka_logger/CallLogSession.h"

#include <cstdint>
#include <string>
#include <utility>

namespace VOKA2Logger {

namespace {

/// A value of one of the disassembler's enumerations: the text of its table,
/// else the column's message, the value in hexadecimal and a line feed.
void writeDisassemblerValue(LogWriter& w, XmlName name, std::uint32_t value, char const* const* texts,
                            std::uint32_t count, char const* message)
{
    if (value < count) {
        w.writeString(name, texts[value]);
        return;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = message;
    std::size_t const at = text.size();
    do {
        text.insert(at, 1, kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    text += '\n';
    w.writeString(name, text);
}

void writeDisassemblerType(LogWriter& w, XmlName name, std::uint32_t type)
{
    static constexpr char const* kTypes[] = {"VOKA_DISASSEMBLER_TYPE_STANDARD", "VOKA_DISASSEMBLER_TYPE_STANDARD",
                                             "VOKA_DISASSEMBLER_TYPE_SOURCELEVEL",
                                             "VOKA_DISASSEMBLER_TYPE_INTERPRETER"};
    writeDisassemblerValue(w, name, type, kTypes, 4, "Invalid disassembler type: 0x");
}

void writeDisassemblerStatus(LogWriter& w, XmlName name, std::uint32_t status)
{
    static constexpr char const* kStatuses[] = {
        "VOKA_DISASSEMBLER_STATUS_OK", "VOKA_DISASSEMBLER_STATUS_NO_INSTRUCTION",
        "VOKA_DISASSEMBLER_STATUS_ILLEGAL_ADDRESS", "VOKA_DISASSEMBLER_STATUS_ERROR"};
    writeDisassemblerValue(w, name, status, kStatuses, 4, "Invalid disassembler status value: 0x");
}

void writeInstructionType(LogWriter& w, XmlName name, std::uint32_t type)
{
    static constexpr char const* kInstructionTypes[] = {"VOKA_DISASSEMBLER_INSTRUCTION_TYPE_NOCALL",
                                                        "VOKA_DISASSEMBLER_INSTRUCTION_TYPE_CALL"};
    writeDisassemblerValue(w, name, type, kInstructionTypes, 2, "Invalid disassembler instruction type: 0x");
}

}  // namespace

VOKADisassemblerLogger::VOKADisassemblerLogger(vexal::VOKADisassembler* disassembler,
                                               std::shared_ptr<CallLogSession> session)
    : disassembler_(disassembler), session_(std::move(session))
{
    os_mutex_create(&requestLock_);
}

VOKADisassemblerLogger::~VOKADisassemblerLogger()
{
    os_mutex_destroy(requestLock_);
}

template <class Forward, class Records>
decltype(auto) VOKADisassemblerLogger::logged(char const* loggedName, std::uint32_t method, bool onlyWhenLogged,
                                              Forward const& forward, Records const& records)
{
    CallSpec const spec{loggedName, &session_->switches().disassemblerEnabled[method],
                        reinterpret_cast<std::uintptr_t>(disassembler_), onlyWhenLogged};
    NoHooks hooks;
    return session_->call(spec, hooks, forward, records);
}

template <class Request>
decltype(auto) VOKADisassemblerLogger::withCallback(vexal::VOKADisassemblerCB* callback, Request const& request)
{
    os_lock_guard const serve(requestLock_, "disassembler request");
    clientCallback_.store(callback);
    return request(callback != nullptr ? static_cast<vexal::VOKADisassemblerCB*>(this) : nullptr);
}

vexal::Plexon* VOKADisassemblerLogger::ObtainInterface(char const* ifName, uint32_t minRev, uint32_t* actualRev)
{
    return logged(
        "VOKA.Plexon.ObtainInterface", kDisassemblerObtainInterface, false,
        [&] { return disassembler_->ObtainInterface(ifName, minRev, actualRev); },
        [&](LogWriter& w, vexal::Plexon*) {
            w.writeText("ifName", ifName);
            w.writeNumber("minRev", minRev);
            w.writeNumberRef("actualRev", actualRev);
        });
}

vexal::VOKADisassemblerType_t VOKADisassemblerLogger::GetType()
{
    return logged(
        "VOKADisassembler.GetType", kGetType, false, [&] { return disassembler_->GetType(); },
        [](LogWriter& w, vexal::VOKADisassemblerType_t result) { writeDisassemblerType(w, "return", result); });
}

uint32_t VOKADisassemblerLogger::GetModeCount()
{
    return logged(
        "VOKADisassembler.GetModeCount", kGetModeCount, false, [&] { return disassembler_->GetModeCount(); },
        [](LogWriter& w, uint32_t result) { w.writeNumber("return", result); });
}

void VOKADisassemblerLogger::GetModeNames(vexal::VOKADisassemblerCB* callback)
{
    withCallback(callback, [&](vexal::VOKADisassemblerCB* relay) {
        logged(
            "VOKADisassembler.GetModeNames", kGetModeNames, false, [&] { disassembler_->GetModeNames(relay); },
            [&](LogWriter& w) { w.writePointer("callback[out]", clientCallback_.load()); });
    });
}

uint32_t VOKADisassemblerLogger::GetCurrentMode()
{
    return logged(
        "VOKADisassembler.GetCurrentMode", kGetCurrentMode, false, [&] { return disassembler_->GetCurrentMode(); },
        [](LogWriter& w, uint32_t result) { w.writeNumber("return", result); });
}

vexal::VOKADisassemblerStatus_t
VOKADisassemblerLogger::GetSourceReferenceForAddress(vexal::VOKADisassemblerCB* callback,
                                                     vexal::VOKALocation_t& address)
{
    return withCallback(callback, [&](vexal::VOKADisassemblerCB* relay) {
        return logged(
            "VOKADisassembler.GetSourceReferenceForAddress", kGetSourceReferenceForAddress, false,
            [&] { return disassembler_->GetSourceReferenceForAddress(relay, address); },
            [&](LogWriter& w, vexal::VOKADisassemblerStatus_t result) {
                w.writePointer("callback[in]", clientCallback_.load());
                w.writeMemAddress("address[out]", address);
                writeDisassemblerStatus(w, "return", result);
            });
    });
}

vexal::VOKADisassemblerStatus_t VOKADisassemblerLogger::GetAddressForSourceReference(char const* sourceFile,
                                                                                     uint32_t sourceLine,
                                                                                     vexal::VOKALocation_t& address)
{
    return logged(
        "VOKADisassembler.GetAddressForSourceReference", kGetAddressForSourceReference, false,
        [&] { return disassembler_->GetAddressForSourceReference(sourceFile, sourceLine, address); },
        [&](LogWriter& w, vexal::VOKADisassemblerStatus_t result) {
            w.writeText("sourceFile[in]", sourceFile);
            w.writeNumber("sourceLine[in]", sourceLine);
            w.writeMemAddress("address[out]", address);
            writeDisassemblerStatus(w, "return", result);
        });
}

vexal::VOKADisassemblerStatus_t VOKADisassemblerLogger::GetDisassembly(vexal::VOKADisassemblerCB* callback,
                                                                       vexal::VOKALocation_t const& address,
                                                                       vexal::VOKALocation_t& nextAddr, uint32_t mode,
                                                                       uint32_t desiredCount)
{
    return withCallback(callback, [&](vexal::VOKADisassemblerCB* relay) {
        return logged(
            "VOKADisassembler.GetDisassembly", kGetDisassembly, true,
            [&] { return disassembler_->GetDisassembly(relay, address, nextAddr, mode, desiredCount); },
            [&](LogWriter& w, vexal::VOKADisassemblerStatus_t result) {
                w.writePointer("callback[in]", clientCallback_.load());
                w.writeMemAddress("address[in]", address);
                w.writeMemAddress("nextAddr[out]", nextAddr);
                w.writeNumber("mode[in]", mode);
                w.writeNumber("desiredCount[in]", desiredCount);
                writeDisassemblerStatus(w, "return", result);
            });
    });
}

vexal::VOKADisassemblerStatus_t
VOKADisassemblerLogger::GetInstructionType(vexal::VOKALocation_t const& address,
                                           vexal::VOKADisassemblerInstructionType_t& insn_type)
{
    return logged(
        "VOKADisassembler.GetInstructionType", kGetInstructionType, false,
        [&] { return disassembler_->GetInstructionType(address, insn_type); },
        [&](LogWriter& w, vexal::VOKADisassemblerStatus_t result) {
            w.writeMemAddress("address[in]", address);
            writeInstructionType(w, "insn_type[out]", insn_type);
            writeDisassemblerStatus(w, "return", result);
        });
}

void VOKADisassemblerLogger::ReceiveModeName(uint32_t mode, char const* modename)
{
    logged(
        "VOKADisassemblerCB.ReceiveModeName", kReceiveModeName, false,
        [&] {
            if (vexal::VOKADisassemblerCB* const client = clientCallback_.load())
                client->ReceiveModeName(mode, modename);
        },
        [&](LogWriter& w) {
            w.writeNumber("mode[in]", mode);
            w.writeText("modename[out]", modename);
        });
}

void VOKADisassemblerLogger::ReceiveSourceReference(vexal::VOKALocation_t const& addr, char const* sourceFile,
                                                    uint32_t sourceLine)
{
    logged(
        "VOKADisassemblerCB.ReceiveSourceReference", kReceiveSourceReference, false,
        [&] {
            if (vexal::VOKADisassemblerCB* const client = clientCallback_.load())
                client->ReceiveSourceReference(addr, sourceFile, sourceLine);
        },
        [&](LogWriter& w) {
            w.writeMemAddress("addr[in]", addr);
            w.writeText("sourceFile[out]", sourceFile);
            w.writeNumber("sourceLine[in]", sourceLine);
        });
}

void VOKADisassemblerLogger::ReceiveDisassembly(vexal::VOKALocation_t const& addr, char const* opcodes,
                                                char const* disassembly)
{
    logged(
        "VOKADisassemblerCB.ReceiveDisassembly", kReceiveDisassembly, true,
        [&] {
            if (vexal::VOKADisassemblerCB* const client = clientCallback_.load())
                client->ReceiveDisassembly(addr, opcodes, disassembly);
        },
        [&](LogWriter& w) {
            w.writeMemAddress("addr[in]", addr);
            w.writeText("opcodes[out]", opcodes);
            w.writeText("disassembly[out]", disassembly);
        });
}

}  // namespace VOKA2Logger
