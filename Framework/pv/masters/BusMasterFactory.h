#ifndef FRAMEWORK_PV_MASTERS_BUSMASTERFACTORY_H
#define FRAMEWORK_PV_MASTERS_BUSMASTERFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <cstdint>

namespace pv {

/// Makes bus masters (pv::BusMasterImpl). No target-info entries; created
/// with one reference, deleted by the dereference that releases the last.
class BusMasterFactory : public zg::BasicComponentFactory
{
public:
    /// A new factory with one reference.
    static BusMasterFactory* create();

    void dereference() override;
    /// A new bus master; `params` are not used.
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

    void reference() { ++references_; }

private:
    BusMasterFactory() = default;
    ~BusMasterFactory() override = default;

    std::uint32_t references_ = 1;
};

}  // namespace pv

#endif
