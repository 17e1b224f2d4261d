// The symmetric engines behind the data path: AES in six modes with
// tunnelling and hardware keys, the digests and GHASH, and ChaCha20. The
// engines compute nothing themselves; every operation is one call of the
// algorithm object. A call the algorithm refuses leaves the run without
// output and without changes to the registers: its data count as consumed.

#include "models/sarnic/core/CryptoMessages.h"
#include "models/sarnic/core/SarnicCore.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Register offsets of the runs of words the engines read and write.
constexpr std::uint32_t kChachaControl = 0x380;
constexpr std::uint32_t kChachaKey = 0x388;
constexpr std::uint32_t kChachaIv1 = 0x3AC;
constexpr std::uint32_t kChachaCounterLsb = 0x3B8;
constexpr std::uint32_t kChachaCounterMsb = 0x3BC;
constexpr std::uint32_t kAesKey0 = 0x400;
constexpr std::uint32_t kAesKey1 = 0x420;
// Exclusive end of both keys, so that the word index in registerWritten runs from 0 to 15.
constexpr std::uint32_t kAesKeyEnd = 0x440;
constexpr std::uint32_t kAesIv0 = 0x440;
constexpr std::uint32_t kAesIv1 = 0x450;
constexpr std::uint32_t kAesCtr = 0x460;
constexpr std::uint32_t kAesCtrEnd = 0x470;
constexpr std::uint32_t kAesSk = 0x478;
constexpr std::uint32_t kAesSk1 = 0x4B4;
constexpr std::uint32_t kAesRemaining = 0x4BC;
constexpr std::uint32_t kAesControl = 0x4C0;
constexpr std::uint32_t kCryptoCtl = 0x900;
constexpr std::uint32_t kHashH0 = 0x640;
constexpr std::uint32_t kGhashSubkey = 0x960;
constexpr std::uint32_t kGhashIv = 0x970;

// digestStep loads and stores all nine words, 0x640 to 0x660, whichever digest is selected.
constexpr std::uint32_t kHashStateWords = 9;

// AES_CONTROL modes.
constexpr std::uint32_t kEcb = 0;
constexpr std::uint32_t kCbc = 1;
constexpr std::uint32_t kCtr = 2;
constexpr std::uint32_t kCbcMac = 3;
constexpr std::uint32_t kOfb = 6;
constexpr std::uint32_t kCmac = 7;

// HOST_CRYPTOKEY_SEL sources.
constexpr std::uint32_t kKeyKdr = 0;
constexpr std::uint32_t kKeyKrtl = 1;
constexpr std::uint32_t kKeyKcp = 2;
constexpr std::uint32_t kKeyKce = 3;
constexpr std::uint32_t kKeyKpicv = 4;
constexpr std::uint32_t kKeyKceicv = 5;

/// One stage of an AES run: its key, key size, mode and direction.
struct AesStage
{
    std::uint8_t key[32];
    std::uint32_t bits;
    std::uint32_t mode;
    bool encrypt;
};

}  // namespace

// Unpacks each word low byte first: 0x03020100 becomes the bytes 00 01 02 03. The count is in
// words, so the buffer needs 4 * count bytes, and each offset must belong to a register, because
// the lookup result is used directly.
void SarnicCore::registerBytes(std::uint32_t offset, std::uint32_t count, std::uint8_t* bytes) const
{
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const word = findRegister(offset + 4 * i)->getValue();
        for (std::uint32_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
}

// The inverse of registerBytes, with the same byte order, so a value read and written back is
// unchanged.
void SarnicCore::setRegisterBytes(std::uint32_t offset, std::uint32_t count, std::uint8_t const* bytes)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t word = 0;
        for (std::uint32_t b = 0; b < 4; ++b)
            word |= std::uint32_t{bytes[4 * i + b]} << (8 * b);
        findRegister(offset + 4 * i)->setValue(word);
    }
}

void SarnicCore::registerWritten(std::uint32_t offset)
{
    // The key, the nonce words and the counter, and the control register that
    // lays the nonce out.
    bool const chacha = offset == kChachaControl || (offset >= kChachaKey && offset <= kChachaIv1) ||
                        offset == kChachaCounterLsb || offset == kChachaCounterMsb;
    // Keys, IVs, the counter, the message length and the configuration.
    bool const aes = (offset >= kAesKey0 && offset < kAesCtrEnd) || offset == kAesSk || offset == kAesSk1 ||
                     offset == kAesRemaining || offset == kAesControl;
    // The next ChaCha20 call has to start over from the registers; chachaEngine clears the flag
    // again once a call succeeds.
    if (chacha) {
        chachaFirst_ = true;
    } else if (offset >= kAesKey0 && offset < kAesKeyEnd) {
        // A key word written by software replaces just that word of a hardware key. Offset 0x424
        // gives word 9, which clears bit 1 of the second stage's mask; the other seven words still
        // come from hardwareKey_.
        std::uint32_t const word = (offset - kAesKey0) / 4;
        hardwareKeyWords_[word / 8] &= ~(1u << (word % 8));
    }
    // Bytes the FIFO holds of a message, waiting for a block to fill or for
    // DOUT room, belong to the settings they were written under: a new
    // message's setup drops them rather than run them under its own.
    if (chacha || aes || offset == kCryptoCtl)
        inFifoBytes_ = 0;
}

// ---- AES

void SarnicCore::aesKeyBytes(std::uint32_t stage, std::uint8_t* bytes) const
{
    // The registers supply all eight words first, then the words marked in the stage's mask are
    // overlaid from hardwareKey_. The order matters, since sampleKey leaves zeros in the registers
    // of a hardware key.
    registerBytes(stage == 0 ? kAesKey0 : kAesKey1, 8, bytes);
    for (std::uint32_t i = 0; i < 8; ++i) {
        if ((hardwareKeyWords_[stage] >> i & 1) == 0)
            continue;
        for (std::uint32_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(hardwareKey_[stage][i] >> (8 * b));
    }
}

// Runs one AES stage, or two in a tunnel, and sends the result to DOUT. On return, length is the
// number of bytes DOUT did not take; it is 0 if the clock is off, the algorithm refused, or the
// data ended in a MAC or went out as mid-tunnel output.
int SarnicCore::aesEngine(std::uint8_t* data, std::uint32_t& length)
{
    if ((MISC_AES_CLK_ENABLE.getValue() & 1) == 0) {
        log(ns_Sarnic::msg::kAesClockDisabled);
        length = 0;
        return kPlaced;
    }
    std::uint32_t const control = AES_AES_CONTROL.getValue();
    bool const tunnel = AES_AES_CONTROL.get_AES_TUNNEL_IS_ON() != 0;
    std::uint8_t iv[2][kAesBlockBytes];
    registerBytes(kAesIv0, 4, iv[0]);
    registerBytes(kAesIv1, 4, iv[1]);
    AesStage stages[2];
    for (std::uint32_t i = 0; i < 2; ++i) {
        aesKeyBytes(i, stages[i].key);
        // The key size sits in bits 12-13 for the first stage and 14-15 for the second, the mode
        // in bits 2-4 and 5-7. A control value of 0x100C gives the first stage nk 1, so (1 + 2) *
        // 64 = 192 bits, and mode 3, CBC-MAC.
        std::uint32_t const nk = (control >> (i == 0 ? 12 : 14)) & 3;
        stages[i].bits = (nk + 2) * 64;
        stages[i].mode = (control >> (i == 0 ? 2 : 5)) & 7;
    }
    // The direction bits differ in sense: outside a tunnel a set DEC_KEY0 means decrypt, while in
    // a tunnel a set AES_TUNNEL0_ENCRYPT means encrypt.
    stages[0].encrypt = tunnel ? AES_AES_CONTROL.get_AES_TUNNEL0_ENCRYPT() != 0 : AES_AES_CONTROL.get_DEC_KEY0() == 0;
    stages[1].encrypt = AES_AES_CONTROL.get_AES_TUNNEL1_DECRYPT() == 0;

    // The stages work on private copies, so that a refused call leaves the
    // caller's buffer, the registers and DOUT as they were; the results
    // reach them only once every stage has run.
    std::uint32_t const padded = (length + kAesBlockBytes - 1) / kAesBlockBytes * kAesBlockBytes;
    std::memcpy(aesWork_, data, length);
    // A length of 20 rounds up to 32, so bytes 20 to 31 become zero. CBC-MAC reads this padding to
    // complete its last block; the other modes are given the real length.
    std::memset(aesWork_ + length, 0, padded - length);
    // Starting the output as a copy of the input lets the pass-through modes 4 and 5 do nothing in
    // the switch, and gives a second stage the original data when the first one is a MAC.
    std::memcpy(aesOut_, data, length);
    std::uint8_t counter[kAesBlockBytes];
    registerBytes(kAesCtr, 4, counter);
    bool const keepCounter = (AES_AES_CTR_NO_INCREMENT.getValue() & 1) != 0;
    bool counterChanged = false;
    bool cmacInProgress = cmacInProgress_;
    std::uint32_t const remaining = AES_AES_REMAINING_BYTES.getValue();
    bool consumed = false;
    bool midTunnel = false;
    CryptoAlgoInterface& algo = *algorithms_;
    for (std::uint32_t i = 0; i < (tunnel ? 2u : 1u); ++i) {
        AesStage const& stage = stages[i];
        // The second stage normally reads the first one's output. With the bit set it keeps the
        // zero-padded input instead, so both stages work on the same data.
        if (i == 1 && AES_AES_CONTROL.get_AES_TUN_B1_USES_PADDED_DATA_IN() == 0)
            std::memcpy(aesWork_, aesOut_, length);
        bool ok = true;
        switch (stage.mode) {
        case kEcb:
            ok = algo.aesEcb(stage.key, stage.bits, stage.encrypt, aesWork_, aesOut_, length);
            break;
        case kCbc:
            ok = algo.aesCbc(stage.key, stage.bits, stage.encrypt, iv[i], aesWork_, aesOut_, length);
            break;
        case kCtr:
        case kOfb: {
            // Without write-back the registers' value serves every stage.
            std::uint8_t running[kAesBlockBytes];
            if (keepCounter)
                registerBytes(kAesCtr, 4, running);
            else
                std::memcpy(running, counter, kAesBlockBytes);
            ok = stage.mode == kCtr
                     ? algo.aesCtr(stage.key, stage.bits, running, aesWork_, aesOut_, length)
                     : algo.aesOfb(stage.key, stage.bits, stage.encrypt, running, aesWork_, aesOut_, length);
            // Both stages share this local counter, so a second CTR or OFB stage goes on where the
            // first stopped. The registers receive it once, after the last stage.
            if (ok && !keepCounter) {
                std::memcpy(counter, running, kAesBlockBytes);
                counterChanged = true;
            }
            break;
        }
        case kCbcMac:
            // Each block's result replaces the IV for the next block, so after the loop iv[i]
            // holds the MAC, which reaches software through the IV registers.
            for (std::uint32_t at = 0; ok && at < padded; at += kAesBlockBytes) {
                std::uint8_t mac[kAesBlockBytes];
                ok = algo.aesCbc(stage.key, stage.bits, stage.encrypt, iv[i], aesWork_ + at, mac, kAesBlockBytes);
                if (ok)
                    std::memcpy(iv[i], mac, kAesBlockBytes);
            }
            consumed = true;
            break;
        case kCmac:
            // The remaining-bytes register marks the message's end. For 40 bytes fed as 32 and 8,
            // the first call has first set and last clear and leaves 8; the second finds 8 == 8,
            // finishes the MAC in iv[i], and the next message starts afresh.
            ok = algo.aesCmac(stage.key, stage.bits, aesWork_, length, iv[i], !cmacInProgress, remaining == length);
            cmacInProgress = remaining != length;
            consumed = true;
            break;
        default:
            break;
        }
        if (!ok) {
            length = 0;
            return kPlaced;
        }
        // The first stage's output is set aside because the second stage overwrites aesOut_.
        // Marking the data consumed keeps the final result from going to DOUT as well; a MAC in
        // the first stage has no output to set aside.
        if (i == 0 && !consumed && AES_AES_CONTROL.get_AES_OUTPUT_MID_TUNNEL_DATA() != 0) {
            std::memcpy(aesMid_, aesOut_, length);
            midTunnel = true;
            consumed = true;
        }
    }

    // The result also goes back to the caller's buffer, where the hash finds it when runEngines
    // hashes after AES.
    std::memcpy(data, aesOut_, length);
    if (midTunnel) {
        std::uint32_t copy = length;
        writeDout(aesMid_, copy);
    }
    setRegisterBytes(kAesIv0, 4, iv[0]);
    setRegisterBytes(kAesIv1, 4, iv[1]);
    if (counterChanged)
        setRegisterBytes(kAesCtr, 4, counter);
    cmacInProgress_ = cmacInProgress;
    // This must precede the lines below, which zero or reduce length: the register counts bytes
    // processed, not bytes placed.
    AES_AES_REMAINING_BYTES.setValue(remaining - length);
    if (consumed) {
        length = 0;
        return kPlaced;
    }
    return writeDout(data, length);
}

// Latches the selected hardware key for one stage. The key starts as zeros and stays so after a
// fatal error, for an unknown source, or when the life cycle withholds krtl_.
void SarnicCore::sampleKey(std::uint32_t offset)
{
    std::uint32_t const stage = offset == kAesKey0 ? 0 : 1;
    std::uint32_t key[8] = {};
    if (!fatalError_) {
        // Fills the first four words only; the upper four stay zero, whatever key size the control
        // register selects.
        auto const take4 = [&key](std::uint32_t const* words) { std::copy(words, words + 4, key); };
        switch (HOST_RGF_HOST_CRYPTOKEY_SEL.getValue() & 7) {
        case kKeyKdr:
            std::copy(std::begin(keys_.kdr), std::end(keys_.kdr), key);
            break;
        case kKeyKrtl:
            if (lcs_ != kLcsSecure && lcs_ != kLcsReturnMerchandise)
                take4(krtl_.data());
            break;
        case kKeyKcp:
            take4(keys_.kcp);
            break;
        case kKeyKce:
            take4(keys_.kce);
            break;
        case kKeyKpicv:
            take4(keys_.kpicv);
            break;
        case kKeyKceicv:
            take4(keys_.kceicv);
            break;
        default:
            break;
        }
    }
    // The key stays inside the engine; its registers read and render 0.
    std::copy(std::begin(key), std::end(key), hardwareKey_[stage]);
    // Marks all eight words as hardware words, which aesKeyBytes then uses until software writes
    // over them.
    hardwareKeyWords_[stage] = 0xFF;
    for (std::uint32_t i = 0; i < 8; ++i)
        findRegister(offset + 4 * i)->setValue(0);
}

// The write itself is the trigger and its value is ignored, so the key source must be selected
// beforehand.
void SarnicCore::set_AES_SK(std::uint32_t)
{
    sampleKey(kAesKey0);
}

void SarnicCore::set_AES_SK1(std::uint32_t)
{
    sampleKey(kAesKey1);
}

void SarnicCore::set_AES_DFA_IS_ON(std::uint32_t)
{
    // Any write switches this on, even a write of 0.
    Sarnic_core::set_AES_DFA_IS_ON(1);
}

// ---- Hash and GHASH

bool SarnicCore::digestStep(std::uint8_t const* data, std::uint32_t length, bool first, bool last, char const*& name)
{
    using Step =
        bool (CryptoAlgoInterface::*)(std::uint8_t const*, std::uint32_t, std::uint32_t*, std::uint64_t, bool, bool);
    // There are two kinds of failure, and hashEngine tells them apart by name: null means the mode
    // selects no digest, set means the algorithm refused the call.
    Step step = nullptr;
    // MODE_3 adds 8 to the two-bit mode: 2 alone selects SHA-256, and 2 + 8 = 10 selects SHA-224.
    switch (HASH_HASH_CONTROL.get_MODE_0_1() + 8 * HASH_HASH_CONTROL.get_MODE_3()) {
    case 0:
        step = &CryptoAlgoInterface::md5;
        name = ns_Sarnic::msg::kHashMd5;
        break;
    case 1:
        step = &CryptoAlgoInterface::sha1;
        name = ns_Sarnic::msg::kHashSha1;
        break;
    case 2:
        step = &CryptoAlgoInterface::sha256;
        name = ns_Sarnic::msg::kHashSha256;
        break;
    case 10:
        step = &CryptoAlgoInterface::sha224;
        name = ns_Sarnic::msg::kHashSha224;
        break;
    default:
        name = nullptr;
        return false;
    }
    std::uint32_t state[kHashStateWords];
    for (std::uint32_t i = 0; i < kHashStateWords; ++i)
        state[i] = findRegister(kHashH0 + 4 * i)->getValue();
    // Gives the algorithm a valid pointer for empty input, as set_HASH_PAD_CFG passes null data
    // with length 0.
    static std::uint8_t const kNoInput = 0;
    // The count of the registers, not the algorithm object's: the registers
    // may hold a state that software saved and has restored.
    std::uint64_t const before = std::uint64_t{HASH_HASH_CUR_LEN_1.getValue()} << 32 | HASH_HASH_CUR_LEN_0.getValue();
    if (!(algorithms_.get()->*step)(length != 0 ? data : &kNoInput, length, state, before, first, last))
        return false;
    for (std::uint32_t i = 0; i < kHashStateWords; ++i)
        findRegister(kHashH0 + 4 * i)->setValue(state[i]);
    return true;
}

int SarnicCore::hashEngine(std::uint8_t* data, std::uint32_t& length)
{
    std::uint32_t const n = length;
    // All input counts as consumed on every path: results stay in registers and nothing goes to
    // DOUT.
    length = 0;
    if ((MISC_HASH_CLK_ENABLE.getValue() & 1) == 0) {
        log(ns_Sarnic::msg::kHashClockDisabled);
        return kPlaced;
    }
    if (std::uint32_t const mask = HASH_HASH_XOR_DIN.getValue(); mask != 0) {
        // Only whole words are masked: of 10 bytes, the last 2 stay as they are. The change is
        // made in place, so in hash-then-AES mode the cipher reads the masked bytes.
        for (std::uint32_t at = 0; at + 4 <= n; at += 4) {
            for (std::uint32_t b = 0; b < 4; ++b)
                data[at + b] ^= static_cast<std::uint8_t>(mask >> (8 * b));
        }
    }

    if (HASH_HASH_SEL_AES_MAC.get_GHASH_SEL() != 0) {
        if (configuration().REMOVE_GHASH_ENGINE) {
            log(ns_Sarnic::msg::kGhashRemoved);
            return kPlaced;
        }
        std::uint8_t subkey[kAesBlockBytes];
        std::uint8_t y[kAesBlockBytes];
        registerBytes(kGhashSubkey, 4, subkey);
        registerBytes(kGhashIv, 4, y);
        // The running value and the first-call flag change only on success, so a refused call does
        // not disturb the chain.
        if (algorithms_->ghash(data, n, subkey, y, ghashFirst_)) {
            setRegisterBytes(kGhashIv, 4, y);
            ghashFirst_ = false;
        }
        return kPlaced;
    }

    // A zero byte count is what marks a new message, so software starts one by clearing both
    // length registers.
    bool const first = HASH_HASH_CUR_LEN_0.getValue() == 0 && HASH_HASH_CUR_LEN_1.getValue() == 0;
    // Padding finishes a transfer, not each of its chunks.
    bool const last = (HASH_AUTO_HW_PADDING.getValue() & 1) != 0 && finalChunk_;
    char const* name = nullptr;
    // A refused digest call leaves the count alone, but with no digest selected the bytes are
    // still counted below.
    if (!digestStep(data, n, first, last, name) && name != nullptr)
        return kPlaced;
    std::uint32_t const low = HASH_HASH_CUR_LEN_0.getValue();
    HASH_HASH_CUR_LEN_0.setValue(low + n);
    // Carries into the high word when the low one wraps: 0xFFFFFFF0 + 0x20 gives 0x10, which is
    // less than before.
    if (low + n < low)
        HASH_HASH_CUR_LEN_1.setValue(HASH_HASH_CUR_LEN_1.getValue() + 1);

    if (ns_Sarnic::operationLogWanted(runLog, runLogArmed)) {
        std::string text = ns_Sarnic::msg::kHashXorDin + HASH_HASH_XOR_DIN.toString() + '\n';
        if (name != nullptr) {
            text += name + std::to_string(n) + ns_Sarnic::msg::kHashIsFirst + (first ? '1' : '0') +
                    ns_Sarnic::msg::kHashIsLast + (last ? '1' : '0') + '\n';
        }
        text += ns_Sarnic::msg::kHashCurLen0 + HASH_HASH_CUR_LEN_0.toString() + ns_Sarnic::msg::kHashCurLen1 +
                HASH_HASH_CUR_LEN_1.toString() + '\n';
        runLog(false, text.c_str());
    }
    return kPlaced;
}

void SarnicCore::set_HASH_PAD_CFG(std::uint32_t value)
{
    Sarnic_core::set_HASH_PAD_CFG(value);
    if (HASH_HASH_PAD_CFG.get_DO_PAD() == 0)
        return;
    // Finishes the digest by software request: an empty last step makes the algorithm pad the
    // message, with the count registers left as they are. DO_PAD then clears itself, whether or
    // not the step succeeded.
    bool const first = HASH_HASH_CUR_LEN_0.getValue() == 0 && HASH_HASH_CUR_LEN_1.getValue() == 0;
    char const* name = nullptr;
    digestStep(nullptr, 0, first, true, name);
    HASH_HASH_PAD_CFG.set_DO_PAD(0);
}

void SarnicCore::set_GHASH_INIT(std::uint32_t value)
{
    ghashFirst_ = (value & 1) != 0;
}

// ---- ChaCha20

int SarnicCore::chachaEngine(std::uint8_t* data, std::uint32_t& length)
{
    if ((MISC_CHACHA_CLK_ENABLE.getValue() & 1) == 0) {
        log(ns_Sarnic::msg::kChachaClockDisabled);
        length = 0;
        return kPlaced;
    }
    std::uint8_t key[32];
    registerBytes(kChachaKey, 8, key);
    // The 96-bit layout takes its first nonce word from the counter's high
    // word; the other ends the nonce with a zero word.
    bool const wide = CHACHA_CHACHA_CONTROL_REG.get_USE_IV_96BIT() != 0;
    std::uint32_t const iv0 = CHACHA_CHACHA_IV_0.getValue();
    std::uint32_t const iv1 = CHACHA_CHACHA_IV_1.getValue();
    std::uint32_t const nonceWords[3] = {wide ? CHACHA_CHACHA_BLOCK_CNT_MSB.getValue() : iv0, wide ? iv0 : iv1,
                                         wide ? iv1 : 0};
    std::uint8_t nonce[12];
    // Nonce words are laid out low byte first: byte 5 is bits 8 to 15 of the second word.
    for (std::uint32_t i = 0; i < 12; ++i)
        nonce[i] = static_cast<std::uint8_t>(nonceWords[i / 4] >> (8 * (i % 4)));
    // The algorithm takes input and output in the same buffer.
    if (!algorithms_->chacha20(key, nonce, CHACHA_CHACHA_BLOCK_CNT_LSB.getValue(), data, data, length, chachaFirst_)) {
        length = 0;
        return kPlaced;
    }
    // Cleared only after success, so a refused first call is repeated as a first call. Later
    // chunks then continue the stream until registerWritten sees new ChaCha settings.
    chachaFirst_ = false;
    return writeDout(data, length);
}
