#include "Kelvane/MeridanModule.h"

#include "platform/top/Meridan.h"

namespace Meridan_NMS {

std::string getTopComponentName()
{
    return "Meridan";
}

// SystemC names a module through a name object taken by value.
qor_kiv_Meridan::qor_kiv_Meridan(sc_core::sc_module_name name)  // NOLINT(performance-unnecessary-value-param)
    : sc_core::sc_module(name), qor::qor_kiv_base(std::string(sc_core::sc_module::name()),
                                                  Meridan_ComponentFactoryClass::create())
{
}

qor_kiv_Meridan::~qor_kiv_Meridan() = default;

char const* qor_kiv_Meridan::kind() const
{
    return "qor_kiv_Meridan";
}

void qor_kiv_Meridan::before_end_of_elaboration()
{
    qor::qor_kiv_base::before_end_of_elaboration();
}

void qor_kiv_Meridan::end_of_elaboration()
{
    qor::qor_module_base::end_of_elaboration();
}

void qor_kiv_Meridan::start_of_simulation()
{
    qor::qor_kiv_base::start_of_simulation();
}

void qor_kiv_Meridan::end_of_simulation()
{
    qor::qor_module_base::end_of_simulation();
}

}  // namespace Meridan_NMS
