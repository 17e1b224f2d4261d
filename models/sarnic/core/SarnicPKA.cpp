/*
 * Runs big-number commands on operands that live in a word-addressed SRAM. The port functions move
 * single words in and out of that SRAM, while pka_execute takes one command, passes it to the
 * handler for its opcode and packs flags_ into the returned status word. A handler turns register
 * numbers into SRAM positions through Operands, computes in bignums of its own or word by word,
 * and writes the result back last. The memory map, the size registers and the numbers_ selection
 * must therefore be set before a command is run. A command that fails a window check or a library
 * call is reported and leaves the SRAM as it was.
 */
#include "models/sarnic/core/SarnicPKA.h"

#include "models/sarnic/core/CryptoMessages.h"
#include "models/sarnic/core/Register.h"

#include <cstdio>
#include <cstring>
#include <mbedtls/bignum.h>

// Windows hand SRAM words to the library as its limbs: two words per limb,
// the lower word first.
static_assert(sizeof(mbedtls_mpi_uint) == 8, "the PKA windows need 64-bit bignum limbs");
// On a little-endian host two adjacent 32-bit words, lower word first, have the same bytes as one
// 64-bit limb, so a window needs no conversion. On a big-endian host the two halves of each limb
// would be swapped.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the PKA windows need a little-endian host");

namespace {

// These values are matched against the command's opcode and also come back in the status word from
// bit 16 up, so they are part of the interface and can't be renumbered freely.
constexpr std::uint32_t kOpNop = 0;
constexpr std::uint32_t kOpAdd = 4;
constexpr std::uint32_t kOpSub = 5;
constexpr std::uint32_t kOpModAdd = 6;
constexpr std::uint32_t kOpModSub = 7;
constexpr std::uint32_t kOpAnd = 8;
constexpr std::uint32_t kOpOr = 9;
constexpr std::uint32_t kOpXor = 10;
constexpr std::uint32_t kOpShr0 = 12;
constexpr std::uint32_t kOpShr1 = 13;
constexpr std::uint32_t kOpShl0 = 14;
constexpr std::uint32_t kOpShl1 = 15;
constexpr std::uint32_t kOpMulLow = 16;
constexpr std::uint32_t kOpModMul = 17;
constexpr std::uint32_t kOpModMulN = 18;
constexpr std::uint32_t kOpModExp = 19;
constexpr std::uint32_t kOpDiv = 20;
constexpr std::uint32_t kOpModInv = 21;
constexpr std::uint32_t kOpMulHigh = 23;
constexpr std::uint32_t kOpModMlac = 24;
constexpr std::uint32_t kOpModMlacNr = 25;
constexpr std::uint32_t kOpReduction = 27;

/// The switches of the one multiplication behind six opcodes.
struct Multiplication
{
    // Key of the row: pka_execute scans the table for it, so each multiplication opcode listed in
    // its switch needs a row here, or the command would silently do nothing.
    std::uint32_t opcode;
    // Adds a third operand, whose register number arrives in the tag argument, to the product
    // before any reduction.
    bool accumulate;
    bool modular;
    // Picks the upper part of the plain product instead of the lower one; it is looked at only
    // when modular is false.
    bool high;
    // Allows a result that is not fully reduced, and also writes the true residue to the T0
    // register's window.
    bool nVariant;
};
constexpr Multiplication kMultiplications[] = {
    {kOpMulLow, false, false, false, false}, {kOpMulHigh, false, false, true, false},
    {kOpModMul, false, true, false, false},  {kOpModMulN, false, true, false, true},
    {kOpModMlac, true, true, false, false},  {kOpModMlacNr, true, true, false, true},
};

constexpr std::uint32_t kRegisters = 32;
// Register numbers 0 to 31 name a window. Where an operation allows it, bit 5 in operand B marks
// an immediate held in the low five bits (35 means the constant 3), and bit 5 in R means that no
// result is stored.
constexpr std::uint32_t kBit5 = 32;

/// A result bignum of the library's own, released at scope exit.
class Result
{
public:
    // Initialising first lets the destructor run on every early return, even when the library
    // never wrote to the value.
    Result() { mbedtls_mpi_init(&value); }
    ~Result() { mbedtls_mpi_free(&value); }
    // A copied mbedtls_mpi would share the limb pointer, and both destructors would then free the
    // same memory.
    Result(Result const&) = delete;
    Result& operator=(Result const&) = delete;
    mbedtls_mpi value;
};

/// A library bignum over `limbs` limbs of SRAM from word `first`: input only,
/// never freed, grown or written by the library.
mbedtls_mpi window(std::uint32_t* sram, std::uint32_t first, std::uint32_t limbs)
{
    mbedtls_mpi view;
    mbedtls_mpi_init(&view);
    view.s = 1;
    view.n = limbs;
    // No data is copied: the view reads the live SRAM. Results therefore go to a separate bignum
    // first, which is what lets a destination register name the same window as an operand.
    view.p = reinterpret_cast<mbedtls_mpi_uint*>(sram + first);
    return view;
}

// Windows have a fixed limb count and library results may carry spare limbs, so x.n says nothing
// about the size of the value. Limbs {5, 0, 0} give 1, and a zero value or an empty bignum gives
// 0.
std::size_t significantLimbs(mbedtls_mpi const& x)
{
    std::size_t n = x.n;
    while (n > 0 && x.p[n - 1] == 0)
        --n;
    return n;
}

bool isZero(mbedtls_mpi const& x)
{
    return significantLimbs(x) == 0;
}

/// Copies the significant bytes of `x` from its limb `from` on, at most
/// `limit`, to `to`.
void copyLimbs(void* to, mbedtls_mpi const& x, std::size_t from, std::size_t limit)
{
    // The early return below also keeps have - from from wrapping around, and avoids a memcpy from
    // the null limb pointer of an empty bignum.
    std::size_t const have = significantLimbs(x);
    if (have <= from)
        return;
    // Only significant limbs are copied and the rest of the destination is left alone, so a caller
    // that needs leading zeros must clear the area beforehand.
    std::size_t const bytes = 8 * (have - from);
    std::memcpy(to, x.p + from, bytes < limit ? bytes : limit);
}

}  // namespace

/// The window checks of one command: each call names a register number and
/// the extent of its window in words and gives the window's first word; a
/// number past 31 or an extent past the SRAM makes the whole command invalid.
template <class R>
class SarnicPKA<R>::Operands
{
public:
    // Use one object per command: request all the windows, then test valid() once before touching
    // the SRAM.
    explicit Operands(SarnicPKA const& pka) : pka_(pka) {}

    std::uint32_t at(std::uint32_t reg, std::uint64_t words)
    {
        // The returned 0 is only a placeholder. The failure is remembered in valid_, which later
        // good windows do not reset.
        if (reg >= kRegisters) {
            valid_ = false;
            return 0;
        }
        std::uint32_t const first = pka_.memoryMap_[reg]->getValue();
        // words is 64 bits wide, so the sum can't wrap: a register value of 0xFFFFFFFF plus 2
        // words stays above the SRAM size instead of becoming 1.
        if (first + words > kSramWords)
            valid_ = false;
        return first;
    }
    bool valid() const { return valid_; }

private:
    SarnicPKA const& pka_;
    bool valid_ = true;
};

template <class R>
void SarnicPKA<R>::report(char const* text) const
{
    // runLog_ may be empty, and the message is then dropped. Reports pass true as the first
    // argument, the port log lines pass false.
    if (runLog_)
        runLog_(true, text);
}

template <class R>
void SarnicPKA<R>::pka_report_error(char const* name, int code) const
{
    ns_Sarnic::reportLibraryFailure(runLog_, name, code);
}

template <class R>
std::uint32_t SarnicPKA<R>::sizeBits(std::uint32_t len) const
{
    // The command carries an index, not a size: the low three bits select one of eight size
    // registers, whose value is in bits.
    return lengths_[len & 7]->getValue();
}

namespace {

std::uint32_t limbsOf(std::uint32_t bits)
{
    // Rounds up without computing bits + 63, which could overflow. 256 bits give 4 limbs, 257 give
    // 5; 0 is handled apart because bits - 1 would wrap.
    return bits == 0 ? 0 : (bits - 1) / 64 + 1;
}

/// Words spanned by `bytes` bytes.
std::uint64_t wordsOf(std::uint64_t bytes)
{
    // Used for windows one byte longer than whole limbs: with 4 limbs, 8 * 4 + 1 = 33 bytes take 9
    // words.
    return (bytes + 3) / 4;
}

}  // namespace

template <class R>
void SarnicPKA<R>::store(mbedtls_mpi const& x, std::uint32_t first, std::uint32_t clear, std::uint32_t limit)
{
    auto* const bytes = reinterpret_cast<std::uint8_t*>(sram_ + first);
    // The clear comes before the copy because copyLimbs writes no leading zeros. For the same
    // reason x must not be a window onto the destination, as it would be wiped before it is read;
    // the handlers pass bignums of their own.
    std::memset(bytes, 0, clear);
    copyLimbs(bytes, x, 0, limit);
}

template <class R>
std::uint32_t SarnicPKA<R>::pka_execute(std::uint32_t opcode, std::uint32_t len, std::uint32_t regA, std::uint32_t regB,
                                        std::uint32_t regR, std::uint32_t tag)
{
    // tag has two meanings: for the accumulating multiplications it is the register number of the
    // addend, for shifts it gives the whole-word part of the distance.
    switch (opcode) {
    case kOpNop:
        break;
    case kOpAdd:
    case kOpModAdd:
        pka_add_op(regA, regB, regR, len, opcode == kOpModAdd);
        break;
    case kOpSub:
    case kOpModSub:
        pka_sub_op(regA, regB, regR, len, opcode == kOpModSub);
        break;
    case kOpAnd:
        pka_and_op(regA, regB, regR, len);
        break;
    case kOpOr:
        pka_or_op(regA, regB, regR, len);
        break;
    case kOpXor:
        pka_xor_op(regA, regB, regR, len);
        break;
    case kOpShr0:
    case kOpShr1:
    case kOpShl0:
    case kOpShl1:
        pka_shift_op(opcode, regA, regB, regR, tag, len);
        break;
    case kOpMulLow:
    case kOpMulHigh:
    case kOpModMul:
    case kOpModMulN:
    case kOpModMlac:
    case kOpModMlacNr:
        // The six opcodes share one handler. The matching table row supplies its switches, and
        // since opcodes are unique in the table the handler runs once.
        for (Multiplication const& m : kMultiplications)
            if (m.opcode == opcode)
                pka_mullow_op(regA, regB, tag, regR, len, m.accumulate, m.modular, m.high, m.nVariant);
        break;
    case kOpModExp:
        pka_modexp_op(regA, regB, regR, len);
        break;
    case kOpDiv:
        pka_division_op(regA, regB, regR, len);
        break;
    case kOpModInv:
        pka_modinv_op(regA, regB, regR, len);
        break;
    case kOpReduction:
        pka_reduction_op(regA, regR, len);
        break;
    default:
        report(ns_Sarnic::msg::kPkaNotSupported);
        break;
    }
    // Reached for unsupported opcodes and failed commands too. Handlers return nothing, so the
    // status word shows whatever flags_ holds at this point, including flags the current operation
    // did not touch.
    flags_.lastOpcode = opcode;
    Flags const& f = flags_;
    // For example, a subtraction (opcode 5) that leaves only ALU_OUT_ZERO and ALU_CARRY set
    // returns 0x50000 + 0x1000 + 0x200 = 0x51200.
    return (opcode << 16) | (f.MODINV_OF_ZERO << 15) | (f.DIV_BY_ZERO << 14) | (f.ALU_MODOVRFLW << 13) |
           (f.ALU_OUT_ZERO << 12) | (f.ALU_SUB_IS_ZERO << 11) | (f.ALU_CARRY_MOD << 10) | (f.ALU_CARRY << 9) |
           (f.ALU_SIGN_OUT << 8) | (f.ALU_LSB_4BITS << 4) | f.ALU_MSB_4BITS;
}

template <class R>
void SarnicPKA<R>::pka_add_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len,
                              bool modular)
{
    std::uint32_t const limbs = limbsOf(sizeBits(len));
    Operands at(*this);
    // Each limb is two SRAM words, hence the factor 2 in the extents. Immediate and discarded
    // operands skip the check, since their numbers above 31 would make the command invalid.
    std::uint32_t const a = at.at(regA, 2 * limbs);
    bool const immediate = (regB & kBit5) != 0;
    std::uint32_t const b = immediate ? 0 : at.at(regB, 2 * limbs);
    bool const discard = (regR & kBit5) != 0;
    std::uint32_t const r = discard ? 0 : at.at(regR, 2 * limbs);
    std::uint32_t const n = modular ? at.at(numbers_.N, 2 * limbs) : 0;
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);

    mbedtls_mpi const A = window(sram_, a, limbs);
    Result x;
    if (immediate) {
        if (int const rc = mbedtls_mpi_add_int(&x.value, &A, regB & 31); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaAddInt, rc);
    } else {
        mbedtls_mpi const B = window(sram_, b, limbs);
        if (int const rc = mbedtls_mpi_add_abs(&x.value, &A, &B); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaAddAbs, rc);
    }
    Result m;
    if (modular) {
        mbedtls_mpi const N = window(sram_, n, limbs);
        // Reduction uses a second bignum because the carry flag below still needs the unreduced
        // sum. A zero N makes the library fail here, before anything is stored.
        if (int const rc = mbedtls_mpi_mod_mpi(&m.value, &x.value, &N); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaAddMod, rc);
    }
    if (!discard)
        store(modular ? m.value : x.value, r, 8 * limbs, 8 * limbs);
    // The carry shows in the sum's length: with one limb, 0xFFFFFFFFFFFFFFFF + 1 needs two limbs,
    // so the flag is 1 while the stored limb is 0.
    flags_.ALU_CARRY = significantLimbs(x.value) > limbs ? 1 : 0;
    if (isZero(x.value))
        flags_.ALU_OUT_ZERO = 1;
}

template <class R>
void SarnicPKA<R>::pka_sub_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len,
                              bool modular)
{
    std::uint32_t const limbs = limbsOf(sizeBits(len));
    Operands at(*this);
    // A of 32 is the constant 0; B is then read at the full size too.
    bool const zeroA = regA == kBit5;
    std::uint32_t const a = zeroA ? 0 : at.at(regA, 2 * limbs);
    bool const immediate = (regB & kBit5) != 0;
    std::uint32_t const b = immediate ? 0 : at.at(regB, 2 * limbs);
    bool const discard = (regR & kBit5) != 0;
    std::uint32_t const r = discard ? 0 : at.at(regR, 2 * limbs);
    std::uint32_t const n = modular ? at.at(numbers_.N, 2 * limbs) : 0;
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);

    // With zeroA the window has no limbs, which the library treats as the value 0, so the
    // placeholder position in a is never read.
    mbedtls_mpi const A = window(sram_, a, zeroA ? 0 : limbs);
    Result x;
    if (immediate) {
        if (int const rc = mbedtls_mpi_sub_int(&x.value, &A, regB & 31); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaSubInt, rc);
    } else {
        mbedtls_mpi const B = window(sram_, b, limbs);
        if (int const rc = mbedtls_mpi_sub_mpi(&x.value, &A, &B); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaSubMpi, rc);
    }
    bool const negative = x.value.s < 0 && !isZero(x.value);
    if (modular) {
        Result m;
        mbedtls_mpi const N = window(sram_, n, limbs);
        // The library gives a residue from 0 to N - 1 even for a negative difference: 3 - 5 with N
        // = 7 stores 5.
        if (int const rc = mbedtls_mpi_mod_mpi(&m.value, &x.value, &N); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaSubMod, rc);
        if (!discard)
            store(m.value, r, 8 * limbs, 8 * limbs);
    } else if (!discard) {
        // The difference modulo 2^(64 limbs), in two's complement.
        store(x.value, r, 8 * limbs, 8 * limbs);
        // store wrote only the magnitude, as the limbs carry no sign. Inverting every word and
        // adding 1 gives two's complement: for 3 - 5 in one limb the words 2, 0 become 0xFFFFFFFE,
        // 0xFFFFFFFF.
        if (negative) {
            std::uint64_t carry = 1;
            for (std::uint32_t i = 0; i < 2 * limbs; ++i) {
                // The inverted word is cut to 32 bits before the 64-bit addition, so a carry lands
                // exactly in bit 32 and moves on to the next word.
                std::uint64_t const word = static_cast<std::uint32_t>(~sram_[r + i]) + carry;
                sram_[r + i] = static_cast<std::uint32_t>(word);
                carry = word >> 32;
            }
        }
    }
    // The flag is an inverted borrow: 5 - 3 gives 1 and 3 - 5 gives 0. It follows the raw
    // difference, also in the modular form.
    flags_.ALU_CARRY = negative ? 0 : 1;
    flags_.ALU_SUB_IS_ZERO = !modular && negative ? 1 : 0;
    flags_.ALU_SIGN_OUT = flags_.ALU_SUB_IS_ZERO;
    flags_.ALU_OUT_ZERO = isZero(x.value) ? 1 : 0;
}

template <class R>
void SarnicPKA<R>::pka_mullow_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t tag, std::uint32_t regR,
                                 std::uint32_t len, bool accumulate, bool modular, bool high, bool nVariant)
{
    std::uint32_t const limbs = limbsOf(sizeBits(len));
    // Modular operands and results get one extra limb because the N variants may leave a value
    // between N and 2N, which can outgrow N's own limbs and be fed back in as an operand.
    std::uint32_t const operandLimbs = modular ? limbs + 1 : limbs;
    Operands at(*this);
    std::uint32_t const a = at.at(regA, 2 * operandLimbs);
    std::uint32_t const b = at.at(regB, 2 * operandLimbs);
    std::uint32_t const c = accumulate ? at.at(tag, 2 * (limbs + 1)) : 0;
    std::uint32_t const r = at.at(regR, 2 * operandLimbs);
    std::uint32_t const n = modular ? at.at(numbers_.N, 2 * limbs) : 0;
    std::uint32_t const t0 = nVariant ? at.at(numbers_.T0, wordsOf(8 * limbs + 1)) : 0;
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);

    mbedtls_mpi const A = window(sram_, a, operandLimbs);
    mbedtls_mpi const B = window(sram_, b, operandLimbs);
    Result x;
    if (int const rc = mbedtls_mpi_mul_mpi(&x.value, &A, &B); rc != 0)
        return pka_report_error(ns_Sarnic::msg::kPkaMulMul, rc);
    if (accumulate) {
        mbedtls_mpi const C = window(sram_, c, limbs + 1);
        if (int const rc = mbedtls_mpi_add_abs(&x.value, &x.value, &C); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaMulAddAbs, rc);
    }
    if (!modular) {
        // Clearing R is allowed only now that the product is held in x, since R may share its
        // window with A or B. The store helpers then copy just the significant limbs.
        std::memset(sram_ + r, 0, std::size_t{8} * limbs);
        if (high)
            pka_store_high(x.value, r, sizeBits(len));
        else
            pka_store_low(x.value, r, sizeBits(len));
        return;
    }
    mbedtls_mpi const N = window(sram_, n, limbs);
    Result d;
    if (int const rc = mbedtls_mpi_mod_mpi(&d.value, &x.value, &N); rc != 0)
        return pka_report_error(ns_Sarnic::msg::kPkaMulMod, rc);
    // The N variants keep every result below 2N: above 2N the residue is
    // lifted by N.
    Result lifted;
    bool lift = false;
    if (nVariant) {
        Result n2;
        if (int const rc = mbedtls_mpi_mul_int(&n2.value, &N, 2); rc != 0)
            return pka_report_error(ns_Sarnic::msg::kPkaMulMulInt, rc);
        // Compares the unreduced value, not the residue. With N = 7, a product of 15 exceeds 14,
        // so its residue 1 is stored as 8; a product of 10 is stored as 3. T0 receives 1 and 3
        // respectively.
        if (mbedtls_mpi_cmp_abs(&x.value, &n2.value) > 0) {
            lift = true;
            if (int const rc = mbedtls_mpi_add_abs(&lifted.value, &d.value, &N); rc != 0)
                return pka_report_error(ns_Sarnic::msg::kPkaMulAddAbs, rc);
        }
        // T0 takes the residue, without a clear.
        copyLimbs(sram_ + t0, d.value, 0, std::size_t{8} * limbs + 1);
    }
    // R is written after T0, so R's value is the one that remains where the two windows overlap.
    store(lift ? lifted.value : d.value, r, 8 * (limbs + 1), 8 * (limbs + 1));
}

template <class R>
void SarnicPKA<R>::pka_store_high(mbedtls_mpi const& x, std::uint32_t first, std::uint32_t len)
{
    // h is both the first limb taken and the most limbs copied. For 64-bit operands with product
    // 2^65, h is 1 and the stored limb is 2, while the low form would store 0.
    std::size_t const h = (static_cast<std::size_t>(len) + 63) / 64;
    copyLimbs(sram_ + first, x, h, 8 * h);
}

template <class R>
void SarnicPKA<R>::pka_store_low(mbedtls_mpi const& x, std::uint32_t first, std::uint32_t len)
{
    copyLimbs(sram_ + first, x, 0, std::size_t{8} * limbsOf(len));
}

template <class R>
void SarnicPKA<R>::pka_division_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len)
{
    std::uint32_t const limbs = limbsOf(sizeBits(len));
    Operands at(*this);
    std::uint32_t const a = at.at(regA, 2 * limbs);
    std::uint32_t const b = at.at(regB, 2 * limbs);
    bool const discard = (regR & kBit5) != 0;
    std::uint32_t const r = discard ? 0 : at.at(regR, 2 * limbs);
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);

    mbedtls_mpi const A = window(sram_, a, limbs);
    mbedtls_mpi const B = window(sram_, b, limbs);
    Result q;
    Result m;
    // A zero divisor makes the library call fail; R and A then keep their contents and the flag
    // tells the caller.
    if (int const rc = mbedtls_mpi_div_mpi(&q.value, &m.value, &A, &B); rc != 0) {
        flags_.DIV_BY_ZERO = 1;
        return pka_report_error(ns_Sarnic::msg::kPkaDiv, rc);
    }
    flags_.DIV_BY_ZERO = 0;
    if (!discard)
        store(q.value, r, 8 * limbs, 8 * limbs);
    // The remainder replaces the dividend: 17 / 5 leaves 3 in R and 2 in A. It is written second,
    // so it is what remains if R and A are the same register.
    store(m.value, a, 8 * limbs, 8 * limbs);
}

template <class R>
void SarnicPKA<R>::pka_modexp_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len)
{
    std::uint32_t const limbs = limbsOf(sizeBits(len));
    Operands at(*this);
    std::uint32_t const a = at.at(regA, 2 * (limbs + 1));
    std::uint32_t const b = at.at(regB, 2 * (limbs + 1));
    std::uint32_t const r = at.at(regR, 2 * (limbs + 1));
    std::uint32_t const n = at.at(numbers_.N, 2 * limbs);
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);

    mbedtls_mpi const A = window(sram_, a, limbs + 1);
    mbedtls_mpi const E = window(sram_, b, limbs + 1);
    mbedtls_mpi const N = window(sram_, n, limbs);
    Result x;
    // The library accepts only an odd, positive modulus and otherwise returns an error. Passing
    // nullptr means that no precomputed value is kept between commands, so N may change from one
    // to the next.
    if (int const rc = mbedtls_mpi_exp_mod(&x.value, &A, &E, &N, nullptr); rc != 0)
        return pka_report_error(ns_Sarnic::msg::kPkaExp, rc);
    store(x.value, r, 8 * limbs + 1, 8 * (limbs + 1));
}

template <class R>
void SarnicPKA<R>::pka_modinv_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len)
{
    // 33 is bit 5 plus 1, the immediate 1: the command is encoded as the division 1 / B modulo N,
    // and no other numerator is accepted.
    if (regA != 33)
        return report(ns_Sarnic::msg::kPkaModinvInvalid);
    std::uint32_t const limbs = limbsOf(sizeBits(len));
    Operands at(*this);
    std::uint32_t const b = at.at(regB, 2 * limbs);
    std::uint32_t const r = at.at(regR, wordsOf(8 * limbs + 1));
    std::uint32_t const n = at.at(numbers_.N, 2 * limbs);
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);

    mbedtls_mpi const B = window(sram_, b, limbs);
    mbedtls_mpi const N = window(sram_, n, limbs);
    Result g;
    Result inverse;
    // The gcd is computed while B is still intact, because its result later replaces B.
    if (int const rc = mbedtls_mpi_gcd(&g.value, &B, &N); rc != 0)
        return pka_report_error(ns_Sarnic::msg::kPkaGcd, rc);
    // No inverse exists unless B and N are coprime; the call then fails, the flag is set and
    // neither R nor B changes.
    if (int const rc = mbedtls_mpi_inv_mod(&inverse.value, &B, &N); rc != 0) {
        flags_.MODINV_OF_ZERO = 1;
        return pka_report_error(ns_Sarnic::msg::kPkaInv, rc);
    }
    flags_.MODINV_OF_ZERO = 0;
    store(inverse.value, r, 8 * limbs + 1, 8 * limbs);
    // Besides the inverse in R, the caller finds the gcd in B's window: B = 3 and N = 7 give 5 in
    // R and 1 in B. An operand needed again must be reloaded.
    store(g.value, b, 8 * limbs, 8 * limbs);
}

template <class R>
void SarnicPKA<R>::pka_reduction_op(std::uint32_t regA, std::uint32_t regR, std::uint32_t len)
{
    std::uint32_t const limbs = limbsOf(sizeBits(len));
    Operands at(*this);
    std::uint32_t const a = at.at(regA, 2 * (limbs + 1));
    std::uint32_t const r = at.at(regR, 2 * (limbs + 1));
    // Here N is read one limb longer than in the other modular operations, so the two words above
    // its nominal size count as part of the modulus and must hold valid data.
    std::uint32_t const n = at.at(numbers_.N, 2 * (limbs + 1));
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);

    mbedtls_mpi const A = window(sram_, a, limbs + 1);
    mbedtls_mpi const N = window(sram_, n, limbs + 1);
    Result m;
    if (int const rc = mbedtls_mpi_mod_mpi(&m.value, &A, &N); rc != 0)
        return pka_report_error(ns_Sarnic::msg::kPkaReduction, rc);
    // The residue may take all limbs + 1 limbs, so all of them are cleared:
    // a shorter residue leaves no stale bytes in the top limb.
    store(m.value, r, 8 * (limbs + 1), 8 * (limbs + 1));
}

// The logic operations and shifts work on 32-bit words; words is 0 when the
// size is 0, and then no word is stored.

template <class R>
void SarnicPKA<R>::pka_and_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len)
{
    std::uint32_t const words = 2 * limbsOf(sizeBits(len));
    bool const immediate = (regB & kBit5) != 0;
    std::uint32_t const imm = regB & 31;
    Operands at(*this);
    // R of 63 with an immediate is a pure bit test that stores nothing. An immediate has five
    // bits, so one word of A is enough: B of 33 tests bit 0, and an even A sets ALU_OUT_ZERO.
    if (immediate && regR == 63 && regB != 62) {
        std::uint32_t const a = at.at(regA, 1);
        if (!at.valid())
            return report(ns_Sarnic::msg::kPkaOutsideSram);
        flags_.ALU_OUT_ZERO = (sram_[a] & imm) == 0 ? 1 : 0;
        return;
    }
    std::uint32_t const a = at.at(regA, words);
    std::uint32_t const b = immediate ? 0 : at.at(regB, words);
    std::uint32_t const r = at.at(regR, words);
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);
    if (words == 0)
        return;
    // A AND 0 written back to A is how a register is cleared.
    if (regA == regR && regB == kBit5) {
        std::memset(sram_ + r, 0, std::size_t{4} * words);
    } else if (regB == 62) {
        // B of 62 is no ordinary immediate 30: it copies A and clears bit 0 only. memmove is used
        // because the two windows may partly overlap.
        if (a != r)
            std::memmove(sram_ + r, sram_ + a, std::size_t{4} * words);
        sram_[r] &= 0xFFFFFFFEu;
    } else if (immediate) {
        // Taken before the clear, since R may be A. The upper words become 0 because the immediate
        // has no bits there.
        std::uint32_t const low = sram_[a] & imm;
        std::memset(sram_ + r, 0, std::size_t{4} * words);
        sram_[r] = low;
    } else {
        for (std::uint32_t i = 0; i < words; ++i)
            sram_[r + i] = sram_[a + i] & sram_[b + i];
    }
}

template <class R>
void SarnicPKA<R>::pka_or_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len)
{
    std::uint32_t const words = 2 * limbsOf(sizeBits(len));
    bool const immediate = (regB & kBit5) != 0;
    Operands at(*this);
    std::uint32_t const a = at.at(regA, words);
    std::uint32_t const b = immediate ? 0 : at.at(regB, words);
    std::uint32_t const r = at.at(regR, words);
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);
    if (words == 0)
        return;
    if (immediate) {
        if (a != r)
            std::memmove(sram_ + r, sram_ + a, std::size_t{4} * words);
        // The immediate reaches only the lowest word; the words above it are A's, copied
        // unchanged.
        sram_[r] |= regB & 31;
    } else {
        for (std::uint32_t i = 0; i < words; ++i)
            sram_[r + i] = sram_[a + i] | sram_[b + i];
    }
}

template <class R>
void SarnicPKA<R>::pka_xor_op(std::uint32_t regA, std::uint32_t regB, std::uint32_t regR, std::uint32_t len)
{
    std::uint32_t const words = 2 * limbsOf(sizeBits(len));
    bool const immediate = (regB & kBit5) != 0;
    Operands at(*this);
    // R of 32 turns the operation into a comparison that stores nothing. It is tested first, so B
    // of 63 means the constant 31 here and not the inversion further down.
    if (regR == kBit5) {
        // The immediate comparison reads A's lowest word even at size 0, so at least one word has
        // to be checked.
        std::uint32_t const a = at.at(regA, words == 0 ? 1 : words);
        std::uint32_t const b = immediate ? 0 : at.at(regB, words);
        if (!at.valid())
            return report(ns_Sarnic::msg::kPkaOutsideSram);
        bool equal = true;
        if (immediate) {
            equal = sram_[a] == (regB & 31);
            // A wide A equals a small constant only if all its higher words are zero.
            for (std::uint32_t i = 1; equal && i < words; ++i)
                equal = sram_[a + i] == 0;
        } else {
            for (std::uint32_t i = 0; equal && i < words; ++i)
                equal = sram_[a + i] == sram_[b + i];
        }
        flags_.ALU_OUT_ZERO = equal ? 1 : 0;
        return;
    }
    bool const invert = regB == 63;
    std::uint32_t const a = at.at(regA, words);
    std::uint32_t const b = immediate ? 0 : at.at(regB, words);
    std::uint32_t const r = at.at(regR, words);
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);
    if (words == 0)
        return;
    if (invert) {
        for (std::uint32_t i = 0; i < words; ++i)
            sram_[r + i] = ~sram_[a + i];
    } else if (immediate) {
        if (a != r)
            std::memmove(sram_ + r, sram_ + a, std::size_t{4} * words);
        sram_[r] ^= regB & 31;
    } else {
        for (std::uint32_t i = 0; i < words; ++i)
            sram_[r + i] = sram_[a + i] ^ sram_[b + i];
    }
}

template <class R>
void SarnicPKA<R>::pka_shift_op(std::uint32_t opcode, std::uint32_t regA, std::uint32_t regB, std::uint32_t regR,
                                std::uint32_t tag, std::uint32_t len)
{
    std::uint32_t const words = 2 * limbsOf(sizeBits(len));
    Operands at(*this);
    std::uint32_t const a = at.at(regA, words);
    std::uint32_t const r = at.at(regR, words);
    if (!at.valid())
        return report(ns_Sarnic::msg::kPkaOutsideSram);
    // The distance runs from 1 to 128 bits, as the encoded value is one less than the shift. Tag 1
    // and B of 3 give 32 + 3 + 1 = 36, that is one whole word (ws) and 4 bits (bs).
    std::uint32_t const shift = (tag & 3) * 32 + (regB & 31) + 1;
    std::uint32_t const ws = shift / 32;
    std::uint32_t const bs = shift % 32;
    std::uint32_t const fill = opcode == kOpShr1 || opcode == kOpShl1 ? 0xFFFFFFFFu : 0;
    // Words beyond the top of A read as the fill pattern, which brings ones or zeros into the
    // vacated bits. The 64-bit index keeps j + ws + 1 from wrapping.
    auto source = [&](std::uint64_t i) { return i < words ? sram_[a + i] : fill; };
    if (opcode == kOpShr0 || opcode == kOpShr1) {
        // Ascending, so that R may be A.
        for (std::uint32_t j = 0; j < words; ++j) {
            std::uint32_t const lo = source(std::uint64_t{j} + ws);
            std::uint32_t const hi = source(std::uint64_t{j} + ws + 1);
            // With bs of 0 the other branch would shift a 32-bit word by 32, which C++ leaves
            // undefined, so whole-word shifts take lo directly.
            sram_[r + j] = bs == 0 ? lo : (lo >> bs) | (hi << (32 - bs));
        }
    } else {
        // Descending, because each word is built from words at or below its own position: with R
        // equal to A, ascending order would overwrite sources still needed. The i-- > 0 form also
        // ends correctly for a size of 0.
        for (std::uint32_t i = words; i-- > 0;) {
            std::uint32_t const hi = i >= ws ? sram_[a + i - ws] : fill;
            std::uint32_t const lo = i >= ws + 1 ? sram_[a + i - ws - 1] : fill;
            sram_[r + i] = bs == 0 ? hi : (hi << bs) | (lo >> (32 - bs));
        }
    }
}

template <class R>
bool SarnicPKA<R>::portWrite(std::uint32_t address, std::uint32_t value)
{
    // The address counts words, not bytes, and does not go through the register map. False tells
    // the caller that nothing was stored.
    if (address >= kSramWords)
        return false;
    sram_[address] = value;
    // The text is formatted only when the log wants it, so ordinary port traffic skips that cost;
    // snprintf cuts an overlong line to the buffer.
    if (ns_Sarnic::operationLogWanted(runLog_, runLogArmed_)) {
        char text[64];
        std::snprintf(text, sizeof text, ns_Sarnic::msg::kPkaPortWrite, address, value);
        runLog_(false, text);
    }
    return true;
}

template <class R>
bool SarnicPKA<R>::portRead(std::uint32_t address, std::uint32_t& value)
{
    // On false, value is left unset by this function, so the caller must check the result before
    // using it.
    if (address >= kSramWords)
        return false;
    value = sram_[address];
    if (ns_Sarnic::operationLogWanted(runLog_, runLogArmed_)) {
        char text[64];
        std::snprintf(text, sizeof text, ns_Sarnic::msg::kPkaPortRead, address, value);
        runLog_(false, text);
    }
    return true;
}

// The template's bodies are in this source file, so other sources can link only against what is
// instantiated here; another register type would need its own line.
template class SarnicPKA<ns_Sarnic::IRegister>;
