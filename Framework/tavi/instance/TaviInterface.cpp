/*
 * Gives the three message interfaces out-of-line virtual destructors, for deletion through a base
 * pointer.
 */
#include "Framework/tavi/instance/TaviInterface.h"

namespace tavi {
namespace q0lyn {

TaviInterface::~TaviInterface() = default;
TaviConnectionInterface::~TaviConnectionInterface() = default;
TaviProxyInterface::~TaviProxyInterface() = default;

}  // namespace q0lyn
}  // namespace tavi
