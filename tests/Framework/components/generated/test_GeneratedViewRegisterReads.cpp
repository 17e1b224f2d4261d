// Register reads through a generated view: the view reads inline where the
// engine asks for no hand-over, and through the engine elsewhere; both must
// answer every request as the base view's worker does (this file runs under
// ThreadSanitizer).

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/zg/interfaces/SimulationContext.h"

#include "tests/Framework/components/generated/GeneratedViewTestSupport.h"
#include "tests/support/FakeEngine.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace test_generated_view_register_reads {

using generated_test::TestComponent;

// The simulation context that hands the view the engine.
class EngineContext : public zg::SimulationContext
{
public:
    explicit EngineContext(FakeEngine* engine) : engine_(engine) {}
    qor::SimulationEngine* getSimulationEngine() override { return nullptr; }
    vexal::PlexonRegistry* getGlobalInterface() override { return nullptr; }
    zg::ComponentBase* getExecutionComponent() override { return engine_; }

private:
    FakeEngine* engine_;
};

// Registers 0-2 are 32-bit registers with a wide read, 3 is "ETFR", a string
// register on the general path.
constexpr std::uint32_t kEtfr = 3;
constexpr std::uint64_t kValues[3] = {0xFFFFFFFF11223344u, 0x00000000A5A5A5A5u, 0x1234567800000001u};

struct RequestRecord
{
    std::uint32_t regNumber;
    std::uint32_t attribute;
    std::uint16_t offset128;
};

struct ReadCase
{
    char const* name;
    std::vector<RequestRecord> records;
    vexal::VOKAReturn_t status;
    std::uint32_t read;
    // The 16 value bytes of each record read, as hexadecimal text.
    std::vector<std::string> bytes;
};

constexpr char const kUntouched[] = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";

std::vector<ReadCase> const kReadCases = {
    {"one register: its 32 bits, the rest zero",
     {{0, 0, 0}},
     vexal::VOKA_STATUS_OK,
     1,
     {"44332211000000000000000000000000"}},
    {"registers in a row",
     {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}},
     vexal::VOKA_STATUS_OK,
     3,
     {"01000000000000000000000000000000", "a5a5a5a5000000000000000000000000", "44332211000000000000000000000000"}},
    {"a string register between them takes the general path",
     {{1, 0, 0}, {kEtfr, 0, 0}, {0, 0, 0}},
     vexal::VOKA_STATUS_OK,
     3,
     {"a5a5a5a5000000000000000000000000", "54414546000000000000000000000000", "44332211000000000000000000000000"}},
    {"a slice past the register's bits reads zeros",
     {{0, 0, 1}},
     vexal::VOKA_STATUS_OK,
     1,
     {"00000000000000000000000000000000"}},
    {"a write-only record stops the read",
     {{0, 0, 0}, {1, vexal::VOKA_REG_WRITE_ONLY, 0}, {2, 0, 0}},
     vexal::VOKA_STATUS_PermissionDenied,
     1,
     {"44332211000000000000000000000000", kUntouched, kUntouched}},
    {"a restricted write-only record first",
     {{0, vexal::VOKA_REG_WRITE_ONLY_RESTRICTED, 0}},
     vexal::VOKA_STATUS_PermissionDenied,
     0,
     {kUntouched}},
    {"an unknown register ends the read without error",
     {{1, 0, 0}, {40, 0, 0}, {0, 0, 0}},
     vexal::VOKA_STATUS_OK,
     1,
     {"a5a5a5a5000000000000000000000000", kUntouched, kUntouched}},
    {"no records", {}, vexal::VOKA_STATUS_OK, 0, {}},
};

std::string hex(std::uint8_t const* bytes, std::size_t count)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Where the read is asked from.
enum class Caller
{
    NoEngine,          // a view without engine: read on the calling thread
    SimulationThread,  // the engine's thread, where it asks for no hand-over
    DebuggerThread,    // another thread while the simulation runs: carried
};

struct CallerCase
{
    char const* name;
    Caller caller;
};

std::ostream& operator<<(std::ostream& out, CallerCase const& caller)
{
    return out << caller.name;
}

class GeneratedViewRegisterReadTest : public ::testing::TestWithParam<CallerCase>
{
protected:
    GeneratedViewRegisterReadTest()
        : context_(&engine_), component_("top:timer0", GetParam().caller == Caller::NoEngine ? nullptr : &context_)
    {
        component_.registersBeforeETFR = 3;
        std::memcpy(component_.values, kValues, sizeof kValues);
        component_.extendedTargetFeatures() = "TAEF";
        view_ = Meridan_NMS::createDebugView<Meridan_NMS::Component__Tobral_Timer_VOKA>(&component_,
                                                                                        &TestComponent::registerTable);
        if (GetParam().caller != Caller::NoEngine)
            engine_.startSimulation();
    }

    // Runs the read where the parameter says; the records carried to the
    // simulation thread are counted by the engine.
    vexal::VOKAReturn_t readThere(std::uint32_t count, vexal::VOKAReg_t* records, std::uint32_t* read)
    {
        vexal::VOKAReturn_t status = vexal::VOKA_STATUS_GeneralError;
        auto const call = [&] { status = view_->VOKARegRead(count, records, read, false); };
        if (GetParam().caller == Caller::SimulationThread)
            engine_.runOnSimulationThread(call);
        else
            call();
        return status;
    }

    FakeEngine engine_;
    EngineContext context_;
    TestComponent component_;
    vexal::VOKA* view_ = nullptr;
};

TEST_P(GeneratedViewRegisterReadTest, AnswersEveryRequestAsTheBaseViewDoes)
{
    for (ReadCase const& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // One record more than asked for, so that no request has a null array.
        std::vector<vexal::VOKAReg_t> records(c.records.size() + 1);
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            records[i] = generated_test::registerRecord(c.records[i].regNumber);
            records[i].attribute = c.records[i].attribute;
            records[i].offset128 = c.records[i].offset128;
            std::memset(records[i].bytes, 0xEE, sizeof records[i].bytes);
        }
        std::uint32_t read = 99;
        int const carriedBefore = engine_.runnablesCarried;
        EXPECT_EQ(readThere(static_cast<std::uint32_t>(c.records.size()), records.data(), &read), c.status);
        EXPECT_EQ(read, c.read);
        for (std::size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(hex(records[i].bytes, sizeof records[i].bytes), c.bytes[i]) << "record " << i;
        EXPECT_EQ(engine_.runnablesCarried - carriedBefore, GetParam().caller == Caller::DebuggerThread ? 1 : 0);
    }
}

TEST_P(GeneratedViewRegisterReadTest, RefusesMissingRecordsOrCount)
{
    vexal::VOKAReg_t record = generated_test::registerRecord(0);
    std::uint32_t read = 0;
    EXPECT_EQ(readThere(1, nullptr, &read), vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(readThere(1, &record, nullptr), vexal::VOKA_STATUS_IllegalArgument);
}

CallerCase const kCallers[] = {
    {"NoEngine", Caller::NoEngine},
    {"SimulationThread", Caller::SimulationThread},
    {"DebuggerThread", Caller::DebuggerThread},
};

INSTANTIATE_TEST_SUITE_P(Callers, GeneratedViewRegisterReadTest, ::testing::ValuesIn(kCallers),
                         [](::testing::TestParamInfo<CallerCase> const& info) { return info.param.name; });

}  // namespace test_generated_view_register_reads
