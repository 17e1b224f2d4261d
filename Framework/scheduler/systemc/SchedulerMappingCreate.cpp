#include "Framework/scheduler/systemc/Messages.h"
#include "Framework/scheduler/systemc/SchedulerMapping.h"
#include "Framework/scheduler/systemc/SchedulerObjectsSc.h"
#include "Framework/scheduler/systemc/Trace.h"

#include <systemc>

namespace qor {

zg::v1_scheduler::SchedulerThread* create_thread(scheduler_mapping& mapping, char const* name,
                                                 zg::v1_scheduler::SchedulerRunnable* runnable)
{
    if (runnable == nullptr)
        return nullptr;
    char const* const threadName = name != nullptr ? name : msg::kAnonymousThread;
    if (mapping.trace().on(trace_gate::kThreads)) {
        char const* const bodyName = runnable->getName();
        mapping.trace().report(msg::kMappingType, __FILE__, __LINE__, msg::kCreateThread, threadName,
                               bodyName != nullptr ? bodyName : msg::kNullName);
    }
    auto* thread = new scheduler_mapping_Thread(mapping, threadName, runnable);
    mapping.add_object(thread);
    return thread;
}

zg::v1_scheduler::ThreadSignal* create_thread_signal(scheduler_mapping& mapping, char const* name)
{
    char const* const signalName = name != nullptr ? name : msg::kAnonymousThreadSignal;
    if (mapping.trace().on(trace_gate::kThreadSignals))
        mapping.trace().report(msg::kMappingType, __FILE__, __LINE__, msg::kCreateThreadSignal, signalName);
    auto* signal = new scheduler_mapping_ThreadSignal(mapping, signalName);
    mapping.add_object(signal);
    return signal;
}

zg::v1_scheduler::Timer* create_timer(scheduler_mapping& mapping, char const* name,
                                      zg::v1_scheduler::TimerCallback* callback)
{
    if (callback == nullptr)
        return nullptr;
    char const* const timerName = name != nullptr ? name : msg::kAnonymousTimer;
    if (mapping.trace().on(trace_gate::kTimers))
        mapping.trace().report(msg::kMappingType, __FILE__, __LINE__, msg::kCreateTimer, timerName);
    auto* timer = new scheduler_mapping_Timer(mapping, timerName, callback);
    mapping.add_object(timer);
    return timer;
}

zg::v1_scheduler::SchedulerThread* thread_of(scheduler_mapping_sc_thread* record)
{
    return record != nullptr ? record->thread() : nullptr;
}

void set_next_quantum_size(scheduler_mapping_sc_thread* record)
{
    if (record != nullptr)
        record->set_next_quantum_size();
}

void wait_for_thread_signal(zg::v1_scheduler::ThreadSignal* signal)
{
    sc_core::wait(static_cast<scheduler_mapping_ThreadSignal*>(signal)->event());
}

}  // namespace qor
