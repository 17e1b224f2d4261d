// The one-time programmable memory's image reader, then bus and debugger
// accesses. The input: size (16-bit little-endian, taken modulo 4097),
// otp_size (16-bit, as a signed value), the image file's length (16-bit)
// and bytes; then accesses, each an op byte (bit 0 write, bit 1 through the
// debugger, bits 4:2 the width as log2 of bytes, 0 to 4) and a 16-bit
// address, then eight data bytes for a write. After init the contents must
// be the file's prefix over the fill; no access may reach outside them.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/secure_enclave/NVM_OTP.h"

#include "fuzz/ScratchFile.h"
#include "tests/support/TestSimulationContext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::uint32_t le16(std::uint8_t const* at)
{
    return at[0] | static_cast<std::uint32_t>(at[1]) << 8;
}

fuzz_support::ScratchFile& scratch()
{
    static fuzz_support::ScratchFile file("nvm_image");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 6 || scratch().path.empty())
        return 0;
    std::uint32_t const memorySize = le16(data) % 4097;
    auto const otpSize = static_cast<std::int16_t>(le16(data + 2));
    std::size_t const length = std::min<std::size_t>(le16(data + 4), size - 6);
    std::size_t at = 6 + length;
    scratch().write(data + 6, length);

    zg_test::TestSimulationContext context;
    zg::Params const params{{"size", std::to_string(memorySize)},
                            {"otp_size", std::to_string(otpSize)},
                            {"otp_enabled", "true"},
                            {"raw_image", scratch().path}};
    zg::ComponentFactory* const factory = Meridan_NMS::NVM_OTP_ComponentFactoryClass::create();
    std::unique_ptr<Meridan_NMS::Component__NVM_OTP> nvm(
        static_cast<Meridan_NMS::Component__NVM_OTP*>(factory->instantiate("fuzz:nvm", &context, params)));
    factory->dereference();
    zg::ZGControlProtocol receiver;
    receiver.message.bind(nullptr, [](void*, std::string const&, int) {});
    zg::Port::connectToWithResult(&receiver, &nvm->controlPort());
    nvm->controlPort().configure(zg::Params());
    nvm->controlPort().init();

    // The contents: the file's first bytes, the fill after them.
    std::vector<std::uint8_t> const& contents = nvm->contents();
    if (contents.size() != memorySize)
        std::abort();
    std::size_t const loaded = std::min<std::size_t>(length, memorySize);
    if (loaded != 0 && std::memcmp(contents.data(), data + 6, loaded) != 0)
        std::abort();
    for (std::size_t i = loaded; i < memorySize; ++i) {
        std::uint32_t const fill = (i / 4) % 2 == 0 ? 0xDFDFDFCFu : 0xCFDFDFDFu;
        std::uint8_t const expected = i < memorySize / 4 * 4 ? static_cast<std::uint8_t>(fill >> (8 * (i % 4))) : 0;
        if (contents[i] != expected)
            std::abort();
    }

    pv::BusMasterImpl master("fuzz:master", nullptr);
    zg::Port::connectToWithResult(&master.wendra_m, nvm->getPort("wendra"));
    pv::TransactionGenerator* const generator = master.control.createTransactionGenerator();
    while (at + 3 <= size) {
        std::uint8_t const op = data[at];
        std::uint64_t const address = le16(data + at + 1);
        at += 3;
        std::uint32_t const log2 = (op >> 2) & 7;
        std::uint8_t bytes[16] = {};
        if ((op & 1) != 0) {
            if (at + 8 > size)
                break;
            std::memcpy(bytes, data + at, 8);
            at += 8;
        }
        if ((op & 2) != 0) {
            std::uint32_t const count = 1u << std::min<std::uint32_t>(log2, 4);
            if ((op & 1) != 0)
                nvm->debugWriteMemory(address, count, bytes, 1);
            else
                nvm->debugReadMemory(address, count, bytes, 1);
            continue;
        }
        std::uint8_t status = 0;
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, 8);
        std::int32_t const width = static_cast<std::int32_t>(std::min<std::uint32_t>(log2, 3));
        if ((op & 1) != 0)
            generator->write(address, width, &value, false, &status);
        else
            generator->read(address, width, &value, false, &status);
    }
    nvm->controlPort().terminate();
    return 0;
}
