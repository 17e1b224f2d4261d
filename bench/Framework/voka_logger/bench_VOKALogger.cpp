// A one-register VOKARegRead through the call logger, beside the same read
// made directly and beside the floor of any log that is current after every
// call: the element's bytes written to the file in the two pieces the logger
// writes, each with its own system call. The logged read against the floor is
// the ratio we read (goal: at most 2).

#include "Framework/voka_logger/VOKALogger.h"

#include "tests/support/FakeVOKA.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr benchmark::IterationCount kCalls = 20000;

class OneRegister : public FakeVOKA
{
public:
    R VOKARegRead(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead, bool) override
    {
        for (uint32_t i = 0; i < regCount; ++i)
            reg[i].bytes[0] = static_cast<uint8_t>(reg[i].regNumber + value);
        *numRegsRead = regCount;
        return vexal::VOKA_STATUS_OK;
    }
    uint8_t value = 0x2A;
};

void readOne(vexal::VOKA& voka)
{
    vexal::VOKAReg_t reg{};
    reg.regNumber = 3;
    uint32_t read = 0;
    benchmark::DoNotOptimize(voka.VOKARegRead(1, &reg, &read, false));
    benchmark::DoNotOptimize(reg);
}

void BM_RegReadUnlogged(benchmark::State& state)
{
    OneRegister target;
    vexal::VOKA* voka = &target;
    benchmark::DoNotOptimize(voka);
    for (auto _ : state)
        readOne(*voka);
}
BENCHMARK(BM_RegReadUnlogged);

void BM_RegReadLogged(benchmark::State& state)
{
    zg_test::TempDir dir("voka_logger_bench");
    OneRegister target;
    VOKA2Logger::VOKALogger logger(&target, dir.file("VOKAlog-top.core"), "");
    for (auto _ : state)
        readOne(logger);
}
BENCHMARK(BM_RegReadLogged)->Iterations(kCalls);

/// The bytes one logged read adds: what is written before the call (its start
/// tag and provisional end tag) and after it (the rest of its element and the
/// root's end tag).
struct ElementBytes
{
    std::string before;
    std::string after;
};

ElementBytes loggedElement()
{
    zg_test::TempDir dir("voka_logger_bench");
    std::string const base = dir.file("VOKAlog-top.core");
    OneRegister target;
    {
        VOKA2Logger::VOKALogger logger(&target, base, "");
        readOne(logger);
    }
    std::ifstream in(base + "-" + std::to_string(getpid()) + ".xml");
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t const start = text.find("    <VOKARegRead");
    std::size_t const returned = text.find("        <return_time>");
    return {text.substr(start, returned - start) + "    </VOKARegRead>\n", text.substr(returned)};
}

void BM_RegReadFloor(benchmark::State& state)
{
    ElementBytes const element = loggedElement();
    zg_test::TempDir dir("voka_logger_bench");
    int const fd = open(dir.file("floor.xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Each element overwrites the provisional end tag before it, as the log's do.
    std::size_t const startTag = element.before.size() - std::string("    </VOKARegRead>\n").size();
    std::size_t const advance = startTag + element.after.rfind("</");
    off_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pwrite(fd, element.before.data(), element.before.size(), at));
        benchmark::DoNotOptimize(pwrite(fd, element.after.data(), element.after.size(), at + off_t(startTag)));
        at += off_t(advance);
    }
    close(fd);
}
BENCHMARK(BM_RegReadFloor)->Iterations(kCalls);

}  // namespace
