#include "Framework/zg/ports/Device.h"

#include "Framework/zg/ports/Messages.h"

namespace pv {

Device::Device()
{
    setProtocolName(zg::msg::kDeviceProtocolName);
    addBehaviour("read", &read);
    addBehaviour("write", &write);
    addBehaviour("debugRead", &debugRead);
    addBehaviour("debugWrite", &debugWrite);
    addBehaviour("revokePrefetch", &revokePrefetch);
}

Device::~Device() = default;

}  // namespace pv
