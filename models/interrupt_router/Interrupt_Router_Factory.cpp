#include "models/interrupt_router/Interrupt_Router_Factory.h"

#include "models/interrupt_router/Interrupt_Router.h"
#include "models/interrupt_router/Messages.h"

Interrupt_Router_Factory::TargetInfo& Interrupt_Router_Factory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void Interrupt_Router_Factory::TargetInfo::describe()
{
    namespace text = Interrupt_Router_NS::msg;
    setTargetInfo(text::kTargetName, text::kTargetDescription, nullptr);
    setVersion(text::kTargetVersion);
    setClassification(text::kClassification);
    setFirstParameterId(1);
    addIntParameter(text::kParamRwAccess, 0, 32, 0, false, text::kRwAccessDescription);
    addIntParameter(text::kParamRoAccess, 0, 32, 0, false, text::kRoAccessDescription);
    addIntParameter(text::kParamNumShdInt, 0, 65536, 1, false, text::kNumShdIntDescription);
    addIntParameter(text::kParamNumIci, 2, 16, 3, false, text::kNumIciDescription);
    addStringParameter(text::kParamIciDst, text::kIciDstDefault, false, text::kIciDstDescription);
    addStringParameter(text::kParamIciEn, text::kIciEnDefault, false, text::kIciEnDescription);
    addIntParameter(text::kParamLdeLvl, 0, 2, 2, false, text::kLdeLvlDescription);
    addIntParameter(text::kParamDiagnostics, 0, 4, 0, false, text::kDiagnosticsDescription);
}

Interrupt_Router_Factory* Interrupt_Router_Factory::create()
{
    return new Interrupt_Router_Factory();
}

Interrupt_Router_Factory::Interrupt_Router_Factory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

Interrupt_Router_Factory::~Interrupt_Router_Factory() = default;

zg::ComponentBase* Interrupt_Router_Factory::instantiate(std::string const& instanceName,
                                                         zg::SimulationContext* context, zg::Params const& params)
{
    return new Interrupt_Router_NS::Interrupt_Router(instanceName, context, params);
}
