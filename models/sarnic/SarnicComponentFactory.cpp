/*
 * Publishes the crypto accelerator's description to the framework and builds components from it.
 * The parameter part is generated from kParameterRows, so a new row appears here by itself. The
 * constructor hands over the description entry, and each instantiate() call then makes a new
 * component.
 */
#include "models/sarnic/SarnicComponentFactory.h"

#include "models/sarnic/Messages.h"
#include "models/sarnic/Sarnic.h"
#include "models/sarnic/SarnicParameters.h"

SarnicComponentFactory::bti& SarnicComponentFactory::bti::instance()
{
    static bti info;
    return info;
}

void SarnicComponentFactory::bti::describe()
{
    namespace text = ns_Sarnic::msg;
    using ns_Sarnic::ParameterRow;
    setTargetInfo(text::kTargetName, text::kTargetDescription, nullptr);
    setClassification(text::kTargetClassification);
    setVersion(text::kTargetVersion);
    for (std::size_t i = 0; i < ns_Sarnic::kParameterCount; ++i) {
        ParameterRow const& row = ns_Sarnic::kParameterRows[i];
        // There is no default case: a new Kind stays out of the description until it gets a case
        // here.
        switch (row.kind) {
        case ParameterRow::Text:
            addStringParameter(row.name, row.defaultText, false, row.description);
            break;
        case ParameterRow::Flag:
            addBoolParameter(row.name, row.defaultValue != 0, false, row.description);
            break;
        case ParameterRow::Number:
            // The range goes before the default: the row for configure_OTP_ADDR_WIDTH_DEF passes
            // 6, 11, 6.
            addIntParameter(row.name, row.minimum, row.maximum, row.defaultValue, false, row.description);
            break;
        }
    }
}

SarnicComponentFactory* SarnicComponentFactory::create()
{
    // Constructor and destructor are private, so callers release the object through its reference
    // count.
    return new SarnicComponentFactory();
}

SarnicComponentFactory::SarnicComponentFactory()
{
    addTargetInfo(bti::instance().getTargetInfoEntry(), "");
}

SarnicComponentFactory::~SarnicComponentFactory() = default;

zg::ComponentBase* SarnicComponentFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                                       zg::Params const& params)
{
    return new ns_Sarnic::Sarnic(instanceName, context, params);
}
