#ifndef FRAMEWORK_SCHEDULER_CLOCKS_FREQUENCYMULTIPLIER_H
#define FRAMEWORK_SCHEDULER_CLOCKS_FREQUENCYMULTIPLIER_H

#include "Framework/scheduler/clocks/FrequencySourceWithObservers.h"

#include <cstdint>
#include <string>

class clock_trace_sources_t;

namespace zg {

/// The output clock of a clock divider: the frequency of its input clock (the
/// parent) times a ratio. It observes the parent and tells its own observers
/// when its output frequency or validity changes. Simulation thread only.
///
/// Without a parent, or with one known to be invalid (getValidFrequency
/// -1.0), the output is 0 Hz and invalid.
class FrequencyMultiplier : public FrequencySourceWithObservers, public v1_scheduler::FrequencyObserver
{
public:
    /// name: the instance name of the owning divider.
    explicit FrequencyMultiplier(std::string name);
    /// Leaves the parent's observers, then tells its own observers.
    ~FrequencyMultiplier() override;

    char const* getName() override;
    double getFrequency() override;
    /// The output frequency while valid, else -1.0.
    double getValidFrequency() override;
    /// The parent's path + "/" + name, or "<unconnected>/" + name; valid until
    /// the next call.
    char const* getClockPath() override;

    /// Re-evaluates from the parent; the argument is ignored.
    void notifyFrequencyChanged(v1_scheduler::FrequencySource* source) override;
    /// Forgets the parent and re-evaluates.
    void notifyFrequencySourceDestroyed(v1_scheduler::FrequencySource* source) override;

    /// Leaves the old parent's observers, joins the new one's (may be null) and
    /// re-evaluates.
    void setParent(v1_scheduler::FrequencySource* parent);
    v1_scheduler::FrequencySource* getParent() const { return parent_; }

    double getRatio() const { return ratio_; }
    /// Stores the ratio and re-evaluates when it differs from the current one
    /// (or either is not a number); true when it did.
    bool setRatio(double ratio);
    /// The ratio mul / div (div not 0), applied as input * mul / div rounded
    /// once, so that an integer input times mul / div gives the exact
    /// integer whenever there is one (an input of 10 MHz at 32768 / 10000000
    /// gives 32768 Hz, where the pre-divided ratio is an ulp off). Otherwise
    /// as setRatio(mul / div).
    bool setRatio(std::uint64_t mul, std::uint64_t div);

    /// Holds back the observers' notifications until releaseNotifications,
    /// for an owner that changes the ratio in several steps: the observers
    /// then hear once, when the output or its validity differs from what it
    /// was at the hold, and not at all when the steps cancel out. Holds do
    /// not nest.
    void holdNotifications();
    void releaseNotifications();

    /// Where "frequency" events go; null for none. Not owned.
    void setTraceSources(clock_trace_sources_t* sources) { traceSources_ = sources; }
    /// Emits a "frequency" event with the current state when there are trace
    /// sources, a parent, and someone listening.
    void emitFrequencyEvent();

    double getInputFrequency() const { return inputFrequency_; }

private:
    void reevaluate();

    std::string name_;
    std::string path_;
    v1_scheduler::FrequencySource* parent_ = nullptr;
    double outputFrequency_ = 0.0;
    double ratio_ = 1.0;
    // The ratio as the pair it was given in; div_ is 1 for a plain ratio.
    double mul_ = 1.0;
    double div_ = 1.0;
    clock_trace_sources_t* traceSources_ = nullptr;
    double inputFrequency_ = 0.0;
    bool valid_ = false;
    bool held_ = false;
    double heldOutput_ = 0.0;
    bool heldValid_ = false;
};

}  // namespace zg

#endif
