// A behaviour call through a bound connector beside the plain virtual call it
// replaces. The ratio of the single-binding call to the virtual call is what
// we read; multicasts show the cost per extra implementation.

#include "Framework/zg/objects/DirectedConnector.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

class ReadInterface
{
public:
    virtual ~ReadInterface() = default;
    virtual unsigned read(unsigned address) = 0;
};

// The same work behind both calls: a virtual override, and a plain member
// that a connector binds through its trampoline.
class Device : public ReadInterface
{
public:
    unsigned read(unsigned address) override { return address + offset; }
    unsigned readBehaviour(unsigned address) { return address + offset; }
    unsigned offset = 3;
};

// A second implementation keeps the compiler from guessing the target of the
// virtual call, as it cannot in a model with many devices.
class OtherDevice : public ReadInterface
{
public:
    unsigned read(unsigned address) override { return address ^ 5u; }
};

using Read = zg::SlaveConnector<unsigned(unsigned)>;

void BM_VirtualCall(benchmark::State& state)
{
    Device device;
    OtherDevice other;
    ReadInterface* target = state.range(0) == 0 ? static_cast<ReadInterface*>(&device) : &other;
    benchmark::DoNotOptimize(target);
    unsigned address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target->read(address));
        ++address;
    }
}
BENCHMARK(BM_VirtualCall)->Arg(0);

// range(0) implementations bound to the target of a linked connector pair.
void BM_ConnectorCall(benchmark::State& state)
{
    std::vector<Device> devices(static_cast<std::size_t>(state.range(0)));
    Read caller;
    Read target;
    for (Device& device : devices)
        target.bindMember<&Device::readBehaviour>(&device);
    caller.connect(&target);
    Read* connector = &caller;
    benchmark::DoNotOptimize(connector);
    (*connector)(0);
    unsigned address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize((*connector)(address));
        ++address;
    }
}
BENCHMARK(BM_ConnectorCall)->Arg(1)->Arg(2)->Arg(8);

}  // namespace
