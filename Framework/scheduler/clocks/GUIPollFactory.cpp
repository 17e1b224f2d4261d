/*
 * Creates GUIPoll components and supplies the record that describes them. The constructor
 * registers the shared record from targetInfoEntry with the base class, and instantiate passes its
 * arguments on to a new GUIPoll.
 */
#include "Framework/scheduler/clocks/GUIPollFactory.h"

#include "Framework/scheduler/clocks/GUIPoll.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>

namespace GUIPollFactory_cpp {

struct Description
{
    vexal::VOKATargetInfo_t target{
        0,        "GUIPoll", "",    "11.23.25", "Fennick component that encapsulates GUI polling support.",
        "Target", 1,         false, 0,          "",
        0,        "",        false};
    vexal::VOKAParameterInfo_t parameters[2] = {
        {1, "delay_ms", vexal::VOKA_PARAM_INT, "GUI update period in ms", 0, 0, 4294967295LL, 50, ""},
        {2, "has_gui", vexal::VOKA_PARAM_BOOL, "GUI is enabled", 0, 0, -1, -1, ""},
    };
    zg::TargetInfoEntry entry;

    Description()
    {
        // entry points into this same object, so a copied Description would still refer to the
        // source's arrays. The static instance in targetInfoEntry keeps them in place.
        entry.targetInfo = &target;
        entry.parameterCount = 1;
        entry.parameterInfos = parameters;
    }
};

}  // namespace GUIPollFactory_cpp

GUIPollFactory::GUIPollFactory()
{
    addTargetInfo(targetInfoEntry(), "");
}

GUIPollFactory::~GUIPollFactory() = default;

void GUIPollFactory::dereference()
{
    // No member may be touched after this, and the caller's pointer is dead.
    delete this;
}

zg::ComponentBase* GUIPollFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                               zg::Params const& params)
{
    return new GUIPoll(instanceName, context, params);
}

zg::TargetInfoEntry const& GUIPollFactory::targetInfoEntry()
{
    static GUIPollFactory_cpp::Description const description;
    return description.entry;
}
