#include "Framework/zg/SchedulerObject.h"

namespace zg {
namespace v1_scheduler {

SchedulerObject::~SchedulerObject() = default;

}  // namespace v1_scheduler
}  // namespace zg
