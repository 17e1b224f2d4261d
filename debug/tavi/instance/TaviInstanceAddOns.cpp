/*
 * Binds an add-on set to its instance through a pointer it does not own.
 */
#include "debug/tavi/instance/TaviInstanceAddOns.h"

namespace tavi {
namespace q0lyn {

TaviInstanceAddOns::TaviInstanceAddOns(TaviInstance* instance) : instance_(instance)
{
    (void)instance_;
}

TaviInstanceAddOns::~TaviInstanceAddOns() = default;

}  // namespace q0lyn
}  // namespace tavi
