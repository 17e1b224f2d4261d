// Saves and restores the counter module's checkpoint stream "root" as a file,
// for a reader that shares none of this code.
//
//   counter_checkpoint save <file>     a scaled, running counter at 20 with
//                                      signal points 300, 100, 200 and event
//                                      point 450, saved after 10 ticks
//   counter_checkpoint restore <file>  restores the file into a fresh module
//                                      and prints "count", "signal", "event"
//                                      and "after10" (the count 10 ticks
//                                      later), one per line; a refused stream
//                                      prints "refused" and exits with 1

#include "tests/models/counter_module/CounterPlatform.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

/// A counter with scaling, reset, and a timer on its port.
struct Platform : counter_test::QuietTimerPlatform
{
    Platform() : QuietTimerPlatform(counter_test::counterParams({{"has_counter_scaling", "1"}})) {}
};

std::string joined(std::vector<std::uint64_t> const& points)
{
    std::string text;
    for (std::uint64_t point : points)
        text += (text.empty() ? "" : ",") + std::to_string(point);
    return text;
}

int save(char const* path)
{
    Platform platform;
    MemoryMappedCounterModule& module = *platform.module;
    module.writeControlRegister(MemoryMappedCounterModule::CNTSCR, 0x02000000);
    module.writeControlRegister(MemoryMappedCounterModule::CNTCR, 0x5);
    platform.ticks(10);
    for (std::uint64_t point : {300, 100, 200})
        platform.timer.requestSignalUpdate(point);
    platform.timer.requestEventUpdate(450);
    cp_test::MemoryStreamInterface streams;
    if (!module.checkpoint()->saveState(&streams))
        return 1;
    std::ofstream(path, std::ios::binary) << streams.files["root"];
    return 0;
}

int restore(char const* path)
{
    std::ifstream file(path, std::ios::binary);
    std::string const text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Platform platform;
    MemoryMappedCounterModule& module = *platform.module;
    cp_test::MemoryStreamInterface streams;
    streams.files["root"] = text;
    if (!module.checkpoint()->restoreState(&streams)) {
        std::printf("refused\n");
        return 1;
    }
    std::printf("count %llu\n", static_cast<unsigned long long>(module.getCounterValue()));
    std::printf("signal %s\n", joined(module.signalPoints()).c_str());
    std::printf("event %s\n", joined(module.eventPoints()).c_str());
    platform.ticks(10);
    std::printf("after10 %llu\n", static_cast<unsigned long long>(module.getCounterValue()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::string const mode = argv[1];
    if (mode == "save")
        return save(argv[2]);
    if (mode == "restore")
        return restore(argv[2]);
    return 2;
}
