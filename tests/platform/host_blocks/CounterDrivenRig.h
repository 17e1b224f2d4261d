#ifndef TESTS_PLATFORM_HOST_BLOCKS_COUNTERDRIVENRIG_H
#define TESTS_PLATFORM_HOST_BLOCKS_COUNTERDRIVENRIG_H

// A block fed by a counter double, with bus masters made on demand for its
// windows, a driver on its reset input and recording peers on the outputs a
// case names; and the steps of a case run against it, one table row each.

#include "tests/platform/host_blocks/CounterDouble.h"
#include "tests/platform/host_blocks/HostBlockRig.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host_blocks_test {

template <class Component, class Factory>
class CounterDrivenRig : public HostBlockRig<Component, Factory>
{
public:
    /// `windows` maps the names steps use to the block's bus inputs; the
    /// signal outputs named in `outputNames` are recorded under their names.
    CounterDrivenRig(zg::Params const& params, char const* name, std::map<std::string, std::string> windows,
                     char const* resetInput, std::vector<std::string> const& outputNames)
        : HostBlockRig<Component, Factory>(params, name), windows_(std::move(windows))
    {
        counter.connect(this->block->getPort("cntvalueb"));
        for (std::string const& output : outputNames)
            this->outputs.signal(this->block->getPort(output), output);
        zg::Port::connectToWithResult(&resetDriver, this->block->getPort(resetInput));
    }
    ~CounterDrivenRig()
    {
        generators_.clear();
        masters_.clear();
    }
    CounterDrivenRig(CounterDrivenRig const&) = delete;
    CounterDrivenRig& operator=(CounterDrivenRig const&) = delete;

    /// configure, init and reset(0), forgetting what the outputs did.
    void start()
    {
        HostBlockRig<Component, Factory>::start();
        this->outputs.take();
    }

    /// The transaction generator of a master joined to the window's input.
    pv::TransactionGenerator& bus(std::string const& window)
    {
        auto found = generators_.find(window);
        if (found != generators_.end())
            return *found->second;
        masters_.push_back(std::make_unique<pv::BusMasterImpl>("top:master_" + window, nullptr));
        zg::Port::connectToWithResult(&masters_.back()->wendra_m, this->block->getPort(windows_.at(window)));
        pv::TransactionGenerator* generator = masters_.back()->control.createTransactionGenerator();
        generators_[window] = generator;
        return *generator;
    }

    CounterDouble counter;
    zg::Signal resetDriver;

private:
    std::map<std::string, std::string> windows_;
    std::vector<std::unique_ptr<pv::BusMasterImpl>> masters_;
    std::map<std::string, pv::TransactionGenerator*> generators_;
};

/// One step of a case: 'R' read and 'W' write of 1 << log2 bytes through a
/// window, Secure unless `nonSecure`; 'C' sets the count to `data`; 'T'
/// drives the reset input Set. A read that gives OK must give `value`. The
/// recorded outputs must change as `outputs` says during the step.
struct Step
{
    char op;
    char const* window;
    std::uint64_t offset;
    std::uint64_t data;
    std::uint64_t value;
    int log2 = 2;
    bool nonSecure = false;
    std::uint8_t status = 1;
    Log outputs = {};
};

constexpr bool NS = true;
constexpr bool S = false;
constexpr std::uint8_t kAbort = 2;

inline Step read(char const* window, std::uint64_t offset, std::uint64_t value, int log2 = 2, bool nonSecure = S)
{
    return Step{'R', window, offset, 0, value, log2, nonSecure};
}
inline Step write(char const* window, std::uint64_t offset, std::uint64_t data, Log outputs = {}, int log2 = 2,
                  bool nonSecure = S)
{
    return Step{'W', window, offset, data, 0, log2, nonSecure, 1, std::move(outputs)};
}
inline Step aborted(char op, char const* window, std::uint64_t offset, int log2)
{
    return Step{op, window, offset, 0, 0, log2, S, kAbort};
}
inline Step count(std::uint64_t value, Log outputs = {})
{
    return Step{'C', "", 0, value, 0, 2, S, 1, std::move(outputs)};
}
inline Step pulseReset(Log outputs = {})
{
    return Step{'T', "", 0, 0, 0, 2, S, 1, std::move(outputs)};
}

template <class Rig>
void runSteps(Rig& rig, std::vector<Step> const& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step const& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::uint8_t status = 0;
        std::uint64_t value = 0;
        switch (step.op) {
        case 'R':
            rig.bus(step.window).setNonSecure(step.nonSecure);
            rig.bus(step.window).read(step.offset, step.log2, &value, false, &status);
            EXPECT_EQ(status, step.status);
            if (status == 1) {
                EXPECT_EQ(value, step.value) << std::hex << "0x" << value << " at 0x" << step.offset;
            }
            break;
        case 'W':
            rig.bus(step.window).setNonSecure(step.nonSecure);
            value = step.data;
            rig.bus(step.window).write(step.offset, step.log2, &value, false, &status);
            EXPECT_EQ(status, step.status);
            break;
        case 'C':
            rig.counter.setCount(step.data);
            break;
        default:
            rig.resetDriver.setValue(zg::Signal::Set);
            break;
        }
        EXPECT_EQ(rig.outputs.take(), step.outputs);
    }
}

}  // namespace host_blocks_test

#endif
