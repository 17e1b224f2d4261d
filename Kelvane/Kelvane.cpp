// The shared library is assembled from the subsystem archives; this unit holds
// what belongs to the library as a whole: the host entries.

#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/support/Export.h"
#include "Kelvane/MeridanModule.h"

namespace kelvane_detail {

/// The platform module of a host that came through CreateVOKABroker.
class qor_kiv_Meridan_nortav : public qor::HostEntryModule<Meridan_NMS::qor_kiv_Meridan>
{
public:
    using HostEntryModule::HostEntryModule;
    char const* kind() const override { return "qor_kiv_Meridan_nortav"; }
};

sc_core::sc_module* makeModule(char const* name)
{
    return new qor_kiv_Meridan_nortav(name);
}

}  // namespace kelvane_detail

// The SystemC user entry of the library: the kernel, loaded with Kelvane,
// calls it on the SystemC thread that CreateVOKABroker starts.
extern "C" KELVANE_EXPORT int sc_main(int, char**)
{
    return qor::run_exported_platform(Meridan_NMS::getTopComponentName().c_str(), &kelvane_detail::makeModule);
}

/// The host's entry: a broker of the simulation "Meridan", or null.
extern "C" KELVANE_EXPORT vexal::VOKABroker* CreateVOKABroker()
{
    return qor::create_host_broker(Meridan_NMS::getTopComponentName().c_str());
}
