#ifndef FRAMEWORK_PV_MAPPER_WENDRALOGGERFACTORY_H
#define FRAMEWORK_PV_MAPPER_WENDRALOGGERFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <cstdint>
#include <string>

namespace pv {

/// Makes bus loggers (pv::WendraLogger). Holds the type's one target-info
/// entry ("WendraLogger" with "trace_snoops" and "trace_debug"). Created
/// with one reference, deleted by the dereference that releases the last.
/// Elaborating thread only.
class WendraLoggerFactory : public zg::BasicComponentFactory
{
public:
    /// A new factory with one reference.
    static WendraLoggerFactory* create();

    void dereference() override;
    /// A new logger reading its parameters from `params`.
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

    void reference() { ++references_; }

private:
    WendraLoggerFactory();
    ~WendraLoggerFactory() override;

    std::uint32_t references_ = 1;
};

}  // namespace pv

#endif
