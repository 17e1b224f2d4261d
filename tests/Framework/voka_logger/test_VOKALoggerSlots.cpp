// Every slot the logger forwards, against a recording target: the target sees
// the call as the debugger made it (the same values and the same buffers, so
// its outputs reach the debugger), the debugger gets the target's answer, and
// the log holds the call's element with its records.

#include "Framework/voka_logger/VOKALogger.h"

#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/Framework/voka_logger/support/RecordingVOKA.h"
#include "tests/Framework/voka_logger/support/SlotCalls.h"
#include "tests/support/TempDir.h"

#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

using namespace voka_logger_test;

namespace {

class SlotTable : public testing::TestWithParam<SlotCall>
{};

TEST_P(SlotTable, ForwardsUnchangedAndLogsItsRecords)
{
    SlotCall const& slot = GetParam();
    RecordingVOKA target;
    auto args = std::make_unique<SlotArgs>();
    uint64_t const direct = slot.call(target, *args);
    std::string const directCall = target.lastCall();

    *args = SlotArgs();
    zg_test::TempDir dir("voka_logger");
    std::string const base = dir.file("VOKAlog-top.fake");
    {
        VOKA2Logger::VOKALogger logger(&target, base, "");
        uint64_t const logged = slot.call(logger, *args);
        EXPECT_EQ(logged, direct);
        EXPECT_EQ(target.lastCall(), directCall);
    }
    std::string const text = readFile(logPath(base));
    EXPECT_NE(text.find("\n    <" + std::string(slot.element) + " call_num=\"1\"\n"), std::string::npos) << text;
    EXPECT_EQ(callRecords(text, slot.element), slot.records) << text;
}

std::string slotName(testing::TestParamInfo<SlotCall> const& info)
{
    std::string name = std::to_string(info.index) + "_" + info.param.element;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryForwardedSlot, SlotTable, testing::ValuesIn(slotCalls()), slotName);

TEST(SlotTableCoverage, OneCallPerSlot)
{
    RecordingVOKA target;
    SlotArgs args;
    std::set<std::string> operations;
    for (SlotCall const& slot : slotCalls()) {
        slot.call(target, args);
        std::string const call = target.lastCall();
        operations.insert(call.substr(0, call.find(' ')));
    }
    EXPECT_EQ(slotCalls().size(), 52u);
    EXPECT_EQ(operations.size(), 52u);
}

}  // namespace
