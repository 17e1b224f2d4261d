/*
 * Defines the two interfaces' virtual destructors once, outside the header.
 */
#include "Framework/pv/exclusive/ExclusiveMonitor.h"

namespace pv {
namespace ExclusiveMonitor {

DebugInterface::~DebugInterface() = default;
ExternalInterface::~ExternalInterface() = default;

}  // namespace ExclusiveMonitor
}  // namespace pv
