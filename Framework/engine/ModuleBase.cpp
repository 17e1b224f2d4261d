#include "Framework/engine/ModuleBase.h"

#include "Framework/engine/EngineTrace.h"
#include "Framework/engine/Kivhold.h"
#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"

#include <cstring>

namespace qor {

namespace text = engine_msg;

qor_module_base::qor_module_base(std::string const& name) : name_(new char[name.size() + 1])
{
    std::memcpy(name_.get(), name.c_str(), name.size() + 1);
}

qor_module_base::~qor_module_base() = default;

void qor_module_base::end_of_elaboration()
{
    kCallTrace.report(text::kClassModuleBase, text::kSourceModuleBase, __LINE__, text::kTraceEndOfElaboration,
                      moduleName());
    SimulationEngine::getSimulationEngine()->init();
}

void qor_module_base::end_of_simulation()
{
    kCallTrace.report(text::kClassModuleBase, text::kSourceModuleBase, __LINE__, text::kTraceEndOfSimulation,
                      moduleName());
    SimulationEngine::getSimulationEngine()->end();
}

qor_kiv_base::qor_kiv_base(std::string const& name, zg::ComponentFactory* factory)
    : qor_module_base(name), kiv_(std::make_unique<Kivhold>(name, factory))
{
}

qor_kiv_base::~qor_kiv_base() = default;

void qor_kiv_base::before_end_of_elaboration()
{
    kCallTrace.report(text::kClassKivBase, text::kSourceKivBase, __LINE__, text::kTraceBeforeEndOfElaboration,
                      moduleName());
    SimulationEngine::getSimulationEngine()->connect(kiv_.get());
}

void qor_kiv_base::start_of_simulation()
{
    kCallTrace.report(text::kClassKivBase, text::kSourceKivBase, __LINE__, text::kTraceStartOfSimulation, moduleName());
    SimulationEngine::getSimulationEngine()->reset(kiv_.get());
}

}  // namespace qor
