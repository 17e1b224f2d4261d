#ifndef FRAMEWORK_SCHEDULER_COMPONENTS_SCHEDULERTHREAD_H
#define FRAMEWORK_SCHEDULER_COMPONENTS_SCHEDULERTHREAD_H

#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/scheduler/components/SchedulerThreadParameters.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace zg {
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

namespace Meridan_NMS {

/// Gives its user co-routine threads through the "control" port: init starts
/// one thread that calls the user's threadProc(0, null) once; setupThread
/// starts more. Inside such a thread the user may block in waitTicks (ticks
/// of the clock on "clk_in") or in any wait of the scheduler.
///
/// Everything runs on the simulation thread; the threads are co-routines of
/// the kernel, so nothing is locked. Without a scheduler (its lookup in init
/// failed and printed why) setupThread starts nothing and waitTicks returns
/// at once.
class Component__SchedulerThread : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    /// The stack of a thread whose setupThread gave no parameters.
    static constexpr std::uint64_t kDefaultStackSize = 2097152;

    /// The body of one thread, owned by the component. It is never deleted
    /// from its own body: a body that returns hands itself to the finished
    /// list, which the next setupThread, waitTicks or body start empties.
    class Runnable : public zg::v1_scheduler::SchedulerRunnable
    {
    public:
        Runnable(Component__SchedulerThread& owner, std::uint32_t value, void* data, std::uint64_t stackSize);
        /// Deletes the scheduler thread, which detaches it from the kernel.
        ~Runnable() override;
        Runnable(Runnable const&) = delete;
        Runnable& operator=(Runnable const&) = delete;

        /// The owner's instance path below the top component.
        char const* getName() override { return name_.c_str(); }
        void threadProc() override;
        void breakQuantum(std::uint64_t /*ticks*/) override {}
        bool stopRequest() override { return false; }
        void clearStopRequest() override {}
        bool setThreadProperty(std::uint32_t /*property*/, std::uint64_t /*value*/) override { return false; }
        /// TP_STACK_SIZE: the stack size; nothing else.
        bool getThreadProperty(std::uint32_t property, std::uint64_t& value) override;

    private:
        friend class Component__SchedulerThread;

        Component__SchedulerThread& owner_;
        std::uint32_t value_;
        void* data_;
        std::uint64_t stackSize_;
        std::string name_;
        std::unique_ptr<zg::v1_scheduler::SchedulerThread> thread_;
    };

    Component__SchedulerThread(std::string const& instanceName, zg::SimulationContext* context,
                               zg::Params const& params);
    ~Component__SchedulerThread() override;

    /// Bodies that have returned and wait to be deleted.
    std::size_t finishedRunnableCount() const { return finished_.size(); }

    ClockSignal_63 clk_in;
    SchedulerThreadControl_63 control;

private:
    void init();
    void terminate();
    void setupThread(unsigned int value, void* data, zg::SchedulerThreadParameters const* parameters);
    void waitTicks(unsigned long long ticks);
    void deleteFinishedRunnables();
    void finish(Runnable* runnable);

    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_ = nullptr;
    /// Started bodies that have not returned.
    std::list<std::unique_ptr<Runnable>> running_;
    std::vector<std::unique_ptr<Runnable>> finished_;
};

class SchedulerThread_ComponentFactoryClass final : public GeneratedComponentFactory<Component__SchedulerThread>
{};

}  // namespace Meridan_NMS

#endif
