#include "Framework/zg/Device.h"

#include "Framework/zg/Messages.h"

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
