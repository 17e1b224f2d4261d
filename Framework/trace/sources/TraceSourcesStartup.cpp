/*
 * Adds three load-time steps to the startup sequence, pairing work at load with its undoing at
 * unload. A constructor function hands over the table while the program or library loads, and the
 * ranks place the steps within their band.
 */
#include "Framework/trace/sources/TraceSourcesStartup.h"

#include "Framework/trace/sources/BypassTraceConsumer.h"
#include "Framework/trace/sources/CheckpointTraceSources.h"
#include "Framework/trace/sources/KeptStrings.h"

namespace TraceSourcesStartup_cpp {

// The ranks lie ten apart, so a step can go between two others without renumbering.
constexpr std::uint32_t kTraceSourcesBand = zg::startupBand(5, 0);
constexpr std::uint32_t kRankBypassPrinter = kTraceSourcesBand + 10;
constexpr std::uint32_t kRankKeptTexts = kTraceSourcesBand + 20;
constexpr std::uint32_t kRankCheckpointTrace = kTraceSourcesBand + 30;
constexpr std::size_t kKeptTextsReserved = 4000;

// The printer is made by the first source that needs it.
void makeBypassPrinter() {}

// Does nothing when no source asked for the printer, as the pointer is then null.
void releaseBypassPrinter()
{
    zg::releaseProcessBypassConsumer();
}

void makeKeptTexts()
{
    zg::reserveKeptStrings(kKeptTextsReserved);
}

void releaseKeptTexts()
{
    zg::releaseKeptStrings();
}

void installCheckpointTrace()
{
    cp::setCheckpointTraceFactory(&zg::makeCheckpointTraceSources);
}

// The null factory replaces the pointer set at load, so it does not stay behind after unload.
void removeCheckpointTrace()
{
    cp::setCheckpointTraceFactory(nullptr);
}

zg::StartupStep const steps[] = {
    {kRankBypassPrinter, "trace-bypass printer", &makeBypassPrinter, &releaseBypassPrinter},
    {kRankKeptTexts, "list of kept texts", &makeKeptTexts, &releaseKeptTexts},
    {kRankCheckpointTrace, "checkpoint trace sources", &installCheckpointTrace, &removeCheckpointTrace},
};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addTraceSourcesSteps()
{
    zg::StartupSequence::add(zg::traceSourcesStartupSteps);
}

}  // namespace TraceSourcesStartup_cpp

namespace zg {

StartupSteps traceSourcesStartupSteps{TraceSourcesStartup_cpp::steps};

}  // namespace zg
