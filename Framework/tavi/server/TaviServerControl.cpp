#include "Framework/tavi/server/TaviServerControl.h"

namespace tavi {
namespace impl {

TaviTcpServerControl::~TaviTcpServerControl() = default;

TaviServiceClientControl::~TaviServiceClientControl() = default;

}  // namespace impl
}  // namespace tavi
