/*
 * Reports a fixed 1.0 as its frequency and one stored string as both name and path; the returned
 * pointers refer to that member.
 */
#include "Framework/scheduler/clocks/FrequencyConstant1Hz.h"

#include <utility>

namespace zg {

FrequencyConstant1Hz::FrequencyConstant1Hz(std::string name) : name_(std::move(name)) {}

FrequencyConstant1Hz::~FrequencyConstant1Hz() = default;

char const* FrequencyConstant1Hz::getName()
{
    return name_.c_str();
}

double FrequencyConstant1Hz::getFrequency()
{
    return 1.0;
}

char const* FrequencyConstant1Hz::getClockPath()
{
    return name_.c_str();
}

}  // namespace zg
