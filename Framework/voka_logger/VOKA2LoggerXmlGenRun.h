#ifndef FRAMEWORK_VOKA_LOGGER_VOKA2LOGGERXMLGENRUN_H
#define FRAMEWORK_VOKA_LOGGER_VOKA2LOGGERXMLGENRUN_H

#include "Framework/voka_logger/VOKALoggerXmlGenBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace VOKA2Logger {

/// The generator whose call elements span three lines and carry the calling
/// thread's id (and the address of a wrapped disassembler).
class VOKALoggerXmlGenRunBase : public VOKALoggerXmlGenBase
{
public:
    using VOKALoggerXmlGenBase::VOKALoggerXmlGenBase;

    /// openCallElementFor with no disassembler.
    void openCallElement(std::string_view callName) override;
    /// The start tag of the current call: name and call_num; call_time;
    /// threadId, and disassembler_address when it is not 0.
    virtual void openCallElementFor(std::string_view callName, std::uint64_t disassemblerAddress);
    /// enterCall, advanceCallNumber and openCallElement; the call's number.
    virtual std::uint32_t beginCall(std::string_view callName);
};

/// The generator of a VOKA call log ("VOKA 2.0"), reading register and
/// memory-space names from the logger's tables.
class VOKA2LoggerXmlGenRun : public VOKALoggerXmlGenRunBase
{
public:
    explicit VOKA2LoggerXmlGenRun(std::string fileBaseName);

    /// The tables (memory-space id and register number to name) that address
    /// and register records are named from; null for none. Not owned; read
    /// only while the generator writes.
    void setNameTables(std::map<std::uint32_t, std::string> const* memSpaceNameTable,
                       std::map<std::uint32_t, std::string> const* registerNameTable);
};

}  // namespace VOKA2Logger

#endif
