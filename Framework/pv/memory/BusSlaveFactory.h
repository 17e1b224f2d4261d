#ifndef FRAMEWORK_PV_MEMORY_BUSSLAVEFACTORY_H
#define FRAMEWORK_PV_MEMORY_BUSSLAVEFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <cstdint>
#include <string>

namespace zg {
class SimulationContext;
}

namespace pv {

class BusSlave;

/// A new bus slave for hand-written components. maxAccessWidth is log2 of the
/// widest access in bytes (3: 8 bytes), -1 for none. The caller owns it
/// (usually through zg::Component::addBusSlave).
BusSlave* createBusSlave(std::string const& instanceName, zg::SimulationContext* context, std::uint64_t size,
                         std::int32_t maxAccessWidth);

/// Makes bus slaves for generated compositions, from the parameters "size"
/// (unsigned 64-bit, 0 when absent) and "max_access_width" (bytes: 1, 2, 4,
/// 8 or 16; 8 when absent; any other value means none). Has no target
/// information of its own. Released with dereference, which deletes it.
class BusSlaveFactory : public zg::BasicComponentFactory
{
public:
    /// A new factory holding the caller's one reference.
    static BusSlaveFactory* create();

    void dereference() override;
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

    /// The log2 width code of a "max_access_width" in bytes, -1 for others.
    static std::int32_t widthCode(std::uint32_t bytes);

private:
    BusSlaveFactory() = default;
    ~BusSlaveFactory() override = default;
};

}  // namespace pv

#endif
