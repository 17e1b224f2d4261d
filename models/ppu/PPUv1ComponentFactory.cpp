/*
 * Describes the PPUv1 and its parameters to the framework and makes instances of it on request.
 * The factory's constructor adds the shared target description to the factory, and the description
 * turns the rows of the parameter table into typed parameters. A new parameter of an existing kind
 * therefore needs a table row and no change here.
 */
#include "models/ppu/PPUv1ComponentFactory.h"

#include "models/ppu/Messages.h"
#include "models/ppu/PPUParameters.h"
#include "models/ppu/PPUv1.h"

using PPUv1Factory = PPUv1ComponentFactory<PPUv1NS::PPUv1BaseRegisters>;

PPUv1Factory::TargetInfo& PPUv1Factory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void PPUv1Factory::TargetInfo::describe()
{
    namespace text = PPUv1NS::msg;
    setTargetInfo(text::kTargetName, text::kTargetDescription, nullptr);
    setVersion(text::kTargetVersion);
    for (PPUBaseNS::ParameterRow const& row : PPUBaseNS::kParameters) {
        // The kind decides which columns count: the range is used for Int rows, and a Bool row
        // takes any nonzero default as true.
        switch (row.kind) {
        case PPUBaseNS::ParameterRow::Bool:
            addBoolParameter(row.name, row.defaultValue != 0, false, row.description);
            break;
        case PPUBaseNS::ParameterRow::Int:
            addIntParameter(row.name, row.minimum, row.maximum, row.defaultValue, false, row.description);
            break;
        case PPUBaseNS::ParameterRow::Text:
            addStringParameter(row.name, row.defaultText, false, row.description);
            break;
        }
    }
}

PPUv1Factory* PPUv1Factory::create()
{
    return new PPUv1ComponentFactory();
}

PPUv1Factory::PPUv1ComponentFactory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

PPUv1Factory::~PPUv1ComponentFactory() = default;

zg::ComponentBase* PPUv1Factory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                             zg::Params const& params)
{
    // The factory keeps no pointer to the new unit.
    return new PPUv1NS::PPUv1<PPUv1NS::PPUv1BaseRegisters>(instanceName, context, params);
}
