// The one-time programmable memory for a client that shares none of its
// code (nvm_image.py beside this file):
//   nvm_python_helper image FILE SIZE OTP STEP...
//     a memory of SIZE bytes on the image FILE, OTP range on when OTP is 1;
//     each STEP "rADDR" reads the 32-bit word at ADDR (hexadecimal) and
//     prints it as eight hexadecimal digits on a line, "wADDR=VALUE" stores
//     the 32-bit VALUE at ADDR.
//   nvm_python_helper checkpoint FILE ROOT DATA
//     the memory on FILE with 0xA5A5A5A5 stored at 0x10, its checkpoint
//     streams "root" and "data" written to ROOT and DATA.
// Ends with status 0, or 1 with a reason on standard error.
#include "Framework/zg/interfaces/CheckpointInterface.h"

#include "tests/platform/secure_enclave/NvmRig.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace enclave_test;

int image(char const* file, char const* size, char const* otp, int steps, char** step)
{
    NvmRig rig(file, zg::Params{{"size", size}, {"otp_enabled", std::strcmp(otp, "1") == 0 ? "true" : "false"}});
    for (int i = 0; i < steps; ++i) {
        char* end = nullptr;
        std::uint64_t const address = std::strtoull(step[i] + 1, &end, 16);
        if (step[i][0] == 'r') {
            std::printf("%08x\n", rig.read(address));
        } else if (step[i][0] == 'w' && *end == '=') {
            rig.write(address, std::strtoull(end + 1, nullptr, 16));
        } else {
            std::fprintf(stderr, "bad step %s\n", step[i]);
            return 1;
        }
    }
    return 0;
}

bool save(std::string const& bytes, char const* path)
{
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    bool const ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int checkpoint(char const* file, char const* root, char const* data)
{
    NvmRig rig(file);
    rig.write(0x10, 0xA5A5A5A5);
    cp_test::MemoryStreamInterface streams;
    auto* interface = static_cast<cp::CheckpointInterface*>(
        rig.block->getDebugView()->ObtainInterface("CheckpointInterface0", 0, nullptr));
    if (interface == nullptr || !interface->saveState(&streams)) {
        std::fprintf(stderr, "no checkpoint\n");
        return 1;
    }
    return save(streams.files["root"], root) && save(streams.files["data"], data) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "image") == 0)
        return image(argv[2], argv[3], argv[4], argc - 5, argv + 5);
    if (argc == 5 && std::strcmp(argv[1], "checkpoint") == 0)
        return checkpoint(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: nvm_python_helper image FILE SIZE OTP STEP... | checkpoint FILE ROOT DATA\n");
    return 1;
}
