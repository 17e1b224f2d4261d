#include "Framework/scheduler/systemc/SchedulerMapping.h"

namespace qor {

zg::v1_scheduler::SchedulerThread* create_thread(scheduler_mapping&, char const*, zg::v1_scheduler::SchedulerRunnable*)
{
    return nullptr;
}

zg::v1_scheduler::ThreadSignal* create_thread_signal(scheduler_mapping&, char const*)
{
    return nullptr;
}

zg::v1_scheduler::Timer* create_timer(scheduler_mapping&, char const*, zg::v1_scheduler::TimerCallback*)
{
    return nullptr;
}

std::size_t thread_stack_size(zg::v1_scheduler::SchedulerRunnable*)
{
    return 131072;
}

zg::v1_scheduler::SchedulerThread* thread_of(scheduler_mapping_sc_thread*)
{
    return nullptr;
}

void set_next_quantum_size(scheduler_mapping_sc_thread*) {}

void wait_for_thread_signal(zg::v1_scheduler::ThreadSignal*) {}

}  // namespace qor
