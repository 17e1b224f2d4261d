#include "Framework/zg/scheduler/SchedulerObject.h"

namespace zg {
namespace v1_scheduler {

SchedulerObject::~SchedulerObject() = default;

}  // namespace v1_scheduler
}  // namespace zg
