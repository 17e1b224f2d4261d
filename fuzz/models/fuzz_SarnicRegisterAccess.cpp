// Register-port accesses of a crypto accelerator, as software and debuggers
// make them, on a component whose registers start each input as built and
// whose master ports reach plain memories (system memory and the OTP
// device). The input is a sequence of 8-byte records:
//   bytes 0-1  offset (little-endian, below 0x4000: registers and OTP window)
//   bytes 2-5  the value written, or the caller's word of a read
//   byte 6     bit 0 write, bit 1 non-secure, bit 2 unprivileged, bit 3 debug,
//              bits 5:4 log2 of the access width, bit 6 sets both filter
//              flags of the register at the offset first
//   byte 7     beats - 1 (bits 1:0); bits 3:2 the target: 0 the register
//              port, 1 the code port (same fields), 2 "po_reset_n" and 3
//              "sys_rst_n" (value bit 0: Set)
// Checked: an access that is not one aligned word aborts and changes
// nothing; a register access the filter refuses leaves the register and the
// caller's word as they were; the code port takes no write. Transfer lengths
// written to the DIN and DOUT length registers are cut to 16 bits, so that
// one input cannot start a gigabyte of bus traffic.

#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "models/sarnic/Sarnic.h"
#include "models/sarnic/core/SarnicCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint64_t kSrcLliWord1 = 0xC2C;
constexpr std::uint64_t kDinSramBytesLen = 0xC34;
constexpr std::uint64_t kDstLliWord1 = 0xD2C;
constexpr std::uint64_t kDoutSramBytesLen = 0xD34;

std::unique_ptr<pv::BusSlave> makeMemory(char const* name)
{
    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave(name, nullptr, 0x10000, 3));
    slave->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    return slave;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

/// One component for the whole run, built at the first input: building one
/// per input would leave the fuzzer a few inputs a second.
struct Rig
{
    Rig() : memory(makeMemory("fuzz:ram")), otp(makeMemory("fuzz:otp")), unit("fuzz:cc", nullptr, zg::Params())
    {
        zg::Port::connectToWithResult(unit.getPort("wendra_m"), &memory->wendra_s);
        zg::Port::connectToWithResult(unit.getPort("wendra_nvm"), &otp->wendra_s);
        unit.getControlPort().init();
    }
    std::unique_ptr<pv::BusSlave> memory;
    std::unique_ptr<pv::BusSlave> otp;
    ns_Sarnic::Sarnic unit;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static Rig rig;
    ns_Sarnic::Sarnic& unit = rig.unit;
    SarnicCore& core = unit.core();
    // Every input starts from the values and open filters of a new core.
    core.resetRegisters();
    for (Sarnic_core::IndexEntry const& entry : core.offsetIndex()) {
        entry.reg->setSecureOnly(false);
        entry.reg->setPrivilegedOnly(false);
    }

    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint8_t const* record = data + at;
        std::uint64_t const offset = (record[0] | (record[1] << 8)) & 0x3FFFu;
        std::uint32_t value = 0;
        std::memcpy(&value, record + 2, sizeof value);
        std::uint8_t const flags = record[6];
        bool const write = (flags & 1) != 0;
        bool const secure = (flags & 2) == 0;
        bool const privileged = (flags & 4) == 0;
        bool const debug = (flags & 8) != 0;
        std::uint32_t const widthLog2 = (flags >> 4) & 3;
        std::uint32_t const beats = (record[7] & 3u) + 1;
        std::uint32_t const target = (record[7] >> 2) & 3u;
        if (target >= 2) {
            zg::Signal::State const state = (value & 1) != 0 ? zg::Signal::Set : zg::Signal::Clear;
            if (target == 2)
                unit.onPoResetN(state);
            else
                unit.onSysRstN(state);
            continue;
        }
        if (write && (offset == kSrcLliWord1 || offset == kDinSramBytesLen || offset == kDstLliWord1 ||
                      offset == kDoutSramBytesLen))
            value &= 0xFFFF;

        ns_Sarnic::IRegister* const reg = core.findRegister(offset);
        if (reg != nullptr && (flags & 0x40) != 0) {
            reg->setSecureOnly(true);
            reg->setPrivilegedOnly(true);
        }
        bool const refused =
            reg != nullptr && ((!secure && reg->isSecureOnly()) || (!privileged && reg->isPrivilegedOnly()));
        bool const wordAccess = widthLog2 == 2 && (offset & 3) == 0;
        std::uint32_t const before = reg != nullptr ? reg->getValue() : 0;

        pv::TransactionAttributes attributes;
        attributes.attributes = (secure ? 0 : pv::TransactionAttributes::kNonSecure) |
                                (privileged ? pv::TransactionAttributes::kPrivileged : 0);
        std::uint32_t buffer[8] = {value, value, value, value, value, value, value, value};
        pv::Tx_Result result;
        if (write) {
            pv::WriteTransaction tx;
            tx.address = offset;
            tx.widthLog2 = widthLog2;
            tx.beats = beats;
            tx.data = reinterpret_cast<std::uint8_t const*>(buffer);
            tx.attributes = &attributes;
            if (target == 1) {
                check((debug ? unit.codeDebugWrite(tx) : unit.codeWrite(tx)) == pv::Tx_Result(2));
                continue;
            }
            result = debug ? unit.slaveDebugWrite(tx) : unit.slaveWrite(tx);
        } else {
            pv::ReadTransaction tx;
            tx.address = offset;
            tx.widthLog2 = widthLog2;
            tx.beats = beats;
            tx.data = reinterpret_cast<std::uint8_t*>(buffer);
            tx.attributes = &attributes;
            if (target == 1) {
                static_cast<void>(debug ? unit.codeDebugRead(tx) : unit.codeRead(tx));
                continue;
            }
            result = debug ? unit.slaveDebugRead(tx) : unit.slaveRead(tx);
        }
        if (!wordAccess) {
            check(result == pv::Tx_Result(2));
            check(buffer[0] == value);
        }
        if (reg != nullptr && (refused || !wordAccess)) {
            check(reg->getValue() == before);
            check(buffer[0] == value);
        }
    }
    return 0;
}
