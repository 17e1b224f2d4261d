// A bus slave's memory restored from a checkpoint: the input is the JSON
// stream "root", then a zero byte, then the bytes of the stream "data" (no
// zero byte: all of it is "root" and there is no stream "data"). A stream the checkpoint
// cannot use ends the restore with false, and nothing leaves it: an exception
// ends the fuzzer. The slave is fresh for every input, so storage made for
// one input never meets the next.

#include "Framework/components/ports/BusSlaveControl.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/memory/WendraSlaveMemoryCP.h"
#include "Framework/zg/objects/Port.h"

#include "tests/support/MemoryStreamInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    char const* const text = reinterpret_cast<char const*>(data);
    void const* const separator = std::memchr(text, 0, size);
    std::size_t const rootSize = separator != nullptr ? static_cast<char const*>(separator) - text : size;
    cp_test::MemoryStreamInterface streams;
    streams.files["root"].assign(text, rootSize);
    if (separator != nullptr)
        streams.files["data"].assign(text + rootSize + 1, size - rootSize - 1);

    std::unique_ptr<pv::BusSlave> slave(pv::createBusSlave("fuzz:ram", nullptr, 0x100000, 3));
    pv::BusSlaveControl control;
    zg::Port::connectToWithResult(&control, &slave->control);
    control.setAccess(0, ~0ull, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
    WendraSlaveMemoryCP checkpoint(nullptr, control, 0x100000);
    checkpoint.restoreState(&streams);
    return 0;
}
