#ifndef FRAMEWORK_TRACE_CPI_CPISTARTUP_H
#define FRAMEWORK_TRACE_CPI_CPISTARTUP_H

#include "Framework/zg/support/StartupSequence.h"

namespace CPIPerClass {

/// The CPI plug-in's load-time steps, in band startupBand(5, 3): the static
/// factory's parameter description, then the plug-in's entry "CPIPerClass" in
/// the process's table of built-in plug-ins. Named here so that a program
/// that needs the steps without calling into their object file can make the
/// linker keep it.
extern zg::StartupSteps cpiStartupSteps;

}  // namespace CPIPerClass

#endif
