/*
 * Derives one clock's frequency from a parent's by a ratio and passes changes on to its own
 * observers. setParent(), setRatio() with a new ratio and the parent's notifications all end in
 * reevaluate(), which recomputes the output, notifies observers if output or validity changed and
 * then emits a trace event. Between holdNotifications() and releaseNotifications() the observers
 * are left alone, and the release tells them only of a net change.
 */
#include "Framework/scheduler/clocks/FrequencyMultiplier.h"

#include "Framework/scheduler/clocks/ClockTraceSources.h"

#include <cmath>
#include <utility>

namespace zg {

namespace frequency_multiplier_detail {

bool differs(double a, double b)
{
    // NaN counts as different even from NaN, so it never passes as unchanged.
    return std::isnan(a) || std::isnan(b) || a != b;
}

/// input * mul / div with one rounding where the operands allow it: the
/// product's rounding error and the quotient's remainder are carried exactly
/// (fma) into a last correction step.
double scale(double input, double mul, double div)
{
    if (div == 1.0)
        return input * mul;
    double const product = input * mul;
    double const productError = std::fma(input, mul, -product);
    double const quotient = product / div;
    // The correction below would turn an infinite quotient, as from a div of 0, into NaN.
    if (!std::isfinite(quotient) || !std::isfinite(productError))
        return quotient;
    double const remainder = std::fma(-quotient, div, product);
    return quotient + (remainder + productError) / div;
}

}  // namespace frequency_multiplier_detail

FrequencyMultiplier::FrequencyMultiplier(std::string name) : name_(std::move(name)) {}

FrequencyMultiplier::~FrequencyMultiplier()
{
    if (parent_ != nullptr)
        parent_->removeObserver(this);
    parent_ = nullptr;
    traceSources_ = nullptr;
}

char const* FrequencyMultiplier::getName()
{
    return name_.c_str();
}

double FrequencyMultiplier::getFrequency()
{
    return outputFrequency_;
}

double FrequencyMultiplier::getValidFrequency()
{
    return valid_ ? outputFrequency_ : -1.0;
}

char const* FrequencyMultiplier::getClockPath()
{
    // Rebuilt on every call, so the returned pointer is good only until the next one. A clock
    // "div" gives "master/div" under a root "master", or "<unconnected>/div" without a parent.
    path_ = parent_ != nullptr ? parent_->getClockPath() : "<unconnected>";
    path_ += '/';
    path_ += name_;
    return path_.c_str();
}

void FrequencyMultiplier::notifyFrequencyChanged(v1_scheduler::FrequencySource*)
{
    reevaluate();
}

void FrequencyMultiplier::notifyFrequencySourceDestroyed(v1_scheduler::FrequencySource*)
{
    parent_ = nullptr;
    reevaluate();
}

void FrequencyMultiplier::setParent(v1_scheduler::FrequencySource* parent)
{
    if (parent_ != nullptr)
        parent_->removeObserver(this);
    if (parent != nullptr)
        parent->addObserver(this);
    parent_ = parent;
    reevaluate();
}

bool FrequencyMultiplier::setRatio(double ratio)
{
    if (!frequency_multiplier_detail::differs(ratio, ratio_))
        return false;
    ratio_ = ratio;
    mul_ = ratio;
    div_ = 1.0;
    reevaluate();
    return true;
}

bool FrequencyMultiplier::setRatio(std::uint64_t mul, std::uint64_t div)
{
    double const ratio = static_cast<double>(mul) / static_cast<double>(div);
    // Only the quotient is compared: 2/4 after 1/2 returns false and leaves mul_ and div_ at 1 and
    // 2.
    if (!frequency_multiplier_detail::differs(ratio, ratio_))
        return false;
    ratio_ = ratio;
    mul_ = static_cast<double>(mul);
    div_ = static_cast<double>(div);
    reevaluate();
    return true;
}

void FrequencyMultiplier::holdNotifications()
{
    held_ = true;
    heldOutput_ = outputFrequency_;
    heldValid_ = valid_;
}

void FrequencyMultiplier::releaseNotifications()
{
    if (!held_)
        return;
    held_ = false;
    // Going from 100 to 50 and back to 100 while held notifies nobody.
    if (frequency_multiplier_detail::differs(outputFrequency_, heldOutput_) || valid_ != heldValid_)
        notifyObservers();
}

void FrequencyMultiplier::reevaluate()
{
    double const oldOutput = outputFrequency_;
    bool const oldValid = valid_;
    double input = 0.0;
    valid_ = false;
    if (parent_ != nullptr) {
        input = parent_->getValidFrequency();
        // A parent multiplier answers -1.0 while it is not valid; this clock then computes with 0
        // and becomes invalid itself, so the state passes down a chain.
        if (input == -1.0)
            input = 0.0;
        else
            valid_ = true;
    }
    inputFrequency_ = input;
    outputFrequency_ = frequency_multiplier_detail::scale(input, mul_, div_);
    // The members must be up to date by now, because an observing multiplier reads them back
    // through getValidFrequency() during the call.
    if (!held_ && (frequency_multiplier_detail::differs(outputFrequency_, oldOutput) || valid_ != oldValid))
        notifyObservers();
    emitFrequencyEvent();
}

void FrequencyMultiplier::emitFrequencyEvent()
{
    if (traceSources_ == nullptr || parent_ == nullptr)
        return;
    traceSources_->emitFrequency(inputFrequency_, outputFrequency_, !valid_);
}

}  // namespace zg
