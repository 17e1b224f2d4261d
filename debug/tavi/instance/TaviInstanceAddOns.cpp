#include "debug/tavi/instance/TaviInstanceAddOns.h"

namespace tavi {
namespace q0lyn {

TaviInstanceAddOns::TaviInstanceAddOns(TaviInstance*) {}

}  // namespace q0lyn
}  // namespace tavi
