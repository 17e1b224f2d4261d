// The bypass printer's lines, written to a string stream: display names,
// field prefixes, integer formats, enumeration names, byte arrays, and how
// sources come and go.

#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/OstreamBypassTraceConsumer.h"

#include "tests/Framework/trace/sources/support/TraceTestView.h"

#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace test_BypassPrinter_cpp {

using Printer = tq::OstreamBypassTraceConsumer;
using RUVO::v1::kFieldBool;
using RUVO::v1::kFieldEnum;
using RUVO::v1::kFieldSigned;
using RUVO::v1::kFieldString;
using RUVO::v1::kFieldUnsigned;

// Lists the source with the component (when there is one) and the printer,
// as a source's first event with bypass on does.
void attach(zg::EventSourceBase& source, zg::ComponentTrace* trace, Printer& printer)
{
    if (trace != nullptr)
        trace->addTraceSource(&source);
    printer.registerSource(&source);
}

struct LineCase
{
    char const* title;
    int32_t format;
    char const* instanceName;  // null: the source belongs to no component
    void (*emit)(zg::ComponentTrace* trace, Printer& printer);
    char const* expected;
};

void coreWithCycles(zg::ComponentTrace* trace, Printer& printer)
{
    zg::EventSource<uint64_t, uint64_t> core("CORE", "");
    core.addField("PC", "", kFieldUnsigned, 8, 0);
    core.addField("CYCLES", "", kFieldUnsigned, 8, 0);
    attach(core, trace, printer);
    core.fire(0x8000, 3);
}

void coreWithMode(zg::ComponentTrace* trace, Printer& printer, uint32_t mode)
{
    zg::EventSource<uint64_t, uint32_t> core("CORE", "");
    core.addField("PC", "", kFieldUnsigned, 8, 0);
    core.addEnumElement(core.addField("MODE", "", kFieldEnum, 4, 0), 1, "SVC");
    attach(core, trace, printer);
    core.fire(0x8000, mode);
}

void reset(zg::ComponentTrace* trace, Printer& printer)
{
    zg::EventSource<> source("RESET", "");
    attach(source, trace, printer);
    source.fire();
}

void oneValue(char const* name, zg::ComponentTrace* trace, Printer& printer, uint32_t value)
{
    zg::EventSource<uint32_t> source(name, "");
    source.addField("V", "", kFieldUnsigned, 4, 0);
    attach(source, trace, printer);
    source.fire(value);
}

void minusOne(zg::ComponentTrace* trace, Printer& printer)
{
    zg::EventSource<int32_t> source("S", "");
    source.addField("V", "", kFieldSigned, 8, 0);
    attach(source, trace, printer);
    source.fire(-1);
}

unsigned char const kBytes[] = {0x01, 0xab, 0xff};

void bytesFirst(zg::ComponentTrace* trace, Printer& printer)
{
    zg::EventSource<zg::TraceBytes> source("DMA", "");
    source.addField("DATA", "", kFieldUnsigned, 0, 16);
    attach(source, trace, printer);
    source.fire(zg::TraceBytes{kBytes, 3});
}

void bytesSecond(zg::ComponentTrace* trace, Printer& printer)
{
    zg::EventSource<uint32_t, zg::TraceBytes> source("DMA", "");
    source.addField("LEN", "", kFieldUnsigned, 4, 0);
    source.addField("DATA", "", kFieldUnsigned, 0, 16);
    attach(source, trace, printer);
    source.fire(3, zg::TraceBytes{kBytes, 3});
}

void textAndFlag(zg::ComponentTrace* trace, Printer& printer)
{
    zg::EventSource<char const*, bool, uint64_t> source("LOG", "");
    source.addField("TEXT", "", kFieldString, 0, 64);
    source.addField("OK", "", kFieldBool, 1, 0);
    source.addField("N", "", kFieldUnsigned, 8, 0);
    attach(source, trace, printer);
    source.fire("hello", true, 0x2a);
}

LineCase const kLines[] = {
    {"two integer fields", 0, "cpu0", coreWithCycles, "cpu0.CORE: PC: 0x8000 CYCLES: 0x3\n"},
    {"enumeration, format 0", 0, "cpu0", [](auto* t, auto& p) { coreWithMode(t, p, 1); },
     "cpu0.CORE: PC: 0x8000 MODE: 0x1\n"},
    {"enumeration, format 1", 1, "cpu0", [](auto* t, auto& p) { coreWithMode(t, p, 1); },
     "cpu0.CORE: PC: 0x8000 MODE: SVC\n"},
    {"enumeration without a name", 1, "cpu0", [](auto* t, auto& p) { coreWithMode(t, p, 7); },
     "cpu0.CORE: PC: 0x8000 MODE: ?0x7\n"},
    {"no fields", 0, "cpu0", reset, "cpu0.RESET: \n"},
    {"view without an instance name", 0, "", [](auto* t, auto& p) { oneValue("RX", t, p, 0x41); },
     "<UNKNOWN UART>.RX: V: 0x41\n"},
    {"unnamed source", 0, "cpu0", [](auto* t, auto& p) { oneValue("", t, p, 2); }, "cpu0.<UNNAMED TRACE>: V: 0x2\n"},
    {"no component, format 0", 0, nullptr, [](auto* t, auto& p) { oneValue("X", t, p, 1); },
     "<UNKNOWN COMPONENT>.X: V: 0x1\n"},
    {"no component, format 1", 1, nullptr, [](auto* t, auto& p) { oneValue("X", t, p, 1); }, "X: V: 0x1\n"},
    {"signed -1 widened", 0, "cpu0", minusOne, "cpu0.S: V: 0xffffffffffffffff\n"},
    {"byte array as first field", 0, "cpu0", bytesFirst, "cpu0.DMA: DATA[3]: 01:ab:ff\n"},
    {"byte array after a field", 0, "cpu0", bytesSecond, "cpu0.DMA: LEN: 0x3 DATA[3]: 01:ab:ff\n"},
    {"text and flag", 1, "cpu0", textAndFlag, "cpu0.LOG: TEXT: hello OK: Y N: 0x2a\n"},
    {"unknown format prints no integers", 2, "cpu0", textAndFlag, "cpu0.LOG: TEXT: hello OK: Y\n"},
};

class BypassPrinterLines : public testing::TestWithParam<LineCase>
{};

TEST_P(BypassPrinterLines, Lines)
{
    LineCase const& line = GetParam();
    std::ostringstream stream;
    stream << std::oct << std::setfill('*');
    std::ios_base::fmtflags const flags = stream.flags();
    std::unique_ptr<Printer> printer(Printer::create(&stream, {false, line.format}));
    std::unique_ptr<TraceTestView> view;
    if (line.instanceName != nullptr)
        view = std::make_unique<TraceTestView>(line.instanceName, "UART");
    line.emit(view ? &view->trace : nullptr, *printer);
    EXPECT_EQ(stream.str(), line.expected);
    // The caller's stream state is as it was.
    EXPECT_EQ(stream.flags(), flags);
    EXPECT_EQ(stream.fill(), '*');
}

INSTANTIATE_TEST_SUITE_P(BypassPrinter, BypassPrinterLines, testing::ValuesIn(kLines),
                         [](testing::TestParamInfo<LineCase> const& info) {
                             std::string name = info.param.title;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(BypassPrinter, EveryEventIsOneLine)
{
    std::ostringstream stream;
    std::unique_ptr<Printer> printer(Printer::create(&stream, {false, 0}));
    TraceTestView view("cpu0", "CPU");
    zg::EventSource<uint32_t> source("IRQ", "");
    source.addField("LINE", "", kFieldUnsigned, 4, 0);
    attach(source, &view.trace, *printer);
    source.fire(1);
    source.fire(0x20);
    EXPECT_EQ(stream.str(), "cpu0.IRQ: LINE: 0x1\ncpu0.IRQ: LINE: 0x20\n");
}

TEST(BypassPrinter, WithoutAStreamSourcesRegisterWithOutputOff)
{
    std::unique_ptr<Printer> printer(Printer::create(nullptr, {false, 0}));
    zg::EventSource<uint32_t> source("IRQ", "");
    source.addField("LINE", "", kFieldUnsigned, 4, 0);
    printer->registerSource(&source);
    EXPECT_EQ(source.bypassState(), zg::EventSourceBase::kBypassOff);
    EXPECT_EQ(source.bypassConsumer(), printer.get());
    EXPECT_FALSE(source.isActive());
}

TEST(BypassPrinter, AnAttachedSourceRegistersOnItsNextEvent)
{
    std::ostringstream stream;
    std::unique_ptr<Printer> printer(Printer::create(&stream, {false, 0}));
    TraceTestView view("cpu0", "CPU");
    zg::EventSource<> source("TICK", "");
    view.trace.addTraceSource(&source);
    printer->attachSource(&source);
    EXPECT_EQ(source.bypassState(), zg::EventSourceBase::kBypassConsumerKnown);
    EXPECT_EQ(stream.str(), "");
    source.fire();
    EXPECT_EQ(source.bypassState(), zg::EventSourceBase::kBypassOn);
    EXPECT_EQ(stream.str(), "cpu0.TICK: \n");
}

TEST(BypassPrinter, HiddenSourcesAttachOnlyWhenShown)
{
    struct
    {
        char const* setting;  // TOVARO_SHOW_HIDDEN_TRACE_SOURCES; null: unset
        uint32_t state;
    } const cases[] = {
        {nullptr, zg::EventSourceBase::kBypassUndecided},
        {"0", zg::EventSourceBase::kBypassUndecided},
        {"1", zg::EventSourceBase::kBypassConsumerKnown},
        {"0x2", zg::EventSourceBase::kBypassConsumerKnown},
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.setting != nullptr ? test.setting : "(unset)");
        // The printer reads the setting once, when it is made.
        if (test.setting != nullptr)
            setenv("TOVARO_SHOW_HIDDEN_TRACE_SOURCES", test.setting, 1);
        else
            unsetenv("TOVARO_SHOW_HIDDEN_TRACE_SOURCES");
        std::unique_ptr<Printer> printer(Printer::create(nullptr, {false, 0}));
        unsetenv("TOVARO_SHOW_HIDDEN_TRACE_SOURCES");
        zg::EventSource<> source("HIDDEN", "");
        printer->attachHiddenSource(&source);
        EXPECT_EQ(source.bypassState(), test.state);
    }
}

TEST(BypassPrinter, DetachingPrinterTurnsItsSourcesOffWhenDestroyed)
{
    std::ostringstream stream;
    std::unique_ptr<Printer> printer(Printer::create(&stream, {true, 0}));
    zg::EventSource<> first("A", "");
    zg::EventSource<> second("B", "");
    printer->registerSource(&first);
    printer->registerSource(&second);
    printer.reset();
    for (zg::EventSourceBase* source : {&first, &second}) {
        EXPECT_EQ(source->bypassState(), zg::EventSourceBase::kBypassOff);
        EXPECT_EQ(source->bypassConsumer(), nullptr);
    }
    first.fire();
    EXPECT_EQ(stream.str(), "");
}

TEST(BypassPrinter, ASourceThatDiesLeavesThePrinter)
{
    std::ostringstream stream;
    std::unique_ptr<Printer> printer(Printer::create(&stream, {true, 0}));
    zg::EventSource<> kept("KEPT", "");
    printer->registerSource(&kept);
    {
        zg::EventSource<> gone("GONE", "");
        printer->registerSource(&gone);
    }
    // Destroying the printer would reach the dead source if it were listed.
    printer.reset();
    EXPECT_EQ(kept.bypassState(), zg::EventSourceBase::kBypassOff);
}

}  // namespace test_BypassPrinter_cpp
