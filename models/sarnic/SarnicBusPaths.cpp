/*
 * Carries accesses in both directions: from the slave ports into the core and its registers, and
 * from the core out through the two masters. A register access first passes the core's hook, then
 * the register's own filter, and is traced at both stages; the debug view enters at the filter.
 * Code port accesses go to the core alone, and the core's transfers are cut into aligned generator
 * accesses. The paths share disableDevice_, tested before any work, and the trace sources of the
 * component.
 */
#include "Framework/pv/masters/TransactionGenerator.h"
#include "models/sarnic/Sarnic.h"
#include "models/sarnic/core/SarnicCore.h"

#include <cstring>

namespace ns_Sarnic {

namespace sarnic_paths_detail {

constexpr std::uint32_t kWidthWord = 2;

pv::Tx_Result ok()
{
    return pv::Tx_Result(1);
}
pv::Tx_Result abortResult()
{
    return pv::Tx_Result(2);
}

bool isSecure(std::uint32_t attributeWord)
{
    // The attribute bit marks the non-secure case, so a word of 0 means secure but, by the test
    // below, not privileged.
    return (attributeWord & pv::TransactionAttributes::kNonSecure) == 0;
}
bool isPrivileged(std::uint32_t attributeWord)
{
    return (attributeWord & pv::TransactionAttributes::kPrivileged) != 0;
}

/// Whether the register's filter lets the access through: not when it is not
/// secure to a secure-only register, nor when it is not privileged to a
/// privileged-only one.
bool admits(ns_Sarnic::IRegister const& reg, bool secure, bool privileged)
{
    return (secure || !reg.isSecureOnly()) && (privileged || !reg.isPrivilegedOnly());
}

/// An aligned 32-bit access: the only kind the register port takes.
bool isRegisterAccess(std::uint32_t widthLog2, std::uint64_t address)
{
    // Width code 2 means 1 << 2 = 4 bytes. Address 0x1004 passes, while 0x1006 leaves 2 in the low
    // bits and is refused.
    return widthLog2 == kWidthWord && (address & 3) == 0;
}

/// Bytes of one beat; 0 for a width code the bus library never hands on.
std::uint32_t beatBytes(std::uint32_t widthLog2)
{
    // The bound keeps the shift defined, as shifting a 32-bit value by 32 or more is not. Code 3
    // gives 8 bytes.
    return widthLog2 < 8 ? 1u << widthLog2 : 0;
}

std::uint32_t firstWord(std::uint8_t const* data)
{
    // Absent data counts as 0. memcpy reads the word without requiring the byte pointer to be
    // aligned, in the host's byte order.
    std::uint32_t word = 0;
    if (data != nullptr)
        std::memcpy(&word, data, sizeof word);
    return word;
}

/// One request of the core as single generator accesses: the widest of 8,
/// 4, 2 and 1 bytes that fits the remaining length and the address's
/// alignment, never growing again. Stops at the first failing access.
bool generatorTransfer(pv::TransactionGenerator& generator, bool read, std::uint64_t address, std::uint8_t* data,
                       std::uint32_t length)
{
    // Starts at 8 bytes and only shrinks. 15 bytes at 0x1000 go out as 8, 4, 2 and 1; 12 bytes at
    // 0x1004 go out as three accesses of 4, since 0x1004 is not a multiple of 8 and the width
    // stays at 4 afterwards.
    std::int32_t log2Width = 3;
    std::uint32_t done = 0;
    // A length of 0 makes no access and counts as success.
    while (done != length) {
        std::uint32_t const width = 1u << log2Width;
        std::uint64_t const at = address + done;
        // The width cannot fall below 1 byte: inside the loop at least one byte remains and each
        // address is a multiple of 1, so this test fails at log2Width 0 and the loop ends.
        if (length - done < width || (at & (width - 1)) != 0) {
            --log2Width;
            continue;
        }
        bool const moved = read ? generator.read(at, log2Width, data + done, false, nullptr)
                                : generator.write(at, log2Width, data + done, false, nullptr);
        // Accesses already made are not undone, so a failed request may have moved its first part.
        if (!moved)
            return false;
        done += width;
    }
    return true;
}

}  // namespace sarnic_paths_detail

using namespace sarnic_paths_detail;

pv::Tx_Result Sarnic::slaveRead(pv::ReadTransaction transaction)
{
    // The bus and debug entries differ only in this flag, which reaches the core's hook; the code
    // port entries do the same.
    return busRead(transaction, false);
}

pv::Tx_Result Sarnic::slaveDebugRead(pv::ReadTransaction transaction)
{
    return busRead(transaction, true);
}

pv::Tx_Result Sarnic::slaveWrite(pv::WriteTransaction transaction)
{
    return busWrite(transaction, false);
}

pv::Tx_Result Sarnic::slaveDebugWrite(pv::WriteTransaction transaction)
{
    return busWrite(transaction, true);
}

pv::Tx_Result Sarnic::codeRead(pv::ReadTransaction transaction)
{
    return codePortRead(transaction, false);
}

pv::Tx_Result Sarnic::codeDebugRead(pv::ReadTransaction transaction)
{
    return codePortRead(transaction, true);
}

pv::Tx_Result Sarnic::codeWrite(pv::WriteTransaction transaction)
{
    return codePortWrite(transaction, false);
}

pv::Tx_Result Sarnic::codeDebugWrite(pv::WriteTransaction transaction)
{
    return codePortWrite(transaction, true);
}

pv::Tx_Result Sarnic::busRead(pv::ReadTransaction const& transaction, bool debug)
{
    if (disableDevice_)
        return ok();
    std::uint64_t const address = transaction.address;
    // Refused before the core or a trace source hears of it.
    if (!isRegisterAccess(transaction.widthLog2, address))
        return abortResult();
    std::uint32_t const attributes = transaction.attributeWord();
    bool const secure = isSecure(attributes);
    bool const privileged = isPrivileged(attributes);
    // The hook gets the transaction's buffer and may fill it, which is how an offset without a
    // register can deliver data.
    bool const allowed = core_->onBusRead(address, transaction.data, 4, secure, privileged, debug);
    traces_.interface_wendra_s.fire(allowed, true, address, 4);
    // Taken after the hook, so its data becomes the result unless a register read replaces it.
    std::uint32_t value = firstWord(transaction.data);
    // Called even after a refusal, so that the register trace records the refused access.
    readRegisterFiltered(address, value, secure, privileged, allowed);
    if (!allowed)
        return abortResult();
    return transaction.setReturnData32(value);
}

pv::Tx_Result Sarnic::busWrite(pv::WriteTransaction const& transaction, bool debug)
{
    if (disableDevice_)
        return ok();
    std::uint64_t const address = transaction.address;
    if (!isRegisterAccess(transaction.widthLog2, address))
        return abortResult();
    std::uint32_t const attributes = transaction.attributeWord();
    bool const secure = isSecure(attributes);
    bool const privileged = isPrivileged(attributes);
    // The length covers the whole burst: 4 beats give 16 bytes.
    bool const allowed = core_->onBusWrite(address, transaction.data, transaction.beats * 4, secure, privileged, debug);
    traces_.interface_wendra_s.fire(allowed, false, address, 4);
    writeRegisterFiltered(address, firstWord(transaction.data), secure, privileged, allowed);
    // The bus is told OK even when the hook refused: the refusal is the
    // register's trace status.
    return ok();
}

pv::Tx_Result Sarnic::codePortRead(pv::ReadTransaction const& transaction, bool debug)
{
    if (disableDevice_)
        return ok();
    // A debug access counts as one beat. With width code 3 and 2 beats, a bus read covers 8 * 2 =
    // 16 bytes and a debug read 8.
    std::uint32_t const size = beatBytes(transaction.widthLog2) * (debug ? 1 : transaction.beats);
    std::uint32_t const attributes = transaction.attributeWord();
    bool const done = core_->onCodeRead(transaction.address, transaction.data, size, isSecure(attributes),
                                        isPrivileged(attributes), debug);
    traces_.interface_wendra_code.fire(done, true, transaction.address, size);
    return done ? ok() : abortResult();
}

pv::Tx_Result Sarnic::codePortWrite(pv::WriteTransaction const& transaction, bool debug)
{
    if (disableDevice_)
        return ok();
    std::uint32_t const size = beatBytes(transaction.widthLog2) * (debug ? 1 : transaction.beats);
    std::uint32_t const attributes = transaction.attributeWord();
    // The core's answer serves only as the status in the trace; it does not change the result on
    // the bus.
    bool const done = core_->onCodeWrite(transaction.address, transaction.data, size, isSecure(attributes),
                                         isPrivileged(attributes), debug);
    traces_.interface_wendra_code.fire(done, false, transaction.address, size);
    // The code view is read-only, whatever the core answers.
    return abortResult();
}

void Sarnic::readRegisterTraced(std::uint64_t offset, std::uint32_t& value, bool secure, bool privileged)
{
    // No slave hook takes part here, so allowed is true and the register's filter alone decides.
    readRegisterFiltered(offset, value, secure, privileged, true);
}

void Sarnic::writeRegisterTraced(std::uint64_t offset, std::uint32_t value, bool secure, bool privileged)
{
    writeRegisterFiltered(offset, value, secure, privileged, true);
}

void Sarnic::readRegisterFiltered(std::uint64_t offset, std::uint32_t& value, bool secure, bool privileged,
                                  bool allowed)
{
    ns_Sarnic::IRegister* const reg = core_->findRegister(offset);
    // An offset without a register leaves value alone and fires no register event.
    if (reg == nullptr)
        return;
    // Both the hook and the filter must agree. A secure but unprivileged access to a
    // privileged-only register has performed false even when the hook allowed it.
    bool const performed = allowed && admits(*reg, secure, privileged);
    if (performed)
        value = core_->readRegister(static_cast<std::uint32_t>(offset));
    // Testing first avoids building the toString text when nobody listens. The text is a temporary
    // that lives only until the call ends, so a receiver has to copy it to keep it.
    if (traces_.registerRead.isArmed())
        traces_.registerRead.fire(performed, offset, secure, privileged, value, reg->toString().c_str());
}

void Sarnic::writeRegisterFiltered(std::uint64_t offset, std::uint32_t value, bool secure, bool privileged,
                                   bool allowed)
{
    ns_Sarnic::IRegister* const reg = core_->findRegister(offset);
    if (reg == nullptr)
        return;
    bool const performed = allowed && admits(*reg, secure, privileged);
    // The write comes before the trace, so getValue and toString below show the register's content
    // after it, or the old content when the write was refused.
    if (performed)
        core_->writeRegister(static_cast<std::uint32_t>(offset), value);
    if (traces_.registerWrite.isArmed())
        traces_.registerWrite.fire(performed, offset, secure, privileged, value, reg->getValue(),
                                   reg->toString().c_str());
}

bool Sarnic::dmaAccess(bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length)
{
    // Unlike the slave paths, which answer OK when disabled, a master request reports failure, and
    // no event is fired.
    if (disableDevice_)
        return false;
    bool const done = generatorTransfer(*dmaGenerator_, read, address, data, length);
    // Fired once after the transfer, also when it failed, with the requested length and not the
    // part that was moved.
    traces_.interface_wendra_m.fire(done, read, address, length);
    return done;
}

bool Sarnic::nvmAccess(bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length)
{
    if (disableDevice_)
        return false;
    // Same splitting and tracing as for DMA, but through the generator on wendra_nvm, so the two
    // kinds of traffic leave on separate ports.
    bool const done = generatorTransfer(*nvmGenerator_, read, address, data, length);
    traces_.interface_wendra_nvm.fire(done, read, address, length);
    return done;
}

}  // namespace ns_Sarnic
