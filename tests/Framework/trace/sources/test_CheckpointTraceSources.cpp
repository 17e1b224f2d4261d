// The progress events of checkpoint objects as trace sources: listed with the
// component's trace, emitted around saves and restores, messages kept to
// 1,023 characters.

#include "Framework/trace/sources/CheckpointTraceSources.h"
#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"

#include "tests/Framework/trace/sources/support/TraceTestView.h"
#include "tests/support/MemoryStreamInterface.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_CheckpointTraceSources_cpp {

class RootCheckpoint : public cp::BaseCheckpoint
{
public:
    using cp::BaseCheckpoint::BaseCheckpoint;

    void serializeComponent(cp::StreamInterface*, bool) override
    {
        log->push_back("serialize");
        openStream("root");
    }

    std::vector<std::string>* log = nullptr;
};

struct Recorder
{
    std::vector<std::string> log;
    std::vector<std::string> records;  // raw records of CHECKPOINT_MESSAGE
};

void recordName(void* userData, RUVO::v1::EventClass* eventClass, void const* record)
{
    auto* recorder = static_cast<Recorder*>(userData);
    std::string name = eventClass->GetSource()->GetName();
    if (eventClass->GetNumFields() == 1) {
        auto const* bytes = static_cast<char const*>(record);
        name.append(": ").append(bytes + eventClass->GetValueOffset(0));
        recorder->records.emplace_back(bytes, eventClass->GetRecordSize());
    }
    recorder->log.push_back(name);
}

class CheckpointTraceSources : public testing::Test
{
protected:
    void SetUp() override { cp::setCheckpointTraceFactory(&zg::makeCheckpointTraceSources); }
    void TearDown() override { cp::setCheckpointTraceFactory(nullptr); }

    // Registers on every source's class of all its fields.
    void listen(Recorder& recorder)
    {
        for (uint32_t i = 0; i < view.trace.GetNumOfTraceSources(); ++i)
            view.trace.GetTraceSourceByIndex(i)->CreateEventClass(~0u)->RegisterCallback(&recordName, &recorder);
    }

    TraceTestView view{"top.ram", "RAMDevice"};
};

TEST_F(CheckpointTraceSources, FiveSourcesOnTheComponentsTrace)
{
    {
        RootCheckpoint checkpoint(&view);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < view.trace.GetNumOfTraceSources(); ++i) {
            RUVO::v1::TraceSource* source = view.trace.GetTraceSourceByIndex(i);
            names.push_back(std::string(source->GetName()) + " / " + source->GetDescription());
        }
        EXPECT_EQ(names, (std::vector<std::string>{
                             "CHECKPOINT_MESSAGE / Report error messages from the checkpointing process",
                             "CHECKPOINT_RESTORE_END / Checkpoint restore completed",
                             "CHECKPOINT_RESTORE_START / Checkpoint restore about to start",
                             "CHECKPOINT_SAVE_END / Checkpoint save completed",
                             "CHECKPOINT_SAVE_START / Checkpoint save about to start",
                         }));
        RUVO::v1::TraceSource* message = view.trace.GetTraceSource("CHECKPOINT_MESSAGE");
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(message->GetNumFields(), 1u);
        RUVO::v1::EventFieldType* field = message->GetFieldByIndex(0);
        EXPECT_STREQ(field->GetName(), "message");
        EXPECT_STREQ(field->GetDescription(), "Message contents.");
        EXPECT_EQ(field->GetType(), 5u);
        EXPECT_EQ(field->GetSize(), 0u);
        EXPECT_EQ(field->GetMaxSize(), 1024u);
        for (uint32_t i = 0; i < view.trace.GetNumOfTraceSources(); ++i)
            EXPECT_EQ(view.trace.GetTraceSourceByIndex(i)->GetNumFields(), i == 0 ? 1u : 0u);
    }
    // The sources leave the component's trace with their checkpoint object.
    EXPECT_EQ(view.trace.GetNumOfTraceSources(), 0u);
}

TEST_F(CheckpointTraceSources, EventsAroundSaveAndRestore)
{
    RootCheckpoint checkpoint(&view);
    Recorder recorder;
    checkpoint.log = &recorder.log;
    listen(recorder);
    cp_test::MemoryStreamInterface streams;
    EXPECT_TRUE(checkpoint.saveState(&streams));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"CHECKPOINT_SAVE_START", "serialize", "CHECKPOINT_SAVE_END"}));

    recorder.log.clear();
    cp_test::MemoryStreamInterface empty;
    EXPECT_FALSE(checkpoint.restoreState(&empty));
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"CHECKPOINT_RESTORE_START", "serialize",
                                        "CHECKPOINT_MESSAGE: Error: Failed to read stream", "CHECKPOINT_RESTORE_END"}));
}

TEST_F(CheckpointTraceSources, MessageRecordsKeep1023Characters)
{
    RootCheckpoint checkpoint(&view);
    Recorder recorder;
    listen(recorder);
    std::string const text(2000, 'm');
    checkpoint.reportMessage(text.c_str());
    ASSERT_EQ(recorder.records.size(), 1u);
    std::string const& record = recorder.records[0];
    ASSERT_EQ(record.size(), 2u + 2u + 1024u);
    uint16_t length = 0;
    std::memcpy(&length, record.data() + 2, sizeof length);
    EXPECT_EQ(length, 1024u);
    EXPECT_EQ(record.substr(4, 1023), std::string(1023, 'm'));
    EXPECT_EQ(record[4 + 1023], '\0');
}

TEST_F(CheckpointTraceSources, AComponentWithoutATraceGetsUnlistedSources)
{
    FakeVOKA bare;
    RootCheckpoint checkpoint(&bare);
    cp_test::MemoryStreamInterface streams;
    std::vector<std::string> log;
    checkpoint.log = &log;
    EXPECT_TRUE(checkpoint.saveState(&streams));
    EXPECT_EQ(log, (std::vector<std::string>{"serialize"}));
}

}  // namespace test_CheckpointTraceSources_cpp
