#ifndef BENCH_MODELS_SARNICUNIT_H
#define BENCH_MODELS_SARNICUNIT_H

// A crypto accelerator component whose DMA master reaches a RAM of its own,
// with a bus master on its register port that accesses as secure and
// privileged (the port's filter refuses other accesses from construction).

#include "Framework/zg/parameters/Params.h"
#include "models/sarnic/Sarnic.h"
#include "models/sarnic/SarnicComponentFactory.h"

#include "ModelsFloor.h"

#include <cstdint>
#include <memory>

namespace models_bench {

class SarnicUnit
{
public:
    explicit SarnicUnit(std::uint64_t ramBytes) : ram_(makeMemory("bench:ram", ramBytes))
    {
        SarnicComponentFactory* const factory = SarnicComponentFactory::create();
        unit_.reset(static_cast<ns_Sarnic::Sarnic*>(factory->instantiate("bench:cc", &context_.context, zg::Params())));
        factory->dereference();
        unit_->getControlPort().init();
        zg::Port::connectToWithResult(unit_->getPort("wendra_m"), &ram_->wendra_s);
        master_.connect(unit_->getPort("wendra_s"));
        master_.generator().setNonSecure(false);
        master_.generator().setPrivileged(true);
    }
    SarnicUnit(SarnicUnit const&) = delete;
    SarnicUnit& operator=(SarnicUnit const&) = delete;

    /// One register write through the bus; whether it went through.
    bool write(std::uint64_t offset, std::uint32_t value)
    {
        return master_.generator().write(offset, 2, &value, false, nullptr);
    }

private:
    // Destroyed in reverse: the component first, its RAM and context last.
    Context context_;
    std::unique_ptr<pv::BusSlave> ram_;
    Master master_;
    std::unique_ptr<ns_Sarnic::Sarnic> unit_;
};

}  // namespace models_bench

#endif
