#ifndef FRAMEWORK_PV_ROUTING_ADDRESSMAPCONTROL_H
#define FRAMEWORK_PV_ROUTING_ADDRESSMAPCONTROL_H

#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

#include <cstdint>

namespace pv {

/// The address-map control port of a decoder: a composition maps address
/// ranges to new outputs through it while it builds the platform. All three
/// behaviours are implemented by the decoder. No protocol name.
class AddressMapControl : public zg::Port
{
public:
    AddressMapControl();
    ~AddressMapControl() override;

    /// (base, top, target base, target top), tops inclusive; target (0, 0)
    /// means offsets from base. Returns the new output, which the caller
    /// connects to the slave; a refused window gives the null port.
    zg::SlaveConnector<zg::Port*(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)> mapRange;
    /// Removes and deletes an output that mapRange or mapDefault returned.
    zg::SlaveConnector<void(zg::Port*)> unmapRange;
    /// The output for every address no range claims, replacing an earlier one.
    zg::SlaveConnector<zg::Port*()> mapDefault;
};

}  // namespace pv

#endif
