#ifndef TESTS_FRAMEWORK_COMPONENTS_RUNTIME_FAKESCHEDULER_H
#define TESTS_FRAMEWORK_COMPONENTS_RUNTIME_FAKESCHEDULER_H

#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"

#include <cstring>

namespace runtime_test {

// A scheduler component that answers "zg.SchedulerInterfaceForComponents"
// revision 1 (or nothing at all when `answers` is false); every operation
// answers a default.
class FakeScheduler : public zg::v1_scheduler::SchedulerInterfaceForComponents
{
public:
    explicit FakeScheduler(bool answers = true) : answers_(answers) {}

    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actual) override
    {
        if (!answers_ || std::strcmp(name, IFNAME()) != 0 || minRevision > 1)
            return nullptr;
        if (actual != nullptr)
            *actual = 1;
        return this;
    }
    double getSchedulerTimeUnit() override { return 1e-12; }
    zg::v1_scheduler::Timer* createTimer(char const*, zg::v1_scheduler::TimerCallback*) override { return nullptr; }
    zg::v1_scheduler::ThreadSignal* createThreadSignal(char const*) override { return nullptr; }
    void wait(zg::v1_scheduler::ThreadSignal*) override {}
    void wait(std::uint64_t, zg::v1_scheduler::FrequencySource*) override {}
    void wait(std::uint64_t) override {}
    void setGlobalQuantum(std::uint64_t, zg::v1_scheduler::FrequencySource*) override {}
    void setGlobalQuantum(std::uint64_t) override {}
    double getGlobalQuantumSeconds() override { return 0.0; }
    std::uint64_t getGlobalQuantum(std::uint64_t) override { return 0; }
    void setMinSyncLatency(std::uint64_t, zg::v1_scheduler::FrequencySource*) override {}
    void setMinSyncLatency(std::uint64_t) override {}
    double getMinSyncLatencySeconds() override { return 0.0; }
    std::uint64_t getMinSyncLatency(std::uint64_t) override { return 0; }
    void setNextSyncPoint(std::uint64_t, zg::v1_scheduler::FrequencySource*) override {}
    void setNextSyncPoint(std::uint64_t) override {}
    double getNextSyncPointSeconds() override { return 0.0; }
    std::uint64_t getNextSyncPoint(std::uint64_t) override { return 0; }
    void getMinSyncLatencyAndNextSyncPoint(std::uint64_t&, std::uint64_t&) override {}
    void getMinSyncLatencyAndNextSyncPointSeconds(double&, double&) override {}
    void addCallback(zg::v1_scheduler::SchedulerCallback*) override {}
    void removeCallback(zg::v1_scheduler::SchedulerCallback*) override {}
    double getCurrentSimulationTimeSeconds() override { return 0.0; }
    std::uint64_t getCurrentSimulationTime(std::uint64_t) override { return 0; }
    void setSchedulerTimeUnit(double) override {}
    zg::v1_scheduler::SchedulerThread* getCurrentThread() override { return nullptr; }
    zg::v1_scheduler::SchedulerThread* createThread(char const*, zg::v1_scheduler::SchedulerRunnable*) override
    {
        return nullptr;
    }
    void stopRequest() override {}
    void stopAcknowledge(zg::v1_scheduler::SchedulerRunnable*) override {}

private:
    bool answers_;
};

}  // namespace runtime_test

#endif
