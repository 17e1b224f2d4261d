#include "models/mhu/MHUv2Registers.h"

#include "Framework/zg/ports/SignalDrive.h"

namespace MHUv2NS {

void CombinedOutput::update(bool need)
{
    if (need == asserted_ || !zg::isConnected(*port_))
        return;
    port_->setValue(need ? zg::Signal::Set : zg::Signal::Clear);
    asserted_ = need;
}

}  // namespace MHUv2NS
