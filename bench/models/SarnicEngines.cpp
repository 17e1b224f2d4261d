// 64 KiB through the crypto accelerator's symmetric engines (AES-CBC,
// AES-CTR, SHA-256, ChaCha20, and SHA-256 as one whole message: initial
// state, length registers cleared and hardware padding at its end), each
// from memory to DIN and, but for the hashes, DOUT to memory, by the
// accelerator's DMA:
// - on the core alone, its DMA on host memory, read against Mbed TLS doing
//   the same operation on the same data in one call (goal: at least 0.5 of
//   its speed);
// - through the component from RAM to RAM, read against a bus master copying
//   the same bytes (BM_RamCopy64KiBIn8ByteAccesses in SarnicTransfer.cpp;
//   reported, no goal).
// Argument: 0 AES-CBC, 1 AES-CTR, 2 SHA-256, 3 ChaCha20, 4 SHA-256 padded
// (against mbedtls_sha256 of the same bytes, like 2).

#include "models/sarnic/core/SarnicCore.h"

#include "SarnicUnit.h"

#include <cstdint>
#include <cstring>
#include <mbedtls/aes.h>
#include <mbedtls/chacha20.h>
#include <mbedtls/sha256.h>
#include <memory>
#include <vector>

namespace models_bench {

namespace {

constexpr std::uint32_t kEngineBytes = 64 * 1024;
constexpr std::uint64_t kEngineOutput = 0x10000;

enum EngineAlgorithm
{
    kAesCbc,
    kAesCtr,
    kSha256,
    kChacha20,
    kSha256Padded
};

char const* const kEngineNames[] = {"AES-CBC", "AES-CTR", "SHA-256", "ChaCha20", "SHA-256 padded"};

/// The SHA-256 initial state words.
constexpr std::uint32_t kSha256Initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

/// Clocks, key, IV or state and mode for `algorithm` through `write`
/// (offset, value); returns whether every write went through.
template <class Write>
bool configureEngine(EngineAlgorithm algorithm, Write const& write)
{
    bool ok = true;
    for (std::uint32_t clock : {0x810u, 0x818u, 0x820u, 0x858u})
        ok = write(clock, 1) && ok;
    for (std::uint32_t i = 0; i < 8; ++i) {
        ok = write(0x400 + 4 * i, 0x01020304 * (i + 1)) && ok;
        ok = write(0x388 + 4 * i, 0x05060708 * (i + 1)) && ok;
    }
    switch (algorithm) {
    case kAesCbc:
        return write(0x4C0, 1 << 2 | 2 << 12) && write(0x900, 1) && ok;
    case kAesCtr:
        return write(0x4C0, 2 << 2 | 2 << 12) && write(0x900, 1) && ok;
    case kSha256:
        return write(0x7C0, 2) && write(0x900, 7) && ok;
    case kChacha20:
        return write(0x900, 16) && ok;
    case kSha256Padded:
        return write(0x7C0, 2) && write(0x684, 1) && write(0x900, 7) && ok;
    }
    return false;
}

/// One transfer of the 64 KiB at 0, the output to kEngineOutput.
template <class Write>
bool engineTransfer(EngineAlgorithm algorithm, Write const& write)
{
    bool ok = true;
    if (algorithm == kSha256Padded) {
        // A new message: HASH_H0..7 and HASH_CUR_LEN_0/1.
        for (std::uint32_t i = 0; i < 8; ++i)
            ok = write(0x640 + 4 * i, kSha256Initial[i]) && ok;
        ok = write(0x7CC, 0) && write(0x7D0, 0) && ok;
    }
    bool const hash = algorithm == kSha256 || algorithm == kSha256Padded;
    bool const output = !hash ? write(0xD28, kEngineOutput) && write(0xD2C, kEngineBytes) : true;
    return ok && output && write(0xC28, 0) && write(0xC2C, kEngineBytes);
}

EngineAlgorithm engineOf(benchmark::State const& state)
{
    return static_cast<EngineAlgorithm>(state.range(0));
}

}  // namespace

void BM_SarnicCoreEngine64KiB(benchmark::State& state)
{
    EngineAlgorithm const algorithm = engineOf(state);
    state.SetLabel(kEngineNames[algorithm]);
    std::vector<std::uint8_t> memory(2 * kEngineBytes, 0x5A);
    std::unique_ptr<SarnicCore> core = SarnicCore::create();
    core->dmaAccess = [&memory](bool read, std::uint64_t address, std::uint8_t* data, std::uint32_t length) {
        if (address > memory.size() || length > memory.size() - address)
            return false;
        if (read)
            std::memcpy(data, memory.data() + address, length);
        else
            std::memcpy(memory.data() + address, data, length);
        return true;
    };
    auto const write = [&core](std::uint32_t offset, std::uint32_t value) {
        core->writeRegister(offset, value);
        return true;
    };
    configureEngine(algorithm, write);
    for (auto _ : state)
        engineTransfer(algorithm, write);
    benchmark::DoNotOptimize(memory.data());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEngineBytes);
}
BENCHMARK(BM_SarnicCoreEngine64KiB)->DenseRange(0, 4);

void BM_MbedtlsEngineFloor64KiB(benchmark::State& state)
{
    EngineAlgorithm const algorithm = engineOf(state);
    state.SetLabel(kEngineNames[algorithm]);
    std::vector<std::uint8_t> input(kEngineBytes, 0x5A);
    std::vector<std::uint8_t> output(kEngineBytes);
    unsigned char key[32];
    for (std::uint32_t i = 0; i < sizeof key; ++i)
        key[i] = static_cast<unsigned char>(i);
    unsigned char iv[16] = {};
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    mbedtls_aes_setkey_enc(&aes, key, 256);
    unsigned char digest[32];
    unsigned char nonce[12] = {};
    for (auto _ : state) {
        int rc = 0;
        switch (algorithm) {
        case kAesCbc:
            rc = mbedtls_aes_crypt_cbc(&aes, MBEDTLS_AES_ENCRYPT, kEngineBytes, iv, input.data(), output.data());
            break;
        case kAesCtr: {
            std::size_t offset = 0;
            unsigned char stream[16];
            rc = mbedtls_aes_crypt_ctr(&aes, kEngineBytes, &offset, iv, stream, input.data(), output.data());
            break;
        }
        case kSha256:
        case kSha256Padded:
            rc = mbedtls_sha256_ret(input.data(), kEngineBytes, digest, 0);
            break;
        case kChacha20:
            rc = mbedtls_chacha20_crypt(key, nonce, 0, kEngineBytes, input.data(), output.data());
            break;
        }
        if (rc != 0)
            state.SkipWithError("the library refused");
        benchmark::DoNotOptimize(output.data());
        benchmark::DoNotOptimize(digest);
    }
    mbedtls_aes_free(&aes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEngineBytes);
}
BENCHMARK(BM_MbedtlsEngineFloor64KiB)->DenseRange(0, 4);

void BM_SarnicEngineRamToRam64KiB(benchmark::State& state)
{
    EngineAlgorithm const algorithm = engineOf(state);
    state.SetLabel(kEngineNames[algorithm]);
    SarnicUnit unit(2 * kEngineBytes);
    auto const write = [&unit](std::uint32_t offset, std::uint32_t value) { return unit.write(offset, value); };
    if (!configureEngine(algorithm, write) || !engineTransfer(algorithm, write))
        state.SkipWithError("the register writes failed");
    for (auto _ : state)
        engineTransfer(algorithm, write);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEngineBytes);
}
BENCHMARK(BM_SarnicEngineRamToRam64KiB)->DenseRange(0, 4);

}  // namespace models_bench
