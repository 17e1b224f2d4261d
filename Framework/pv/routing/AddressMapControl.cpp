/*
 * Registers the three map connectors under the behaviour names that the port exposes to callers.
 */
#include "Framework/pv/routing/AddressMapControl.h"

namespace pv {

AddressMapControl::AddressMapControl()
{
    addBehaviour("mapRange", &mapRange);
    addBehaviour("unmapRange", &unmapRange);
    addBehaviour("mapDefault", &mapDefault);
}

AddressMapControl::~AddressMapControl() = default;

}  // namespace pv
