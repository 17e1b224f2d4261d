#include "Framework/zg/scheduler/SchedulerObjects.h"

namespace zg {
namespace v1_scheduler {

SchedulerRunnable::~SchedulerRunnable() = default;

SchedulerCallback::~SchedulerCallback() = default;

TimerCallback::~TimerCallback() = default;

SchedulerThread::~SchedulerThread() = default;

ThreadSignal::~ThreadSignal() = default;

Timer::~Timer() = default;

}  // namespace v1_scheduler
}  // namespace zg
