// The placeholder bus slave as a platform configures it: the input's first
// four lines are periphid_24, periph_framesize (decimal), periphid_generic
// and ram_generic; init reads them; the rest of the input is a run of
// accesses, each one byte (bit 0 write, bits 2:1 the width as log2 of bytes)
// and a 16-bit little-endian address, then four data bytes for a write.
// Configuration errors are fatal messages: they reach a message receiver,
// which keeps them, and never end the process.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/host_blocks/DummyAPB.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

/// The next line of [data, data + size) from `at`, without its line end.
std::string nextLine(std::uint8_t const* data, std::size_t size, std::size_t& at)
{
    std::string line;
    while (at < size && data[at] != '\n')
        line += static_cast<char>(data[at++]);
    if (at < size)
        ++at;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::size_t at = 0;
    std::string const id24 = nextLine(data, size, at);
    std::string const frame = nextLine(data, size, at);
    std::string const generic = nextLine(data, size, at);
    std::string const ram = nextLine(data, size, at);
    zg::Params params{{"periphid_24", id24}, {"periphid_generic", generic}, {"ram_generic", ram}};
    if (!frame.empty() && frame.size() < 10 && frame.find_first_not_of("-0123456789") == std::string::npos)
        zg::Params::set(params, "periph_framesize", frame);

    zg::ComponentFactory* const factory = Meridan_NMS::DummyAPB_ComponentFactoryClass::create();
    std::unique_ptr<Meridan_NMS::Component__DummyAPB> apb(
        static_cast<Meridan_NMS::Component__DummyAPB*>(factory->instantiate("fuzz:apb", nullptr, params)));
    factory->dereference();
    int fatal = 0;
    zg::ZGControlProtocol receiver;
    receiver.message.bind(&fatal, [](void* count, std::string const&, int severity) {
        if (severity == FennickComponent::kSeverityFatal)
            ++*static_cast<int*>(count);
    });
    zg::Port::connectToWithResult(&receiver, &apb->controlPort());
    apb->controlPort().init();

    pv::BusMasterImpl master("fuzz:master", nullptr);
    zg::Port::connectToWithResult(&master.wendra_m, apb->getPort("wendra_s"));
    pv::TransactionGenerator* const generator = master.control.createTransactionGenerator();
    while (at + 3 <= size) {
        std::uint8_t const op = data[at];
        std::uint64_t const address = data[at + 1] | static_cast<std::uint64_t>(data[at + 2]) << 8;
        at += 3;
        std::int32_t const log2Size = (op >> 1) & 3;
        std::uint8_t status = 0;
        std::uint64_t value = 0;
        if ((op & 1) != 0) {
            if (at + 4 > size)
                break;
            value = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<std::uint64_t>(data[at + 3]) << 24;
            at += 4;
            generator->write(address, log2Size, &value, false, &status);
        } else {
            generator->read(address, log2Size, &value, false, &status);
            // Reads of at most 32 bits, aligned, are answered; others abort.
            bool const taken = log2Size <= 2 && address % (1u << log2Size) == 0;
            if (taken != (status == 1))
                std::abort();
        }
    }
    return 0;
}
