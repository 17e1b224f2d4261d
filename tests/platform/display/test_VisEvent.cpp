/*
 * Checks the names of the event types in both directions, then sends calls through connected pairs
 * of ports to see that arguments and results survive the trip. Each protocol has an entry in a
 * table, and one parameterised test runs them as separate cases. A case connects two ports, binds
 * recording functions on the implementing side, calls through the other side's protocolObject and
 * compares what was recorded. The bound functions capture nothing: they reach the case's local
 * record through the pointer handed to bind, which comes back as their first argument.
 */
#include "Framework/components/ports/GeneratedPorts.h"
#include "platform/display/VisEvent.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_vis_event {

// The protocols carry regions and raster layouts by pointer only; these stand
// for the display back end's and are never dereferenced.
VisRegion* const kRegion = reinterpret_cast<VisRegion*>(0x1000);
VisRasterLayout const* const kLayout = reinterpret_cast<VisRasterLayout const*>(0x2000);

TEST(VisEvent, TypeNamesAreExactAndOnlySeven)
{
    // Indexed by the numeric value of the type, so the order must follow the enumeration, and a
    // new type needs an entry here before the loop reaches it.
    char const* const names[] = {"None", "KEYDOWN", "KEYUP", "MOUSEBUTTONDOWN", "MOUSEBUTTONUP", "MOUSEMOTION", "QUIT"};
    for (std::uint32_t type = 0; type < kVisEventTypeCount; ++type) {
        SCOPED_TRACE(names[type]);
        EXPECT_STREQ(visEventTypeName(type), names[type]);
        // Starts as Quit so that a lookup that reports success without storing its result is
        // noticed for the other six types.
        VisEventType parsed = VisEventQuit;
        EXPECT_TRUE(visEventTypeFromName(names[type], std::strlen(names[type]), parsed));
        EXPECT_EQ(parsed, type);
    }
    // The first value past the end and the largest possible one: both give null, so callers with
    // unchecked numbers must test the result before using it as a string.
    EXPECT_EQ(visEventTypeName(7), nullptr);
    EXPECT_EQ(visEventTypeName(0xFFFFFFFFu), nullptr);
    // Matching is exact in case and length: a longer word, a mere beginning and the empty string
    // all fail. "NONE" fails too, because the name of that type is spelt "None".
    for (char const* other : {"keydown", "KEYDOWNX", "KEY", "", "NONE"}) {
        SCOPED_TRACE(other);
        VisEventType parsed = VisEventQuit;
        EXPECT_FALSE(visEventTypeFromName(other, std::strlen(other), parsed));
        // A failed lookup leaves the caller's variable as it was.
        EXPECT_EQ(parsed, VisEventQuit);
    }
}

// Code that clears an event with VisEvent{} relies on this: the type None must stay the zero
// value.
TEST(VisEvent, AZeroFilledEventIsNone)
{
    VisEvent const event{};
    EXPECT_EQ(event.eventType, VisEventNone);
    EXPECT_STREQ(visEventTypeName(event.eventType), "None");
    EXPECT_EQ(event.region, nullptr);
}

// Each protocol between two components: the implementing side binds its
// behaviours on its port, the calling side calls through its own port's
// protocol object, and the call arrives with its arguments and result.
template <class Port>
struct TwoSides
{
    Port implementer;
    Port caller;
    // The calling port goes first and the implementing port second. Connecting happens before any
    // behaviour is bound, so a binding made later must still be found when the call comes.
    TwoSides() { zg::Port::connectToWithResult(&caller, &implementer); }
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores, as GoogleTest demands.
struct ProtocolCase
{
    char const* name;
    std::function<void()> run;
};

// Only builds the table. The ports are created when run is called inside a test, so the
// expectations in a case are reported against that test.
std::vector<ProtocolCase> protocolCases()
{
    using namespace Meridan_NMS;
    return {
        {"LCD",
         [] {
             TwoSides<LCD_63> lcd;
             std::vector<std::string> seen;
             // Besides noting the call, this returns a known pointer, so the caller can check that
             // the result travels back.
             lcd.implementer.lock.bind(&seen, [](void* c) -> VisRasterLayout const* {
                 static_cast<std::vector<std::string>*>(c)->push_back("lock");
                 return kLayout;
             });
             lcd.implementer.unlock.bind(
                 &seen, [](void* c) { static_cast<std::vector<std::string>*>(c)->push_back("unlock"); });
             lcd.implementer.update.bind(&seen, [](void* c, int x, int y, unsigned w, unsigned h) {
                 static_cast<std::vector<std::string>*>(c)->push_back("update " + std::to_string(x) + " " +
                                                                      std::to_string(y) + " " + std::to_string(w) +
                                                                      " " + std::to_string(h));
             });
             lcd.implementer.setPreferredLayout.bind(&seen, [](void* c, unsigned w, unsigned h, unsigned d) {
                 static_cast<std::vector<std::string>*>(c)->push_back("layout " + std::to_string(w) + " " +
                                                                      std::to_string(h) + " " + std::to_string(d));
             });
             protocol_LCD& protocol = lcd.caller.protocolObject;
             EXPECT_EQ(protocol.lock(), kLayout);
             // A negative position and the largest unsigned height show that neither is converted
             // on the way: they must be recorded as -1 and 4294967295.
             protocol.update(-1, 2, 3, 0xFFFFFFFFu);
             protocol.unlock();
             protocol.setPreferredLayout(800, 600, 16);
             // Comparing the whole list checks the order as well, and that each call arrived
             // exactly once.
             EXPECT_EQ(seen,
                       (std::vector<std::string>{"lock", "update -1 2 3 4294967295", "unlock", "layout 800 600 16"}));
         }},
        {"LCDLayoutInfo",
         [] {
             TwoSides<LCDLayoutInfo_63> info;
             std::string seen;
             info.implementer.setLayoutInfo.bind(&seen, [](void* c, int a, int b, unsigned w, unsigned h) {
                 *static_cast<std::string*>(c) =
                     std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(w) + " " + std::to_string(h);
             });
             info.caller.protocolObject.setLayoutInfo(-5, 7, 320, 240);
             EXPECT_EQ(seen, "-5 7 320 240");
         }},
        {"MouseStatus",
         [] {
             TwoSides<MouseStatus_63> mouse;
             std::vector<std::string> seen;
             mouse.implementer.mouseMove.bind(&seen, [](void* c, int x, int y) {
                 static_cast<std::vector<std::string>*>(c)->push_back("move " + std::to_string(x) + " " +
                                                                      std::to_string(y));
             });
             // std::to_string takes the button as an int, so it is written as a number and not as
             // a character.
             mouse.implementer.mouseButton.bind(&seen, [](void* c, unsigned char button, bool pressed) {
                 static_cast<std::vector<std::string>*>(c)->push_back("button " + std::to_string(button) +
                                                                      (pressed ? " down" : " up"));
             });
             mouse.caller.protocolObject.mouseMove(-3, 4);
             mouse.caller.protocolObject.mouseButton(3, true);
             // 255 is the top of the unsigned char range and would come out as -1 if the value
             // passed through a signed char.
             mouse.caller.protocolObject.mouseButton(255, false);
             EXPECT_EQ(seen, (std::vector<std::string>{"move -3 4", "button 3 down", "button 255 up"}));
         }},
        {"KeyboardStatus",
         [] {
             TwoSides<KeyboardStatus_63> keys;
             std::vector<std::uint32_t> seen;
             keys.implementer.keyDown.bind(
                 &seen, [](void* c, ATKeyCode key) { static_cast<std::vector<std::uint32_t>*>(c)->push_back(key); });
             keys.implementer.keyUp.bind(&seen, [](void* c, ATKeyCode key) {
                 // The added 0x100 tells a release from a press in the one list: key 31 is
                 // recorded as 31 when pressed and as 256 + 31 = 0x11F when released.
                 static_cast<std::vector<std::uint32_t>*>(c)->push_back(0x100u + key);
             });
             keys.caller.protocolObject.keyDown(static_cast<ATKeyCode>(31));
             keys.caller.protocolObject.keyUp(static_cast<ATKeyCode>(31));
             EXPECT_EQ(seen, (std::vector<std::uint32_t>{31, 0x11F}));
         }},
        {"VisEventRecorderProtocol",
         [] {
             // The recorder implements three behaviours, the window one.
             TwoSides<VisEventRecorderProtocol_63> link;
             // Calls run both ways over this one connection, so both ports have functions bound
             // and both protocol objects are used.
             VisEventRecorderProtocol_63& recorder = link.implementer;
             VisEventRecorderProtocol_63& window = link.caller;
             struct Seen
             {
                 std::vector<std::string> calls;
                 VisRegion* region = nullptr;
             } seen;
             // Fills the event that the caller owns and reports true. The key-up type set here is
             // what the later put call must show.
             recorder.getEvent.bind(&seen, [](void* c, VisEvent* event) {
                 static_cast<Seen*>(c)->calls.push_back("get");
                 *event = VisEvent{};
                 event->eventType = VisEventKeyUp;
                 event->keysym = 0x31;
                 return true;
             });
             // Records the type by name, so the list shows "put KEYUP" only if the event filled by
             // getEvent came back intact.
             recorder.putEvent.bind(&seen, [](void* c, VisEvent const* event) {
                 static_cast<Seen*>(c)->calls.push_back(std::string("put ") + visEventTypeName(event->eventType));
             });
             recorder.registerVisRegion.bind(&seen, [](void* c, VisRegion* region, char const* name) {
                 static_cast<Seen*>(c)->calls.push_back(std::string("register ") + name);
                 static_cast<Seen*>(c)->region = region;
             });
             window.processEvents.bind(&seen, [](void* c) { static_cast<Seen*>(c)->calls.push_back("process"); });
             window.protocolObject.registerVisRegion(kRegion, "render_lcd");
             VisEvent event{};
             EXPECT_TRUE(window.protocolObject.getEvent(&event));
             EXPECT_EQ(event.eventType, VisEventKeyUp);
             window.protocolObject.putEvent(&event);
             // The opposite direction: here the recorder calls and the window's bound function
             // answers.
             recorder.protocolObject.processEvents();
             EXPECT_EQ(seen.calls, (std::vector<std::string>{"register render_lcd", "get", "put KEYUP", "process"}));
             EXPECT_EQ(seen.region, kRegion);
         }},
    };
}

class VisProtocolTest : public testing::TestWithParam<ProtocolCase>
{};

TEST_P(VisProtocolTest, ConnectsAndCallsTheBoundSide)
{
    GetParam().run();
}

// The table is built when the tests are registered. The last argument replaces the default index
// with the protocol's name, so a failure says which protocol broke.
INSTANTIATE_TEST_SUITE_P(EveryProtocol, VisProtocolTest, testing::ValuesIn(protocolCases()),
                         [](testing::TestParamInfo<ProtocolCase> const& info) { return info.param.name; });

}  // namespace test_vis_event
