// The cost of the memory-system components' lines beside their floor in this
// binary:
//   BM_FwriteOfTheComponentLines: fwrite of the bytes one step of the three
//     objects below writes (the floor);
//   BM_ComponentLines: a TLB fill, a cache line fill and an 8-byte bus write,
//     each to its component's trace object, and the three objects' steps
//     written to the same sink (goal: at most 6 times the floor).
// The components are the stand-in's TLB and cache and a bus logger declared
// here; the sink is /dev/null.

#include "plugins/text_trace/PirnComponents.h"

#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/TraceStream.h"
#include "stand-ins/zentra/TraceSources.h"
#include "stand-ins/zentra/TraceTables.h"

#include "StepBytes.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace dorvik_components_bench {

using zentra_standin::TableSource;
using zentra_standin::TraceValue;
using namespace zentra_standin::rows;

constexpr zentra_standin::TraceEnumElement kAce[] = {{0, "Default"}};
// The order of these rows is a contract with the constructor of Components, which fills the bus
// values by position: 0 is PADDR, 3 is MASTER_ID, 4 is ATTR and 8 is DATA. Moving or inserting a
// row means changing those indices, the count of 9 in both source rows and the size of the value
// array.
constexpr zentra_standin::TraceFieldRow kBusAccess[] = {u64("PADDR"),     u8("ACCESS_SIZE"), u16("NUMBER_OF_BEATS"),
                                                        u32("MASTER_ID"), u32("ATTR"),       named("ACE", 1, kAce),
                                                        u8("RESPONSE"),   u32("USER_FLAGS"), bytes("DATA")};
constexpr zentra_standin::TraceSourceRow kRead{"READ_ACCESS", 0, kBusAccess, 9};
constexpr zentra_standin::TraceSourceRow kWrite{"WRITE_ACCESS", 0, kBusAccess, 9};

/// A bus logger's two access sources.
class Logger final : public zg::ComponentTrace
{
public:
    Logger()
    {
        // The base class gets the addresses of the two members, so the destructor takes both back
        // out while they still exist; members are destroyed only after its body has run.
        addTraceSource(&read_);
        addTraceSource(&write);
    }
    ~Logger() override
    {
        removeTraceSource(&read_);
        removeTraceSource(&write);
    }
    Logger(Logger const&) = delete;
    Logger& operator=(Logger const&) = delete;
    char const* GetComponentType() override { return "WendraLogger"; }

    // Public because a step fires this source directly; the TLB and cache sources are looked up by
    // name instead.
    TableSource write{kWrite};

private:
    TableSource read_{kRead};
};

/// The three objects below core "cpu0" of a trace, writing to `path`.
class Components
{
public:
    // `path` receives only what the three objects write through the shared stream. The plugin
    // instance has its own trace file parameter, set to /dev/null, so its output doesn't mix with
    // the bytes that are measured.
    explicit Components(char const* path) : stream_(dorvik::TraceStream::openFile(path))
    {
        vexal::VOKAParameterValue_t const traceFile{0, vexal::VOKA_PARAM_STRING, 0, "/dev/null"};
        plugin_.reset(new DorvikPirn("TRACE.bench", 1, &traceFile));
        // From here on the plugin and the stream must exist, since make dereferences the one and
        // hands on the other. A failed make leaves a null pointer, which ready() reports later.
        tlb_ = make(DorvikPirn::Kind::TLB, &tlbTrace_, "tlb");
        cache_ = make(DorvikPirn::Kind::PIPTCache, &cacheTrace_, "l2");
        logger_ = make(DorvikPirn::Kind::WendraLogger, &loggerTrace_, "ext_bus");
        // Both lookups must succeed: set dereferences the result at once, and ready() doesn't
        // cover these two pointers.
        fill_ = tlbTrace_.sources().find("MMU_TLB_FILL");
        line_ = cacheTrace_.sources().find("CACHE_LINE_FILL");
        set(fill_, fillValues_, "PAGESIZE", 12);
        set(fill_, fillValues_, "VBASE", 0x400000);
        set(fill_, fillValues_, "PBASE", 0x80400000);
        set(fill_, fillValues_, "ASID", 0x1f);
        set(fill_, fillValues_, "NS", 1);
        set(fill_, fillValues_, "REGIME_EL", 1);
        set(fill_, fillValues_, "SECURITY_STATE", 1);
        set(fill_, fillValues_, "nG", 1);
        set(fill_, fillValues_, "NSDesc", 1);
        set(fill_, fillValues_, "OUTERCACHE_TYPE", 2);
        set(fill_, fillValues_, "INNERCACHE_TYPE", 2);
        set(fill_, fillValues_, "SH", 3);
        set(line_, lineValues_, "PADDR", 0x80001040);
        set(line_, lineValues_, "NS", 1);
        set(line_, lineValues_, "SET", 0x3f);
        set(line_, lineValues_, "WAY", 7);
        busValues_[0].integer = 0x80000010;
        busValues_[4].integer = 0xcff;
        busValues_[3].integer = 3;
        // Points into this same object, one reason why Components can't be copied.
        busValues_[8].data = data_;
        busValues_[8].length = sizeof data_;
    }
    ~Components()
    {
        // The objects go before the trace objects they were attached to and before the plugin that
        // made them. The member order below gives the same guarantee if these resets are ever
        // removed.
        tlb_.reset();
        cache_.reset();
        logger_.reset();
    }
    Components(Components const&) = delete;
    Components& operator=(Components const&) = delete;

    // To be checked before step() or flush(), which dereference these pointers without a test.
    bool ready() const { return stream_ && tlb_ && cache_ && logger_; }

    /// One step: the three events, then each object's step written.
    void step()
    {
        // The values and the time 1234 are the same in every step, so the single step measured for
        // the floor gets the same input as each timed one.
        fill_->fire(fillValues_.data());
        line_->fire(lineValues_.data());
        loggerTrace_.write.fire(busValues_.data());
        // The order of this list is the order of the writes: TLB, cache, bus. Each object is
        // written before its own reset.
        for (Dorvik::PerComponent* object : {tlb_.get(), cache_.get(), logger_.get()}) {
            object->writeStep(1234, "clk");
            object->resetParts();
        }
    }
    void flush() { stream_->flush(); }

private:
    // Looks up the operations for `kind`, makes the object on `trace` and attaches it, then
    // enables it. If attaching fails, enable() isn't called; on either failure the object is
    // destroyed here and the caller gets null. `trace` must outlive the result.
    std::unique_ptr<Dorvik::PerComponent> make(DorvikPirn::Kind kind, RUVO::v1::ComponentTraceInterface* trace,
                                               std::string const& name)
    {
        DorvikPirn::KindOperations const& operations = dorvik::pirnComponentOperations(kind);
        std::unique_ptr<Dorvik::PerComponent> object =
            operations.make(*plugin_, DorvikPirn::ComponentSite{trace, core_, name, stream_});
        if (!operations.attach(*plugin_, *object, false) || !object->enable())
            return nullptr;
        return object;
    }
    // Finds the field's position in the source's row and writes the integer at that same position
    // in `values`. An unknown name changes nothing and gives no error, so a misspelt one leaves
    // its field at zero. The row may have at most 32 fields, as the index isn't checked against
    // the array.
    static void set(TableSource* source, std::array<TraceValue, 32>& values, char const* name, uint64_t value)
    {
        for (std::size_t i = 0; i < source->row().fieldCount; ++i) {
            if (std::strcmp(source->row().fields[i].name, name) == 0)
                values[i].integer = value;
        }
    }

    struct Releaser
    {
        // The instance is given up through its own Release() rather than by delete.
        void operator()(DorvikPirn* instance) const { instance->Release(); }
    };

    std::string const core_ = "cpu0";
    // Declared ahead of the plugin, traces and objects, and therefore destroyed after them.
    std::shared_ptr<dorvik::TraceStream> stream_;
    std::unique_ptr<DorvikPirn, Releaser> plugin_;
    zentra_standin::SubComponentTrace tlbTrace_{zentra_standin::kTraceTlb};
    zentra_standin::SubComponentTrace cacheTrace_{zentra_standin::kTraceCache};
    Logger loggerTrace_;
    std::unique_ptr<Dorvik::PerComponent> tlb_;
    std::unique_ptr<Dorvik::PerComponent> cache_;
    std::unique_ptr<Dorvik::PerComponent> logger_;
    // Not owned: both point at sources of the trace objects above.
    TableSource* fill_ = nullptr;
    TableSource* line_ = nullptr;
    // Zeroed at the start, so fields the constructor doesn't set are fired as 0.
    std::array<TraceValue, 32> fillValues_{};
    std::array<TraceValue, 32> lineValues_{};
    std::array<TraceValue, 9> busValues_{};
    std::uint8_t data_[8] = {0x78, 0x56, 0x34, 0x12, 0xef, 0xbe, 0xad, 0xde};
};

/// The bytes one step writes, as the objects wrote them to a file.
std::string stepBytes()
{
    // The components are destroyed when the lambda returns, and only then is the scratch file read
    // back. If they aren't ready, the result is an empty string, which makes the floor benchmark
    // end with an error instead of timing empty writes.
    return dorvik_bench::bytesWritten([](char const* path) {
        Components components(path);
        if (!components.ready())
            return false;
        components.step();
        components.flush();
        return true;
    });
}

void BM_FwriteOfTheComponentLines(benchmark::State& state)
{
    // The step is traced once, before the timed loop starts, so the floor's figure holds only the
    // fwrite calls.
    dorvik_bench::fwriteFloor(state, stepBytes());
}
BENCHMARK(BM_FwriteOfTheComponentLines);

void BM_ComponentLines(benchmark::State& state)
{
    // Set up outside the loop, so making and attaching the objects isn't timed.
    Components components("/dev/null");
    if (!components.ready()) {
        state.SkipWithError("no objects");
        return;
    }
    for (auto _ : state)
        components.step();
}
BENCHMARK(BM_ComponentLines);

}  // namespace dorvik_components_bench
