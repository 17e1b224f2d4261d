// Trace sources published as event sources of their component's Tavi
// instance, read back through the event add-on and as a debugger asks.

#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceEvent.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSource.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_trace_export_detail {

using tavi::q0lyn::TaviEventSourceRecord;
using zg::EventSourceBase;

// A component published on the test router ("component.cpu0") whose
// component trace has not been given the instance yet.
class ExportFixture : public ::testing::Test
{
protected:
    tavi::q0lyn::TaviTestRouter router;
    tavi::q0lyn::TaviInstance instance{&router, "component.cpu0", tavi::q0lyn::TaviInstance::THROW_ON_ERROR};
    zg::ComponentTrace trace;

    tavi::q0lyn::TaviInstanceEvent& events() { return *instance.getEventAddOn(); }
    TaviEventSourceRecord* exported(std::string const& name)
    {
        return events().hasEventSource(name) ? &events().enhanceEventSource(name) : nullptr;
    }
    // event_getEventSource as a debugger sends it: the result as JSON text,
    // or the error message.
    std::string askForSource(std::string const& name)
    {
        tavi::q0lyn::TaviTestReply const reply =
            router.callJson(R"({"jsonrpc":"2.0","method":"event_getEventSource","params":{"instId":)" +
                            std::to_string(instance.getInstId()) + R"(,"name":")" + name + R"("},"id":7})");
        return reply.code == 0 ? reply.result : reply.message;
    }
    // The value names of an exported field as "value=symbol ...".
    static std::string enumText(tavi::q0lyn::TaviEventFieldInfo const& field)
    {
        std::string text;
        for (auto const& element : field.enums)
            text += std::to_string(element.value.getNumberWord()) + "=" + element.symbol + element.description + " ";
        return text;
    }
};

TEST_F(ExportFixture, ADebuggerSeesTheSourcesOfAPublishedComponent)
{
    zg::EventSource<uint64_t, uint32_t> core("CORE", "Core events.");
    core.addField("PC", "Program counter.", RUVO::v1::kFieldUnsigned, 8, 0);
    core.addField("MODE", "", RUVO::v1::kFieldEnum, 4, 0);
    core.addEnumElement(1, 0x13, "SVC");
    core.addEnumElement(1, 0x10, "USR");
    zg::EventSource<> reset("RESET", "");
    trace.addTraceSource(&core);
    trace.addTraceSource(&reset);
    EXPECT_EQ(nullptr, core.getTaviInstance());
    EXPECT_EQ(nullptr, instance.getEventAddOn());

    trace.setTaviInstance(&instance);
    EXPECT_EQ(
        "{\"name\":\"CORE\",\"fields\":[{\"name\":\"PC\",\"type\":\"uint\",\"size\":8,\"description\":"
        "\"Program counter.\"},{\"name\":\"MODE\",\"type\":\"uint\",\"size\":4,\"enums\":[{\"value\":16,"
        "\"symbol\":\"USR\"},{\"value\":19,\"symbol\":\"SVC\"}]}],\"evSrcId\":0,\"description\":\"Core events.\"}",
        askForSource("CORE"));
    EXPECT_EQ("{\"name\":\"RESET\",\"fields\":[],\"evSrcId\":1}", askForSource("RESET"));

    // Added later: exported at once. A second instance changes nothing.
    zg::EventSource<bool> irq("IRQ", "");
    irq.addField("LEVEL", "", RUVO::v1::kFieldBool, 1, 0);
    trace.addTraceSource(&irq);
    EXPECT_EQ("{\"name\":\"IRQ\",\"fields\":[{\"name\":\"LEVEL\",\"type\":\"bool\",\"size\":1}],\"evSrcId\":2}",
              askForSource("IRQ"));
    tavi::q0lyn::TaviInstance other(&router, "component.cpu1", tavi::q0lyn::TaviInstance::THROW_ON_ERROR);
    trace.setTaviInstance(&other);
    EXPECT_EQ(&instance, trace.getTaviInstance());
    zg::EventSource<> late("LATE", "");
    trace.addTraceSource(&late);
    EXPECT_NE(nullptr, exported("LATE"));
    EXPECT_EQ(nullptr, other.getEventAddOn());
}

TEST_F(ExportFixture, FieldsAreDescribedByKind)
{
    struct Case
    {
        char const* label;
        uint32_t type;
        uint16_t size;
        uint16_t maxSize;
        char const* typeText;
        bool byteArrayOption;
    } const cases[] = {
        {"unsigned, 8 bytes", RUVO::v1::kFieldUnsigned, 8, 0, "uint", false},
        {"unsigned, 16 bytes", RUVO::v1::kFieldUnsigned, 16, 0, "uint", true},
        {"unsigned, variable", RUVO::v1::kFieldUnsigned, 0, 32, "uint", true},
        {"signed, 4 bytes", RUVO::v1::kFieldSigned, 4, 0, "int", false},
        {"signed, variable", RUVO::v1::kFieldSigned, 0, 32, "int", true},
        {"enumeration, 16 bytes", RUVO::v1::kFieldEnum, 16, 0, "uint", false},
        {"boolean", RUVO::v1::kFieldBool, 1, 0, "bool", false},
        {"floating point", RUVO::v1::kFieldFloat, 8, 0, "float", false},
        {"text", RUVO::v1::kFieldString, 0, 260, "string", false},
        {"unknown kind", 9, 0, 16, "(invalid RUVO field type)", false},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.label);
        EventSourceBase source(row.label, "");
        source.addField("FLAG", "first", RUVO::v1::kFieldBool, 1, 0);
        source.addField("VALUE", "second", row.type, row.size, row.maxSize);
        trace.addTraceSource(&source);
        trace.setTaviInstance(&instance);
        TaviEventSourceRecord* const record = exported(row.label);
        ASSERT_NE(nullptr, record);
        ASSERT_EQ(2u, record->fields.size());
        EXPECT_EQ("VALUE", record->fields[1].name);
        EXPECT_EQ(row.typeText, record->fields[1].type);
        EXPECT_EQ(row.size, record->fields[1].size);
        EXPECT_EQ("second", record->fields[1].description);
        if (row.byteArrayOption) {
            ASSERT_EQ(1u, record->options.count("useByteArray"));
            auto const& option = record->options.at("useByteArray");
            EXPECT_EQ("bool", option.type);
            EXPECT_EQ("Use byte array type for data (true, default) or use uint64_t[] array for data (false).",
                      option.description);
            EXPECT_TRUE(option.optional);
            EXPECT_TRUE(option.defval.getAsBool(false));
        } else {
            EXPECT_TRUE(record->options.empty());
        }
    }
}

TEST_F(ExportFixture, DeclaringAfterExportUpdatesTheEventSource)
{
    trace.setTaviInstance(&instance);
    EventSourceBase source("BUS", "");
    source.addField("ADDR", "Address.", RUVO::v1::kFieldUnsigned, 8, 0);
    trace.addTraceSource(&source);

    source.addField("KIND", "Kind.", RUVO::v1::kFieldEnum, 1, 0);
    EXPECT_TRUE(source.addEnumElement(1, 2, "WRITE"));
    EXPECT_TRUE(source.addEnumElement(1, 1, "READ"));
    EXPECT_FALSE(source.addEnumElement(1, 2, "AGAIN"));
    EXPECT_FALSE(source.addEnumElement(5, 0, "NO FIELD"));
    source.addField("DATA", "", RUVO::v1::kFieldUnsigned, 0, 64);
    source.setDescription("Bus accesses.");

    TaviEventSourceRecord* const record = exported("BUS");
    ASSERT_NE(nullptr, record);
    EXPECT_EQ("Bus accesses.", record->description);
    ASSERT_EQ(3u, record->fields.size());
    EXPECT_EQ("KIND", record->fields[1].name);
    // The event source gets each name as it is added; the trace source keeps
    // its own pairs in value order.
    EXPECT_EQ("2=WRITE 1=READ ", enumText(record->fields[1]));
    EXPECT_STREQ("READ", source.GetFieldByIndex(1)->LookupEnum(1));
    EXPECT_EQ("DATA", record->fields[2].name);
    EXPECT_EQ(1u, record->options.count("useByteArray"));
}

TEST_F(ExportFixture, ReplacingAnEventSourceWarnsAndLeavesTheFirstSourceWithoutItsFields)
{
    trace.setTaviInstance(&instance);
    EventSourceBase first("DUP", "first");
    first.addField("A", "", RUVO::v1::kFieldEnum, 4, 0);
    trace.addTraceSource(&first);
    uint64_t const firstId = exported("DUP")->evSrcId;

    EventSourceBase second("DUP", "second");
    second.addField("B", "", RUVO::v1::kFieldUnsigned, 4, 0);
    ::testing::internal::CaptureStdout();
    trace.addTraceSource(&second);
    EXPECT_EQ("Warning: EventSourceBase::createTaviEventSource(): Overwriting existing event source 'DUP'\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_FALSE(events().getEventSource(firstId)->exists);
    EXPECT_EQ("second", exported("DUP")->description);

    // The first source's field is not on the event source that now has its name.
    try {
        first.addEnumElement(0, 1, "ONE");
        ADD_FAILURE() << "no exception";
    } catch (tavi::q0lyn::TaviInternalError const& e) {
        EXPECT_EQ("addEnumElement(): Field A not found", e.getMessage());
    }
    EXPECT_STREQ("ONE", first.GetFieldByIndex(0)->LookupEnum(1));
}

TEST_F(ExportFixture, RenamingFollowsTheEventSourceOrExportsAgain)
{
    trace.setTaviInstance(&instance);
    EventSourceBase source("", "Unnamed at first.");
    source.addField("X", "", RUVO::v1::kFieldUnsigned, 4, 0);
    trace.addTraceSource(&source);
    uint64_t const id = exported("")->evSrcId;

    source.setName("NAMED");
    EXPECT_FALSE(events().hasEventSource(""));
    ASSERT_NE(nullptr, exported("NAMED"));
    EXPECT_EQ(id, exported("NAMED")->evSrcId);
    source.renameTo("NAMED");
    EXPECT_EQ(id, exported("NAMED")->evSrcId);

    // Without an event source under the old name it is published anew.
    events().deleteEventSource("NAMED");
    source.renameTo("AGAIN");
    TaviEventSourceRecord* const again = exported("AGAIN");
    ASSERT_NE(nullptr, again);
    EXPECT_NE(id, again->evSrcId);
    EXPECT_EQ("Unnamed at first.", again->description);
    ASSERT_EQ(1u, again->fields.size());
    EXPECT_STREQ("AGAIN", source.GetName());
    EXPECT_EQ(&source, trace.GetTraceSource("AGAIN"));
}

TEST_F(ExportFixture, AProtocolHiddenSourceIsLeftOutOfTheListing)
{
    EventSourceBase source("SECRET", "");
    source.setProtocolHidden(true);
    source.setTaviInstance(&instance, instance.getAddOns());
    source.createTaviEventSource();
    tavi::q0lyn::TaviTestReply const listing =
        router.callJson(R"({"jsonrpc":"2.0","method":"event_getEventSources","params":{"instId":)" +
                        std::to_string(instance.getInstId()) + R"(},"id":8})");
    EXPECT_EQ("[]", listing.result);
    EXPECT_EQ("{\"name\":\"SECRET\",\"fields\":[],\"evSrcId\":0}", askForSource("SECRET"));
}

TEST(TraceExport, ASourceWithoutAnInstanceIsNotPublished)
{
    zg::ComponentTrace trace;
    EventSourceBase source("S", "");
    trace.addTraceSource(&source);
    source.createTaviEventSource();
    source.setName("T");
    source.setDescription("d");
    source.addField("F", "", RUVO::v1::kFieldEnum, 4, 0);
    EXPECT_TRUE(source.addEnumElement(0, 1, "ONE"));
    EXPECT_EQ(nullptr, source.getTaviInstance());
    trace.setTaviInstance(nullptr);
    EXPECT_EQ(nullptr, trace.getTaviInstance());
}

}  // namespace test_trace_export_detail
