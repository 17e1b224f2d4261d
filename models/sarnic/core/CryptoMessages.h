#ifndef MODELS_SARNIC_CORE_CRYPTOMESSAGES_H
#define MODELS_SARNIC_CORE_CRYPTOMESSAGES_H

#include <functional>

// Run-log texts of the crypto accelerator's algorithm layer and public-key
// accelerator, each exactly as the system reports it.

namespace ns_Sarnic {
namespace msg {

constexpr char const kPkaClockDisabled[] = "PKA operation ignored as PKA Clock is Disabled";
constexpr char const kPkaNotSupported[] = "PKA command not supported";
constexpr char const kPkaModinvInvalid[] = "Invaid Operation for MODINV instr";
constexpr char const kPkaOutsideSram[] = "PKA operand outside PKA SRAM";
/// Arguments: word address, data word.
constexpr char const kPkaPortWrite[] = " Write : Address = %x data = %x";
constexpr char const kPkaPortRead[] = " Read : Address = %x data = %x";

constexpr char const kAesClockDisabled[] = "AES operation ignored as AES Clock is Disabled";
constexpr char const kHashClockDisabled[] = "HASH operation ignored as HASH Clock is Disabled";
constexpr char const kChachaClockDisabled[] = "CHACHA operation ignored as CHACHA Clock is Disabled";
constexpr char const kGhashRemoved[] =
    "GHASH operation ignored as GHASH is Disabled by configuration parameter REMOVE_GHASH_ENGINE";
// The pieces of a hash step's run-log text; register texts and numbers go
// between them.
constexpr char const kHashXorDin[] = " XOR DATA IN = ";
constexpr char const kHashMd5[] = "MD5 : Size = ";
constexpr char const kHashSha1[] = "SHA 1 : Size = ";
constexpr char const kHashSha256[] = "SHA 256 : Size = ";
constexpr char const kHashSha224[] = "SHA 224 : Size = ";
constexpr char const kHashIsFirst[] = "is_first = ";
constexpr char const kHashIsLast[] = " is_last = ";
constexpr char const kHashCurLen0[] = " hash_hash_cur_len_0 = ";
constexpr char const kHashCurLen1[] = " hash_hash_cur_len_1 = ";

// Names of library calls, reported with reportLibraryFailure.
constexpr char const kPkaAddInt[] = "pka_add_op: mbedtls_mpi_add_int";
constexpr char const kPkaAddAbs[] = "pka_add_op: mbedtls_mpi_add_abs";
constexpr char const kPkaAddMod[] = "pka_add_op: mbedtls_mpi_mod_mpi";
constexpr char const kPkaSubInt[] = "pka_sub_op: mbedtls_mpi_sub_int";
constexpr char const kPkaSubMpi[] = "pka_sub_op: mbedtls_mpi_sub_mpi";
constexpr char const kPkaSubMod[] = "pka_sub_op: mbedtls_mpi_mod_mpi";
constexpr char const kPkaMulMul[] = "pka_mullow_op: mbedtls_mpi_mul_mpi";
constexpr char const kPkaMulAddAbs[] = "pka_mullow_op: mbedtls_mpi_add_abs";
constexpr char const kPkaMulMod[] = "pka_mullow_op: mbedtls_mpi_mod_mpi";
constexpr char const kPkaMulMulInt[] = "pka_mullow_op: mbedtls_mpi_mul_int";
constexpr char const kPkaDiv[] = "pka_division_op: mbedtls_mpi_div_mpi";
constexpr char const kPkaExp[] = "pka_modexp_op: mbedtls_mpi_exp_mod";
constexpr char const kPkaGcd[] = "pka_modinv_op: mbedtls_mpi_gcd";
constexpr char const kPkaInv[] = "pka_modinv_op: mbedtls_mpi_inv_mod";
constexpr char const kPkaReduction[] = "pka_reduction_op: mbedtls_mpi_mod_mpi";

/// Arguments: the length and the bus address of a failed transfer of the
/// DMA master.
constexpr char const kDmaReadFailed[] = "DIN Failed to read memory, bus error in %u bytes at 0x%llx";
constexpr char const kDmaWriteFailed[] = "DOUT Failed to write memory, bus error in %u bytes at 0x%llx";
/// Argument: the digest operation ("sha256").
constexpr char const kHashBlockLost[] =
    "%s: state restored inside a block whose first bytes belong to another message, the digest will be wrong";
/// Arguments: the operation ("aesCbc") and the library function it called.
constexpr char const kLibraryCall[] = "%s: %s";

}  // namespace msg

/// (type, message) as the core's run log takes it: type true for failures.
using CryptoRunLog = std::function<void(bool, char const*)>;
/// Whether the run log's consumer records operation logs (type false) now;
/// empty for always.
using CryptoRunLogArmed = std::function<bool()>;

/// Whether an operation log is worth building: texts that cost time (the
/// hash steps', the PKA data port's) are built only while this holds.
inline bool operationLogWanted(CryptoRunLog const& log, CryptoRunLogArmed const& armed)
{
    return log && (!armed || armed());
}

/// Reports a refused library call with TYPE 1: `name`, " failed. Error code ",
/// `code` as a signed decimal number and ".". Nothing when `log` is empty.
/// Allocates nothing.
void reportLibraryFailure(CryptoRunLog const& log, char const* name, int code);

}  // namespace ns_Sarnic

#endif
