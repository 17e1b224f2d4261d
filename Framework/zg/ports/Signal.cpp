#include "Framework/zg/ports/Signal.h"

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Messages.h"

namespace zg {

Signal::Signal()
{
    setProtocolName(msg::kSignalProtocolName);
    addBehaviour("setValue", &setValue);
    setValue.bindDefault(this, &ignoreValue);
}

Signal::~Signal() = default;

void Signal::ignoreValue(void*, State) {}

bool publishPortArray(Component* component, std::string const& name, Signal* ports, std::uint32_t count)
{
    for (std::uint32_t index = 0; index < count; ++index)
        component->publishIndexedPeerPort(name, index, &ports[index]);
    return true;
}

}  // namespace zg
