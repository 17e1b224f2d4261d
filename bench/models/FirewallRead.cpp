// A 4-byte read from a bus master through firewall component 1's path (its
// logger and mapper) to a memory slave, read against the floor of Floor.cpp,
// the same read without the firewall. The component:
//   0 bypass: protection off, bypass interface on (goal: at most 1.25 times);
//   1 one region: protection on, the page in one region, decided once and
//     cached (goal: at most 1.25 times);
//   2 monitor: as 1 with the monitor active, every read passing the allowed
//     intermediary (goal: at most 3 times);
//   3 255 regions: the page under 255 regions of 4 entries each, checked
//     access by access (one region admits the read);
//   4 decided afresh: a PE_CTRL write before each read drops the decision.
// Tracing is off.

#include "Framework/zg/parameters/Params.h"
#include "models/firewall/Firewall.h"
#include "models/firewall/FirewallFactory.h"

#include "ModelsFloor.h"

namespace models_bench {

namespace {

constexpr std::uint64_t kAddress = 0x20000010;
constexpr std::uint32_t kWindow = 0x10000;

// Window offsets of firewall component 1.
constexpr std::uint32_t PE_CTRL = kWindow + 0x100;
constexpr std::uint32_t RWE_CTRL = kWindow + 0x10C;
constexpr std::uint32_t RGN_CTRL0 = kWindow + 0x110;
constexpr std::uint32_t RGN_CTRL1 = kWindow + 0x114;
constexpr std::uint32_t RGN_CFG0 = kWindow + 0x120;
constexpr std::uint32_t RGN_SIZE = kWindow + 0x128;
constexpr std::uint32_t RGN_MPL0 = kWindow + 0x144;
constexpr std::uint32_t ME_CTRL = kWindow + 0x200;

enum Mode
{
    Bypass,
    OneRegion,
    Monitor,
    ManyRegions,
    DecidedAfresh,
};

class FirewallPath
{
public:
    FirewallPath() : memory_(makeMemory("bench:ram", 0)), programmer_("bench:programmer")
    {
        FirewallFactory* const factory = FirewallFactory::create();
        zg::Params const params{{"PE_LVL", "0,2"}, {"ME_LVL", "0,1"}, {"SE_LVL", "1"}, {"MXRS", "12,32"}};
        firewall_.reset(
            static_cast<Firewall_ns::Firewall*>(factory->instantiate("bench:fw", &context_.context, params)));
        factory->dereference();
        zg::Port::connectToWithResult(firewall_->getPort("wendra_component_m[1]"), &memory_->wendra_s);
        master_.connect(firewall_->getPort("wendra_component_s[1]"));
        programmer_.connect(firewall_->getPort("wendra_program_iface"));
    }
    ~FirewallPath() { firewall_.reset(); }
    FirewallPath(FirewallPath const&) = delete;
    FirewallPath& operator=(FirewallPath const&) = delete;

    void set(std::uint32_t offset, std::uint32_t value)
    {
        programmer_.generator().write(offset, 2, &value, false, nullptr);
    }

    /// Region `index` over the page of kAddress with four enabled entries:
    /// entry 0 permits `firstEntry`, the others secure privileged writes.
    void region(std::uint32_t index, std::uint32_t firstEntry)
    {
        set(RWE_CTRL, index);
        set(RGN_SIZE, 12);
        set(RGN_CFG0, static_cast<std::uint32_t>(kAddress & ~0xFFFull));
        for (std::uint32_t n = 0; n < 4; ++n)
            set(RGN_MPL0 + 8 * n, n == 0 ? firstEntry : 0x0400);
        set(RGN_CTRL1, 0x1E);
        set(RGN_CTRL0, 1);
    }

    void setUp(Mode mode)
    {
        master_.generator().setPrivileged(true);
        master_.generator().setMasterId(0);
        if (mode == Bypass)
            return;
        region(1, 0x1200);
        if (mode == ManyRegions) {
            for (std::uint32_t index = 2; index < 256; ++index)
                region(index, 0x0400);
        }
        if (mode == Monitor)
            set(ME_CTRL, 0x80000000);
        set(PE_CTRL, 0x80000000);
    }

    Master& master() { return master_; }

private:
    Context context_;
    std::unique_ptr<pv::BusSlave> memory_;
    std::unique_ptr<Firewall_ns::Firewall> firewall_;
    Master master_;
    Master programmer_;
};

}  // namespace

void BM_FirewallRead4Bytes(benchmark::State& state)
{
    FirewallPath path;
    auto const mode = static_cast<Mode>(state.range(0));
    path.setUp(mode);
    if (mode != DecidedAfresh) {
        path.master().run(state, kAddress);
        return;
    }
    std::uint32_t data = 0;
    for (auto _ : state) {
        path.set(PE_CTRL, 0x80000000);
        path.master().generator().read(kAddress, 2, &data, false, nullptr);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_FirewallRead4Bytes)->ArgName("mode")->DenseRange(0, 4);

}  // namespace models_bench
