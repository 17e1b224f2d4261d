// The memory-system level: which component kinds get an object under which
// options.
#include "plugins/text_trace/DorvikPirn.h"

#include "DorvikTestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_pirn_level {

using dorvik_test::value;
using Kind = DorvikPirn::Kind;

// Lets unique_ptr give the instance back through Release() where it would otherwise call delete.
struct DeletePirn
{
    void operator()(DorvikPirn* instance) const { instance->Release(); }
};
using PirnInstance = std::unique_ptr<DorvikPirn, DeletePirn>;

// The count and the pointer come from the same vector, which must stay alive through the
// constructor call. An empty vector passes a count of 0, so the options keep their defaults.
PirnInstance instantiatePirn(std::vector<vexal::VOKAParameterValue_t> const& values)
{
    return PirnInstance(new DorvikPirn("TRACE.test", static_cast<uint32_t>(values.size()), values.data()));
}

TEST(PirnLevel, KindTextsAreWholeAndCaseSensitive)
{
    struct Case
    {
        char const* type;
        Kind kind;
    };
    // Matching is exact: "WALKCACHE" is a kind, while "WalkCache", spelt like the enumerator, is
    // not, and one trailing space turns "TLB " into None. Two texts lead to AtomicOpBusFilter.
    // kindOf also has to accept a null pointer.
    Case const cases[] = {
        {"TLB", Kind::TLB},
        {"WALKCACHE", Kind::WalkCache},
        {"PIPTCache", Kind::PIPTCache},
        {"PVCache", Kind::PVCache},
        {"WendraLogger", Kind::WendraLogger},
        {"AtomicOpBusFilter", Kind::AtomicOpBusFilter},
        {"LLRAMAtomicOpFilter", Kind::AtomicOpBusFilter},
        {"tlb", Kind::None},
        {"TLB ", Kind::None},
        {"WalkCache", Kind::None},
        {"BusSlave", Kind::None},
        {"", Kind::None},
        {nullptr, Kind::None},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type != nullptr ? c.type : "(null)");
        EXPECT_EQ(DorvikPirn::kindOf(c.type), c.kind);
    }
}

TEST(PirnLevel, OptionsAdmitKinds)
{
    struct Case
    {
        char const* what;
        std::vector<vexal::VOKAParameterValue_t> values;
        Kind kind;
        char const* name;
        bool admitted;
    };
    // 101 gates TLB and WalkCache, 102 gates both cache kinds and 107 the atomic filter, so 107
    // set to 1 does not bring PVCache back once 102 is 0. A bus logger is judged by its name: it
    // must be DAP or end in ".DAP" with something before the dot, so "cluster0.DAP" passes and
    // "cluster0.MYDAP" and ".DAP" do not. Setting 10 to 1 lifts the name rule and admits the
    // logger even with 103 at 0.
    Case const cases[] = {
        {"TLB by default", {}, Kind::TLB, "tlb", true},
        {"TLB without trace_mmu", {value(101, 0)}, Kind::TLB, "tlb", false},
        {"walk cache without trace_mmu", {value(101, 0)}, Kind::WalkCache, "walkcache", false},
        {"cache without trace_cache", {value(102, 0)}, Kind::PIPTCache, "l2", false},
        {"PVCache without trace_cache", {value(102, 0), value(107, 1)}, Kind::PVCache, "llram", false},
        {"PVCache by default", {}, Kind::PVCache, "llram", true},
        {"atomic filter without trace_atomic", {value(107, 0)}, Kind::AtomicOpBusFilter, "filter", false},
        {"atomic filter by default", {}, Kind::AtomicOpBusFilter, "filter", true},
        {"bus logger DAP", {}, Kind::WendraLogger, "DAP", true},
        {"bus logger cluster0.DAP", {}, Kind::WendraLogger, "cluster0.DAP", true},
        {"bus logger cluster0.MYDAP", {}, Kind::WendraLogger, "cluster0.MYDAP", false},
        {"bus logger DAPX", {}, Kind::WendraLogger, "DAPX", false},
        {"bus logger .DAP", {}, Kind::WendraLogger, ".DAP", false},
        {"bus logger dap", {}, Kind::WendraLogger, "dap", false},
        {"DAP without trace_dap", {value(103, 0)}, Kind::WendraLogger, "DAP", false},
        {"any logger with bus accesses", {value(103, 0), value(10, 1)}, Kind::WendraLogger, "cluster0.MYDAP", true},
        {"no kind", {}, Kind::None, "DAP", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each row keeps the options of one row out of the next.
        PirnInstance const instance = instantiatePirn(c.values);
        EXPECT_EQ(instance->admits(c.kind, c.name), c.admitted);
    }
}

}  // namespace test_pirn_level
