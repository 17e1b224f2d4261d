#include "Framework/trace/plugins/ToggleRUVOControl.h"

#include "Framework/trace/plugins/Messages.h"

namespace ToggleInterface {

ToggleRUVOControl::ToggleRUVOControl() : matcher_("_", "start", "stop") {}

char const* ToggleRUVOControl::helpText()
{
    return zg::msg::plugins::kToggleHelp;
}

std::pair<std::string, std::string> ToggleRUVOControl::configure(std::string const& text,
                                                                 zg::ComponentRegistry* registry)
{
    matcher_.configure(text, registry);
    active_ = !matcher_.profiles().empty() || matcher_.errors().empty();
    return {matcher_.warnings(), matcher_.errors()};
}

void ToggleRUVOControl::processLine(std::string const& line)
{
    matcher_.processLine(line);
}

}  // namespace ToggleInterface
