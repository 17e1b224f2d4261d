#include "Framework/voka_logger/VOKA2LoggerXmlGenRun.h"

#include "Framework/voka_logger/Messages.h"
#include "Framework/zg/support/OSSync.h"

#include <utility>

namespace VOKA2Logger {

void VOKALoggerXmlGenRunBase::openCallElement(std::string_view callName)
{
    openCallElementFor(callName, 0);
}

void VOKALoggerXmlGenRunBase::openCallElementFor(std::string_view callName, std::uint64_t disassemblerAddress)
{
    writeIndent(true);
    ++depth_;
    put('<');
    putName(callName);
    put(" call_num=\"");
    putDecimal(callNumber_);
    put("\"\n");
    writeElapsedTime("call_time", false);
    put('\n');
    writeIndent(false);
    put(" threadId=\"");
    putDecimal(os_current_thread_id());
    put('"');
    if (disassemblerAddress != 0) {
        put(" disassembler_address=\"0x");
        putHex(disassemblerAddress, 16);
        put('"');
    }
    put(">\n");
}

std::uint32_t VOKALoggerXmlGenRunBase::beginCall(std::string_view callName)
{
    enterCall(callName);
    advanceCallNumber();
    openCallElement(callName);
    return getCallNumber();
}

VOKA2LoggerXmlGenRun::VOKA2LoggerXmlGenRun(std::string fileBaseName)
    : VOKALoggerXmlGenRunBase(std::move(fileBaseName), msg::kVersionText)
{
}

void VOKA2LoggerXmlGenRun::setNameTables(std::map<std::uint32_t, std::string> const* memSpaceNameTable,
                                         std::map<std::uint32_t, std::string> const* registerNameTable)
{
    memSpaceNames_ = memSpaceNameTable;
    registerNames_ = registerNameTable;
}

}  // namespace VOKA2Logger
