// The trace sources' load-time objects: the checkpoint trace factory is in
// place before main, kept texts live until unload, and unloading turns the
// bypass printer's sources off before it goes.

#include "Framework/trace/sources/CheckpointTraceSources.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/KeptStrings.h"
#include "Framework/trace/sources/TraceSourcesStartup.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"

#include "tests/Framework/trace/sources/support/TraceTestView.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace test_TraceSourcesStartup_cpp {

class EmptyCheckpoint : public cp::BaseCheckpoint
{
public:
    using cp::BaseCheckpoint::BaseCheckpoint;
    void serializeComponent(cp::StreamInterface*, bool) override {}
};

TEST(TraceSourcesStartup, FactoryIsInstalledAtLoad)
{
    ASSERT_EQ(zg::traceSourcesStartupSteps.count, 3u);
    EXPECT_EQ(cp::checkpointTraceFactory(), &zg::makeCheckpointTraceSources);
    TraceTestView view("top.ram", "RAMDevice");
    EmptyCheckpoint checkpoint(&view);
    EXPECT_EQ(view.trace.GetNumOfTraceSources(), 5u);
}

TEST(TraceSourcesStartup, KeptTextsAreCopiesThatStay)
{
    char text[] = "SVC";
    char const* kept = zg::keepStaticString(text);
    text[0] = 'X';
    EXPECT_STREQ(kept, "SVC");
    EXPECT_EQ(zg::keepStaticString(nullptr), nullptr);
}

TEST(TraceSourcesStartup, UnloadTurnsBypassOffAndRemovesTheFactory)
{
    ChildSplitResult const result = runInChildSplit([] {
        setenv("VLM_TRACE_BYPASS", "1", 1);
        zg::EventSource<> source("TICK", "");
        source.fire();
        if (source.bypassState() != zg::EventSourceBase::kBypassOn)
            return 2;
        zg::StartupSequence::releaseAll();
        if (source.bypassState() != zg::EventSourceBase::kBypassOff || source.bypassConsumer() != nullptr)
            return 3;
        if (cp::checkpointTraceFactory() != nullptr)
            return 4;
        source.fire();
        return 0;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "<UNKNOWN COMPONENT>.TICK: \n");
}

}  // namespace test_TraceSourcesStartup_cpp
