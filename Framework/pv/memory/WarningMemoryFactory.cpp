/*
 * Describes the warning memory to the component runtime and creates instances of it. One shared
 * description is built on first use, and each factory registers that same entry in its
 * constructor. The factory keeps no pointer to the components it makes.
 */
#include "Framework/pv/memory/WarningMemoryFactory.h"

#include "Framework/pv/memory/Messages.h"
#include "Framework/pv/memory/WarningMemory.h"

WarningMemory_Factory::bti& WarningMemory_Factory::bti::instance()
{
    static bti info;
    return info;
}

void WarningMemory_Factory::bti::describe()
{
    setTargetInfo(pv::msg::memory::kWarningMemoryTarget, pv::msg::memory::kWarningMemoryTarget, nullptr);
    addIntParameter("diagnostics", 0, 4, 2, false,
                    "Diagnostics 0-4 (0:FATAL 1:ERROR 2:WARNING 3:INFO 4:DEBUG - DEFAULT==2)");
    // These four defaults repeat the fallbacks in WarningMemory's constructor; change both
    // together.
    addBoolParameter("warn_on_reads", true, false, "Generate Warn on reads");
    addBoolParameter("warn_on_writes", true, false, "Generate Warn on writes");
    addBoolParameter("abort_on_reads", false, false, "Generate Abort on reads");
    addBoolParameter("abort_on_writes", false, false, "Generate Abort on writes");
    // Minimum 0, maximum all 64 bits set: an unsigned 64-bit range.
    addIntParameter("read_data", 0, -1, 0, false, "Data to return on reads, if not aborting");
    // The component has no fallback text of its own, so the default wording is set only here.
    addStringParameter("warning", "Invalid access", false, "Warning string");
}

WarningMemory_Factory* WarningMemory_Factory::create()
{
    return new WarningMemory_Factory();
}

WarningMemory_Factory::WarningMemory_Factory()
{
    addTargetInfo(bti::instance().getTargetInfoEntry(), "");
}

void WarningMemory_Factory::dereference()
{
    // No count is kept: the first call destroys the factory, which must therefore come from
    // create.
    delete this;
}

zg::ComponentBase* WarningMemory_Factory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                      zg::Params const& params)
{
    return new WarningMemory_NS::WarningMemory(instanceName, context, params);
}
