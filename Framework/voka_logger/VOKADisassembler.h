#ifndef FRAMEWORK_VOKA_LOGGER_VOKADISASSEMBLER_H
#define FRAMEWORK_VOKA_LOGGER_VOKADISASSEMBLER_H

// The disassembler a target hands out through VOKA::VOKAGetDisassembler, and
// the callback through which it delivers mode names, source references and
// disassembly lines to the debugger. Slot order is the declaration order.

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>

namespace vexal {

enum VOKADisassemblerType_t : uint32_t
{
    VOKA_DISASSEMBLER_TYPE_STANDARD = 0,
    VOKA_DISASSEMBLER_TYPE_SOURCELEVEL = 2,
    VOKA_DISASSEMBLER_TYPE_INTERPRETER = 3,
};

enum VOKADisassemblerStatus_t : uint32_t
{
    VOKA_DISASSEMBLER_STATUS_OK = 0,
    VOKA_DISASSEMBLER_STATUS_NO_INSTRUCTION = 1,
    VOKA_DISASSEMBLER_STATUS_ILLEGAL_ADDRESS = 2,
    VOKA_DISASSEMBLER_STATUS_ERROR = 3,
};

enum VOKADisassemblerInstructionType_t : uint32_t
{
    VOKA_DISASSEMBLER_INSTRUCTION_TYPE_NOCALL = 0,
    VOKA_DISASSEMBLER_INSTRUCTION_TYPE_CALL = 1,
};

/// Receives what a disassembler request delivers. Called by the disassembler,
/// on the requesting thread, from inside the request that was given it.
class VOKADisassemblerCB : public Plexon
{
public:
    VOKADisassemblerCB() = default;
    VOKADisassemblerCB(VOKADisassemblerCB const&) = default;
    VOKADisassemblerCB(VOKADisassemblerCB&&) = default;
    VOKADisassemblerCB& operator=(VOKADisassemblerCB const&) { return *this; }
    VOKADisassemblerCB& operator=(VOKADisassemblerCB&&) noexcept { return *this; }
    ~VOKADisassemblerCB() override;

    virtual void ReceiveModeName(uint32_t mode, char const* modename) = 0;
    virtual void ReceiveSourceReference(VOKALocation_t const& addr, char const* sourceFile, uint32_t sourceLine) = 0;
    virtual void ReceiveDisassembly(VOKALocation_t const& addr, char const* opcodes, char const* disassembly) = 0;
};

/// A target's disassembler. Requests that take a callback deliver their
/// results through it before they return.
class VOKADisassembler : public Plexon
{
public:
    VOKADisassembler() = default;
    VOKADisassembler(VOKADisassembler const&) = default;
    VOKADisassembler(VOKADisassembler&&) = default;
    VOKADisassembler& operator=(VOKADisassembler const&) { return *this; }
    VOKADisassembler& operator=(VOKADisassembler&&) noexcept { return *this; }
    ~VOKADisassembler() override;

    virtual VOKADisassemblerType_t GetType() = 0;
    virtual uint32_t GetModeCount() = 0;
    virtual void GetModeNames(VOKADisassemblerCB* callback) = 0;
    virtual uint32_t GetCurrentMode() = 0;
    /// The reference arrives through callback->ReceiveSourceReference.
    virtual VOKADisassemblerStatus_t GetSourceReferenceForAddress(VOKADisassemblerCB* callback,
                                                                  VOKALocation_t& address) = 0;
    virtual VOKADisassemblerStatus_t GetAddressForSourceReference(char const* sourceFile, uint32_t sourceLine,
                                                                  VOKALocation_t& address) = 0;
    /// At most desiredCount lines from address; nextAddr receives the address
    /// after the last one.
    virtual VOKADisassemblerStatus_t GetDisassembly(VOKADisassemblerCB* callback, VOKALocation_t const& address,
                                                    VOKALocation_t& nextAddr, uint32_t mode, uint32_t desiredCount) = 0;
    virtual VOKADisassemblerStatus_t GetInstructionType(VOKALocation_t const& address,
                                                        VOKADisassemblerInstructionType_t& insn_type) = 0;
};

}  // namespace vexal

#endif
