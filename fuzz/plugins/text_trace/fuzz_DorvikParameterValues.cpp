// Parameter value records as the plug-in manager or a debugger hands them
// over: the first half of the records instantiates the plug-in through its
// factory, the second half is written at run time, then every base value is
// read back. Each record takes 10 bytes: the id (an index into the plug-in's
// ids, or a raw byte), 8 bytes of intValue and a text choice. trace-file is
// only ever "", "STDOUT", "STDERR" or a scratch file, so that the target
// writes no file of its own choosing; other texts come from the input.

#include "Framework/components/ParameterInterface.h"
#include "plugins/text_trace/DorvikPluginFactory.h"

#include "fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kIds[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,
                             14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  101, 102, 103,
                             104, 105, 106, 107, 108, 109, 110, 111, 201, 202, 203, 204, 205};
constexpr std::size_t kRecordBytes = 10;

fuzz_support::ScratchFile scratch("dorvik-fuzz");

vexal::VOKAParameterValue_t decode(std::uint8_t const* bytes)
{
    std::size_t const idCount = sizeof kIds / sizeof kIds[0];
    uint32_t const id = bytes[0] < idCount ? kIds[bytes[0]] : bytes[0];
    int64_t intValue = 0;
    std::memcpy(&intValue, bytes + 1, sizeof intValue);
    std::string text;
    if (id == 0) {
        char const* const choices[] = {"", "STDOUT", "STDERR", scratch.path.c_str()};
        text = choices[bytes[9] % 4];
    } else {
        // Up to 40 characters, at least the longest name the trace stem is
        // compared with.
        text.assign(static_cast<std::size_t>(bytes[9] % 41), static_cast<char>('a' + bytes[9] % 26));
    }
    return {id, vexal::VOKA_PARAM_INT, intValue, text.c_str()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<vexal::VOKAParameterValue_t> records;
    for (std::size_t at = 0; at + kRecordBytes <= size && records.size() < 64; at += kRecordBytes)
        records.push_back(decode(data + at));
    std::size_t const atInstantiation = records.size() / 2;
    vexal::Plexon* plexon =
        dorvikPluginFactory().Instantiate("TRACE.fuzz", static_cast<uint32_t>(atInstantiation), records.data());
    auto* instance = static_cast<RUVO::v1::PluginInstance*>(plexon->ObtainInterface("PluginInstance0", 1, nullptr));
    auto* parameters =
        static_cast<RUVO::v0::ParameterInterface*>(plexon->ObtainInterface("ParameterInterface0", 0, nullptr));
    parameters->SetParameterValues(static_cast<uint32_t>(records.size() - atInstantiation),
                                   records.data() + atInstantiation, nullptr);
    std::vector<vexal::VOKAParameterValue_t> values(25);
    for (uint32_t id = 0; id < 25; ++id)
        values[id].parameterID = id;
    uint32_t read = 0;
    parameters->GetParameterValues(25, &read, values.data());
    instance->Release();
    return 0;
}
