#include "Framework/zg/ports/PChannel.h"

namespace zg {

PChannel::PChannel()
{
    addBehaviour("prequest", &prequest);
    addBehaviour("pactive", &pactive);
    prequest.bindDefault(this, &denyRequest);
    pactive.bindDefault(this, &ignoreActive);
}

PChannel::~PChannel() = default;

PChannel::presp_t PChannel::denyRequest(void*, unsigned int)
{
    return Deny;
}

void PChannel::ignoreActive(void*, unsigned int) {}

}  // namespace zg
