#ifndef KELVANE_MERIDANMODULE_H
#define KELVANE_MERIDANMODULE_H

// The platform as a SystemC module, exported for hosts that build it into a
// SystemC simulation of their own: they call qor::qor_initialize (and the
// other qor functions they want) in their sc_main, construct the module, and
// run the kernel. Every phase callback hands the phase to the simulation
// engine. Constructed and destroyed on the thread that runs the kernel.

#include "Framework/engine/ModuleBase.h"
#include "Framework/zg/support/Export.h"

#include <string>
#include <systemc>

namespace Meridan_NMS {

/// "Meridan": the name of the platform's top component and of its module.
KELVANE_EXPORT std::string getTopComponentName();

class KELVANE_EXPORT qor_kiv_Meridan : public sc_core::sc_module, public qor::qor_kiv_base
{
public:
    /// The exported subsystem gets the module's full name and a new factory
    /// of the top component.
    explicit qor_kiv_Meridan(sc_core::sc_module_name name);
    ~qor_kiv_Meridan() override;

    /// "qor_kiv_Meridan".
    char const* kind() const override;

protected:
    void before_end_of_elaboration() override;
    void end_of_elaboration() override;
    void start_of_simulation() override;
    void end_of_simulation() override;
};

}  // namespace Meridan_NMS

#endif
