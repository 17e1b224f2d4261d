#ifndef TESTS_PLATFORM_SECURE_ENCLAVE_NVMRIG_H
#define TESTS_PLATFORM_SECURE_ENCLAVE_NVMRIG_H

// The one-time programmable memory named "nvm" with its image file in a
// scratch directory, a master on its bus port, started; its file read back
// whole.

#include "platform/secure_enclave/NVM_OTP.h"

#include "tests/platform/secure_enclave/EnclaveRig.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace enclave_test {

using NvmComponent = Meridan_NMS::Component__NVM_OTP;
using NvmFactory = Meridan_NMS::NVM_OTP_ComponentFactoryClass;

/// `params` with "raw_image" set to `image` unless they name one.
inline zg::Params withImage(zg::Params params, std::string const& image)
{
    if (zg::Params::getStringOrEmpty(params, "raw_image").empty())
        zg::Params::Entry(params, "raw_image").setCString(image.c_str());
    return params;
}

class NvmRig : public EnclaveRig<NvmComponent, NvmFactory>
{
public:
    NvmRig(std::string const& image, zg::Params const& params = zg::Params())
        : EnclaveRig(withImage(params, image), "top:nvm")
    {
        connectMaster("wendra");
        start();
    }

    /// The device port's own answer to an access of 2^log2 bytes (1 OK, 2
    /// abort), below the bus slave's address wrap.
    int deviceRead(std::uint64_t address, std::uint32_t log2, std::uint8_t* data)
    {
        pv::ReadTransaction access;
        access.address = address;
        access.widthLog2 = log2;
        access.data = data;
        return static_cast<int>(block->read(access).status);
    }
    int deviceWrite(std::uint64_t address, std::uint32_t log2, std::uint8_t const* data)
    {
        pv::WriteTransaction access;
        access.address = address;
        access.widthLog2 = log2;
        access.data = data;
        return static_cast<int>(block->write(access).status);
    }
};

/// The whole file at `path` ("" when missing).
inline std::string fileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The fill of `count` bytes with the default fill words.
inline std::string defaultFill(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t w = 0; w < count / 4; ++w) {
        std::uint32_t const value = w % 2 == 0 ? 0xDFDFDFCFu : 0xCFDFDFDFu;
        for (unsigned b = 0; b < 4; ++b)
            bytes[4 * w + b] = static_cast<char>(value >> (8 * b));
    }
    return bytes;
}

}  // namespace enclave_test

#endif
