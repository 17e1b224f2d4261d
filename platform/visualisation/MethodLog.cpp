/*
 * Prints a line when a traced scope starts and another when it ends, indented by a counter that
 * the live objects share.
 */
#include "platform/visualisation/MethodLog.h"

#include <cstdio>

namespace {

std::uint32_t gDepth = 0;

void printIndented(char const* text, std::string const& name)
{
    std::printf("%*s%s%s()\n", static_cast<int>(gDepth), "", text, name.c_str());
    std::fflush(stdout);
}

}  // namespace

MethodLog::MethodLog(char const* name) : name_(name != nullptr ? name : "")
{
    printIndented("==Method entry== ", name_);
    gDepth += 4;
}

MethodLog::~MethodLog()
{
    // Lowered before printing, so the exit line gets the same indent as its entry line.
    gDepth -= 4;
    printIndented("==Method exit==  ", name_);
}

std::uint32_t MethodLog::depth()
{
    return gDepth;
}
