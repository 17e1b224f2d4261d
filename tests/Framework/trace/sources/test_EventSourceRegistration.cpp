/*
 * Runs event sources through registration, dispatch, bypass output, field declaration and
 * counting, and compares the outcome with expected texts and numbers. A test gives a source
 * callbacks, counter holders, watchers or a bypass consumer, fires events, then reads back a log
 * or a counter. LoggingSource, Dispatch, FakeConsumer and Watcher turn calls into text, so one
 * string comparison checks both which calls came and in what order. Several tests settle the
 * bypass state before the first event, because a callback alone on its source is called directly
 * only once that is decided.
 */
#include "Framework/trace/sources/BypassTraceConsumer.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/trace/sources/ZGEventClass.h"
#include "Framework/trace/sources/ZGEventFieldType.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace event_source_registration_test {

using RUVO::v1::EventClass;
using vexal::VOKA_STATUS_IllegalArgument;
using vexal::VOKA_STATUS_OK;

constexpr uint32_t kUint = RUVO::v1::kFieldUnsigned;

// Logs the hooks and the enabled flag's notifications.
class LoggingSource final : public zg::EventSource<uint32_t>, public zg::ListenerList::Listener
{
public:
    LoggingSource() : zg::EventSource<uint32_t>("S", "")
    {
        addField("v", "", kUint, 4, 0);
        // The source listens to its own enabled flag, so listener calls and hooks land in one log
        // and their order shows: "L1 reg(0,1) en(1) " is the listener, then the registration hook,
        // then the enabled hook.
        enabledListeners().add(this);
    }
    // Leaves the list before the base class is destroyed, while a notification would still reach
    // this class's valueChanged.
    ~LoggingSource() override { enabledListeners().remove(this); }
    void OnEnabledChanged(bool enabled) override { log += "en(" + std::to_string(enabled) + ") "; }
    // The arguments tell which list changed, not whether it still has entries: removing the last
    // callback logs reg(0,1), and removing the last holder logs reg(1,0).
    void OnRegistrationChanged(bool holders, bool callbacks) override
    {
        log += "reg(" + std::to_string(holders) + "," + std::to_string(callbacks) + ") ";
    }
    void valueChanged(uint8_t value) override { log += "L" + std::to_string(value) + " "; }
    void ownerGoingAway() override {}

    std::string take()
    {
        // Swapping with a fresh string also empties the log, so the next take() returns just what
        // was logged in between.
        std::string result;
        result.swap(log);
        return result;
    }

    std::string log;
};

void ignore(void*, EventClass*, void const*) {}
// Does the same as ignore but has another address, which lets a test name a callback that was not
// registered.
void ignoreToo(void*, EventClass*, void const*) {}

// A new source is armed although nobody listens, since the first event still has to settle the
// bypass state. That event finds no output, turns the state to kBypassOff and disarms the source.
// The null record buffer shows that the event was not assembled for nobody.
TEST(EventSourceRegistration, SilentSourceBuildsNoRecordAndDisarms)
{
    if (std::getenv("VLM_TRACE_BYPASS") != nullptr)
        GTEST_SKIP() << "bypass output is configured for this process";
    zg::EventSource<uint32_t> source("S", "");
    source.addField("v", "", kUint, 4, 0);
    source.CreateEventClass(1);
    EXPECT_TRUE(source.isArmed());  // bypass output not decided yet
    source.fire(1);
    EXPECT_FALSE(source.isArmed());
    EXPECT_FALSE(source.isActive());
    EXPECT_EQ(zg::EventSourceBase::kBypassOff, source.bypassState());
    EXPECT_EQ(nullptr, source.recordBuffer());
}

TEST(EventSourceRegistration, EnabledWhileAnyCallbackOrHolderIsThere)
{
    LoggingSource source;
    bool stream = true;
    // Attaching writes the current enabled state at once. The flag starts as true so that the
    // switch to false is visible.
    source.attachEventStream(&stream);
    EXPECT_FALSE(stream);
    EventClass* const a = source.CreateEventClass(0);
    EventClass* const b = source.CreateEventClass(1);
    uint32_t counter = 0;

    struct Step
    {
        char const* title;
        std::function<vexal::VOKAReturn_t()> change;
        vexal::VOKAReturn_t status;
        std::string log;
        bool enabled;
    };
    // The steps run in order on one source, and each starts from the state the previous ones left,
    // so they can't be reordered or dropped singly. The enabled hook and the listener run only
    // when the overall state flips: the second class's callback logs reg(0,1) alone, because the
    // first had already enabled the source. To unregister, both the function and the user data
    // must match; a mismatch returns VOKA_STATUS_IllegalArgument and leaves the source enabled.
    Step const steps[] = {
        {"first callback", [&] { return a->RegisterCallback(&ignore, nullptr); }, VOKA_STATUS_OK, "L1 reg(0,1) en(1) ",
         true},
        {"second class", [&] { return b->RegisterCallback(&ignore, nullptr); }, VOKA_STATUS_OK, "reg(0,1) ", true},
        {"unknown callback", [&] { return a->UnregisterCallback(&ignoreToo, nullptr); }, VOKA_STATUS_IllegalArgument,
         "", true},
        {"other user data", [&] { return a->UnregisterCallback(&ignore, &counter); }, VOKA_STATUS_IllegalArgument, "",
         true},
        {"one left", [&] { return a->UnregisterCallback(&ignore, nullptr); }, VOKA_STATUS_OK, "reg(0,1) ", true},
        {"last callback", [&] { return b->UnregisterCallback(&ignore, nullptr); }, VOKA_STATUS_OK, "L0 reg(0,1) en(0) ",
         false},
        {"holder", [&] { return source.AddEnableHolder(&counter); }, VOKA_STATUS_OK, "L1 reg(1,0) en(1) ", true},
        {"unknown holder", [&] { return source.RemoveSecondaryEnableHolder(nullptr); }, VOKA_STATUS_IllegalArgument, "",
         true},
        {"holder gone", [&] { return source.RemoveEnableHolder(&counter); }, VOKA_STATUS_OK, "L0 reg(1,0) en(0) ",
         false},
        {"null callback", [&] { return a->RegisterCallback(nullptr, nullptr); }, VOKA_STATUS_IllegalArgument, "",
         false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.title);
        EXPECT_EQ(step.status, step.change());
        EXPECT_EQ(step.log, source.take());
        EXPECT_EQ(step.enabled, source.isEnabled());
        EXPECT_EQ(step.enabled, stream);
    }
    // After detaching, the source no longer writes to the flag: the registration below enables the
    // source again, yet stream stays false.
    source.detachEventStream(&stream);
    EXPECT_EQ(VOKA_STATUS_OK, a->RegisterCallback(&ignore, nullptr));
    EXPECT_FALSE(stream);
}

// UnregisterAll empties the lists but doesn't recompute the enabled flag. Until UpdateEnabledState
// runs, isEnabled() can be true with nobody registered, so the flag alone doesn't prove that a
// listener exists.
TEST(EventSourceRegistration, UnregisterAllLeavesTheFlagUntilTheNextChange)
{
    LoggingSource source;
    uint32_t counter = 0;
    uint64_t wide = 0;
    EventClass* const eventClass = source.CreateEventClass(1);
    eventClass->RegisterCallback(&ignore, nullptr);
    source.AddEnableHolder(&counter);
    source.AddSecondaryEnableHolder(&wide);
    source.take();
    source.UnregisterAll();
    EXPECT_EQ("", source.take());
    EXPECT_TRUE(source.isEnabled());
    // The source still counts as enabled here, but the holders have been dropped, so neither
    // counter moves.
    source.fire(1);
    EXPECT_EQ(0U, counter);
    EXPECT_EQ(0U, wide);
    EXPECT_EQ(VOKA_STATUS_IllegalArgument, eventClass->UnregisterCallback(&ignore, nullptr));
    EXPECT_EQ(VOKA_STATUS_IllegalArgument, source.RemoveEnableHolder(&counter));
    source.UpdateEnabledState();
    EXPECT_FALSE(source.isEnabled());
}

// Alone on its source, a callback is called directly: the holders count
// the event all the same, before the callback sees it.
TEST(EventSourceRegistration, EveryEventCountsInEveryHolder)
{
    for (bool const withCallback : {false, true}) {
        SCOPED_TRACE(withCallback ? "a callback alone" : "holders only");
        zg::EventSource<uint32_t> source("S", "");
        // Settles the bypass state as off before the first event, so that the lone callback takes
        // the direct path from the start and not just from the second event on.
        source.setBypass(nullptr, nullptr, false);
        uint32_t twice = 0;
        uint32_t once = 0;
        uint64_t wide = 0;
        source.AddEnableHolder(&twice);
        // The same address may be added more than once, and each entry counts separately: three
        // events with two entries give 6.
        source.AddEnableHolder(&twice);
        source.AddEnableHolder(&once);
        source.AddSecondaryEnableHolder(&wide);
        // `wide` as each callback found it.
        struct Probe
        {
            uint64_t const& wide;
            std::vector<uint64_t> seen;
            static void see(void* self, EventClass*, void const*)
            {
                auto& probe = *static_cast<Probe*>(self);
                // Copies the counter at the moment of the call. Since the holders count first, the
                // first event is seen as 1, not 0.
                probe.seen.push_back(probe.wide);
            }
        } probe{wide, {}};
        if (withCallback) {
            ASSERT_EQ(VOKA_STATUS_OK, source.CreateEventClass(1)->RegisterCallback(&Probe::see, &probe));
        }
        for (int i = 0; i < 3; ++i)
            source.fire(0);
        EXPECT_EQ(6U, twice);
        EXPECT_EQ(3U, once);
        EXPECT_EQ(3U, wide);
        EXPECT_EQ(3U, source.counter().current());
        // Removes one of the two entries, not both. The next event therefore adds 1 to the 6
        // already there, giving 7, while once goes from 3 to 4.
        EXPECT_EQ(VOKA_STATUS_OK, source.RemoveEnableHolder(&twice));
        source.fire(0);
        EXPECT_EQ(7U, twice);
        EXPECT_EQ(4U, once);
        EXPECT_TRUE(source.isEnabled());
        std::vector<uint64_t> const seen = withCallback ? std::vector<uint64_t>{1, 2, 3, 4} : std::vector<uint64_t>{};
        EXPECT_EQ(seen, probe.seen);
    }
}

// Callbacks that change the callback list of their class while called.
struct Dispatch
{
    // User data of one registration. All entries share the same callback function, so the entry's
    // address is what tells them apart when one is unregistered.
    struct Entry
    {
        Dispatch* owner;
        char name;
    };
    EventClass* eventClass = nullptr;
    std::string calls;
    // Run after the name was added to calls, so an action that looks at calls already finds the
    // current caller in it.
    std::function<void(char)> onCall;
    // The entries hold a pointer to this object, so a copied or moved Dispatch would have entries
    // that still report to the old one.
    Entry entries[4] = {{this, 'X'}, {this, 'Y'}, {this, 'Z'}, {this, 'W'}};

    static void callback(void* userData, EventClass*, void const*)
    {
        auto* const entry = static_cast<Entry*>(userData);
        entry->owner->calls += entry->name;
        if (entry->owner->onCall)
            entry->owner->onCall(entry->name);
    }
    // X, Y and Z follow each other in the character set and map to 0, 1 and 2; W comes before X
    // and needs its own case, index 3. Other names would index outside the array.
    Entry* entry(char name) { return &entries[name == 'W' ? 3 : name - 'X']; }
    void add(char name) { eventClass->RegisterCallback(&callback, entry(name)); }
    void remove(char name) { eventClass->UnregisterCallback(&callback, entry(name)); }
};

TEST(EventSourceDispatch, CallbacksMayChangeTheListWhileCalled)
{
    struct Case
    {
        char const* title;
        char const* registered;
        std::function<void(Dispatch&, char, int pass)> action;
        char const* calls;  // two events, separated by a space
    };
    // Together the cases fix the rules of a walk: an entry removed before its turn is skipped, one
    // added at the end is still called for the same event, and removing an entry already passed
    // makes no other entry be skipped or called twice.
    Case const cases[] = {
        {"self unregisters", "XYZ",
         [](Dispatch& d, char who, int) {
             if (who == 'Y')
                 d.remove('Y');
         },
         "XYZ XZ"},
        {"later one unregistered", "XYZ",
         [](Dispatch& d, char who, int) {
             // Z is gone before the walk reaches it, so even the first event gives XY. During the
             // second event the removal finds nothing and its status is ignored.
             if (who == 'X')
                 d.remove('Z');
         },
         "XY XY"},
        {"earlier one unregistered", "XYZ",
         [](Dispatch& d, char who, int) {
             if (who == 'Z')
                 d.remove('X');
         },
         "XYZ YZ"},
        {"registered during the pass", "XYZ",
         [](Dispatch& d, char who, int pass) {
             // Without the test on pass, X would register W again during the second event, which
             // would then give XYZWW.
             if (who == 'X' && pass == 0)
                 d.add('W');
         },
         "XYZW XYZW"},
        {"registered twice", "XX", [](Dispatch&, char, int) {}, "XX XX"},
        // A callback alone on its source, which an event calls directly.
        {"sole one unregisters itself", "X", [](Dispatch& d, char, int) { d.remove('X'); }, "X "},
        {"sole one registers another", "X",
         [](Dispatch& d, char, int pass) {
             // The new W is called in this same event and runs this action too. By then calls is
             // "XW", so the comparison stops it from adding yet another W.
             if (pass == 0 && d.calls == "X")
                 d.add('W');
         },
         "XW XW"},
        {"sole one replaced", "X",
         [](Dispatch& d, char who, int pass) {
             if (pass == 0 && who == 'X') {
                 d.remove('X');
                 d.add('Y');
             }
         },
         "XY Y"},
        {"sole one leaves and comes back", "X",
         [](Dispatch& d, char, int pass) {
             // The re-added X is called again for the same event, with calls now "XX". Without
             // this comparison it would leave and come back on each call, and the event would not
             // come to an end.
             if (pass == 0 && d.calls == "X") {
                 d.remove('X');
                 d.add('X');
             }
         },
         "XX X"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        zg::EventSource<> source("S", "");
        // Bypass output decided (off), as after a first event: a callback
        // alone is then called directly.
        source.setBypass(nullptr, nullptr, false);
        Dispatch dispatch;
        dispatch.eventClass = source.CreateEventClass(0);
        for (char const* name = c.registered; *name != '\0'; ++name)
            dispatch.add(*name);
        int pass = 0;
        // Captures pass by reference, so setting it to 1 below changes what the action sees during
        // the second event.
        dispatch.onCall = [&](char who) { c.action(dispatch, who, pass); };
        source.fire();
        dispatch.calls += ' ';
        pass = 1;
        source.fire();
        EXPECT_EQ(c.calls, dispatch.calls);
    }
}

// Records every call of the bypass interface as text.
class FakeConsumer final : public zg::BypassTraceConsumer
{
public:
    void writePointer(void*, uint32_t field, void const*) override { add("pointer", field, ""); }
    void writeString(void*, uint32_t field, char const* text) override { add("string", field, text); }
    void writeBytes(void*, uint32_t field, void const*, uint32_t length) override
    {
        // Logs the length but not the contents, so an expectation such as "bytes 4 3" says nothing
        // about the bytes themselves.
        add("bytes", field, std::to_string(length));
    }
    void writeUInt64(void*, uint32_t field, uint64_t value) override { add("uint64", field, std::to_string(value)); }
    void writeInt64(void*, uint32_t field, int64_t value) override { add("int64", field, std::to_string(value)); }
    void writeULong(void*, uint32_t field, unsigned long value) override { add("ulong", field, std::to_string(value)); }
    void writeLong(void*, uint32_t field, long value) override { add("long", field, std::to_string(value)); }
    void writeUInt(void*, uint32_t field, uint32_t value) override { add("uint", field, std::to_string(value)); }
    void writeInt(void*, uint32_t field, int32_t value) override { add("int", field, std::to_string(value)); }
    void writeUShort(void*, uint32_t field, uint16_t value) override { add("ushort", field, std::to_string(value)); }
    void writeShort(void*, uint32_t field, int16_t value) override { add("short", field, std::to_string(value)); }
    void writeUChar(void*, uint32_t field, unsigned char value) override { add("uchar", field, std::to_string(value)); }
    void writeSChar(void*, uint32_t field, signed char value) override { add("schar", field, std::to_string(value)); }
    // Builds a one-character string, because std::to_string would print the character's numeric
    // code.
    void writeChar(void*, uint32_t field, char value) override { add("char", field, std::string(1, value)); }
    void writeBool(void*, uint32_t field, bool value) override { add("bool", field, value ? "true" : "false"); }
    void writeSized(void*, uint32_t field, uint64_t value, uint32_t size) override
    {
        add("sized", field, std::to_string(value) + "/" + std::to_string(size));
    }
    // A question mark in the log means that the source handed over a record other than the one
    // this consumer gave out.
    void endEvent(void* record) override { log += std::string("end") + (record == &record_ ? "" : "?") + "; "; }
    void registerSource(zg::EventSourceBase* source) override
    {
        log += "register; ";
        // Answers the registration from inside the call: the source gets its record and turns
        // bypass output on before registerSource returns.
        source->setBypass(this, &record_, true);
    }
    void unregisterSource(zg::EventSourceBase*, void* record) override
    {
        log += std::string("unregister") + (record == &record_ ? "" : "?") + "; ";
    }

    void* record() { return &record_; }
    std::string take()
    {
        std::string result;
        result.swap(log);
        return result;
    }

    std::string log;

private:
    void add(char const* what, uint32_t field, std::string const& value)
    {
        log += std::string(what) + " " + std::to_string(field) + " " + value + "; ";
    }

    // Only its address matters, as the record's identity; the value is never read.
    int record_ = 0;
};

TEST(EventSourceBypass, ValuesGoToTheConsumerInFieldOrder)
{
    FakeConsumer consumer;
    // Takes four values but gets three fields below. A value without a declared field isn't
    // written, so the final bool is missing from the expected text.
    zg::EventSource<uint32_t, uint64_t, char const*, bool> source("CORE", "");
    source.addField("PC", "", kUint, 4, 0);
    source.addField("CYCLES", "", kUint, 8, 0);
    source.addField("T", "", RUVO::v1::kFieldString, 0, 16);
    source.setBypass(&consumer, consumer.record(), true);
    // Bypass output makes a source active without enabling it: isEnabled() follows callbacks,
    // holders and watchers instead.
    EXPECT_TRUE(source.isActive());
    EXPECT_FALSE(source.isEnabled());
    source.fire(0x8000, 3, "x", true);
    EXPECT_EQ("uint 0 32768; uint64 1 3; string 2 x; end; ", consumer.take());
    // The values went straight to the consumer, so no record had to be built for them.
    EXPECT_EQ(nullptr, source.recordBuffer());

    zg::EventSource<> reset("RESET", "");
    reset.setBypass(&consumer, consumer.record(), true);
    reset.fire();
    EXPECT_EQ("end; ", consumer.take());

    zg::EventSource<int32_t, int64_t, uint8_t, uint16_t, zg::TraceBytes> typed("T", "");
    // The five fields are declared alike, as 8-byte unsigned. The write method still follows the
    // C++ type of each argument, so -1 arrives through writeInt and 3 through writeUChar.
    for (int i = 0; i < 5; ++i)
        typed.addField("f", "", kUint, 8, 0);
    typed.setBypass(&consumer, consumer.record(), true);
    typed.fire(-1, -2, 3, 4, zg::TraceBytes{"abc", 3});
    EXPECT_EQ("int 0 -1; int64 1 -2; uchar 2 3; ushort 3 4; bytes 4 3; end; ", consumer.take());
}

TEST(EventSourceBypass, ConsumerAnswersDecideTheState)
{
    FakeConsumer first;
    FakeConsumer second;
    {
        zg::EventSource<uint32_t> source("S", "");
        source.setBypass(&first, first.record(), true);
        EXPECT_EQ(zg::EventSourceBase::kBypassOn, source.bypassState());
        // Naming another consumer makes the source leave the first. With false as the answer the
        // state becomes kBypassOff, but the source still remembers the second consumer.
        source.setBypass(&second, second.record(), false);
        EXPECT_EQ("unregister; ", first.take());
        EXPECT_EQ(zg::EventSourceBase::kBypassOff, source.bypassState());
        EXPECT_FALSE(source.isArmed());
        source.fire(1);
        EXPECT_EQ("", second.take());
    }
    // The block above ended the source's life, and its destructor took leave of the consumer even
    // though output was off. A consumer must therefore outlive the sources it was given to.
    EXPECT_EQ("unregister; ", second.take());

    zg::EventSource<uint32_t> ended("S", "");
    ended.setBypass(&first, first.record(), true);
    // A null consumer means off whatever the last argument says.
    ended.setBypass(nullptr, nullptr, true);
    EXPECT_EQ("unregister; ", first.take());
    EXPECT_EQ(zg::EventSourceBase::kBypassOff, ended.bypassState());
    EXPECT_FALSE(ended.isArmed());
}

TEST(EventSourceBypass, KnownConsumerRegistersSourcesWithANameOrFields)
{
    FakeConsumer consumer;
    zg::EventSource<> named("RESET", "");
    // A consumer without a record is merely known. Registration waits for the first event, and
    // that event is itself delivered, which gives "register; end; ".
    named.setBypass(&consumer, nullptr, true);
    EXPECT_EQ(zg::EventSourceBase::kBypassConsumerKnown, named.bypassState());
    named.fire();
    EXPECT_EQ("register; end; ", consumer.take());
    EXPECT_EQ(zg::EventSourceBase::kBypassOn, named.bypassState());

    zg::EventSource<> anonymous("", "");
    anonymous.setBypass(&consumer, nullptr, true);
    // This source isn't registered by its event: it stays inactive and in the state
    // kBypassConsumerKnown.
    anonymous.fire();
    EXPECT_FALSE(anonymous.isActive());
    EXPECT_EQ("", consumer.take());
    EXPECT_EQ(zg::EventSourceBase::kBypassConsumerKnown, anonymous.bypassState());
}

TEST(EventSourceFields, DeclarationsAndEnumerations)
{
    zg::EventSourceBase source("S", "d");
    // addField returns the index of the new field, which addEnumElement and GetFieldByIndex take
    // later. Here the maximum size comes from the fixed size, 4; for the string below, with a
    // fixed size of 0, it comes from the last argument, 260.
    EXPECT_EQ(0U, source.addField("MODE", "m", RUVO::v1::kFieldEnum, 4, 0));
    EXPECT_EQ(1U, source.addFieldStr("TEXT", "t", RUVO::v1::kFieldString, 0, 260));
    RUVO::v1::EventFieldType* const mode = source.GetField("MODE");
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(4U, mode->GetMaxSize());
    EXPECT_EQ(260U, source.GetFieldByIndex(1)->GetMaxSize());
    // Names are compared with regard to case.
    EXPECT_EQ(nullptr, source.GetField("mode"));
    EXPECT_EQ(nullptr, source.GetFieldByIndex(2));

    // Elements are kept sorted by value, not in order of insertion: 7, 1, 3 are read back as 1, 3,
    // 7.
    EXPECT_TRUE(source.addEnumElement(0, 7, "IRQ"));
    EXPECT_TRUE(source.addEnumElement(0, 1, "SVC"));
    EXPECT_TRUE(source.addEnumElement(0, 3, "ABT"));
    // A value can be used once per field. The second name for 3 is refused and ABT stays. The next
    // call fails because there is no field with index 2.
    EXPECT_FALSE(source.addEnumElement(0, 3, "UND"));
    EXPECT_FALSE(source.addEnumElement(2, 0, "X"));
    ASSERT_EQ(3U, mode->GetNumEnumElements());
    std::string pairs;
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t value = 0;
        char const* name = nullptr;
        EXPECT_EQ(VOKA_STATUS_OK, mode->GetEnumElement(i, &value, &name));
        pairs += std::to_string(value) + "=" + name + " ";
    }
    EXPECT_EQ("1=SVC 3=ABT 7=IRQ ", pairs);
    EXPECT_EQ(VOKA_STATUS_IllegalArgument, mode->GetEnumElement(3, nullptr, nullptr));
    EXPECT_STREQ("ABT", mode->LookupEnum(3));
    // 2 lies between two known values and 8 beyond the largest, so both ways of missing in a
    // sorted list are tried.
    EXPECT_EQ(nullptr, mode->LookupEnum(2));
    EXPECT_EQ(nullptr, mode->LookupEnum(8));

    EventClass* const eventClass = source.CreateEventClass(1);
    EXPECT_EQ(1U, eventClass->DumpState(&ignore, nullptr));
    EXPECT_EQ(-1, source.GetId());
}

TEST(EventSourceFields, DebugProtocolTypeTexts)
{
    // Indexed by type number; the last entry is the answer to a number past the known types. The
    // texts aren't unique, as 0 and 3 both give "uint", so a text can't be turned back into a
    // type.
    char const* const expected[] = {"uint", "int", "bool", "uint", "float", "string", "(invalid RUVO field type)"};
    for (uint32_t type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        EXPECT_STREQ(expected[type], zg::ZGEventFieldType::taviTypeText(type));
    }
}

class Watcher final : public zg::CounterWatcher
{
public:
    // Keeps a reference to the log, which must outlive the watcher.
    Watcher(std::string& log, char name, uint32_t target, std::function<void()> onFire = {})
        : zg::CounterWatcher(target, 0), log_(log), name_(name), onFire_(std::move(onFire))
    {
    }
    void fire(uint32_t count) override
    {
        log_ += name_ + std::to_string(count) + " ";
        // Runs last, so the callback may take this watcher off its source, as early does in the
        // test below.
        if (onFire_)
            onFire_();
    }

private:
    std::string& log_;
    char name_;
    std::function<void()> onFire_;
};

TEST(EventSourceCounting, WatchersFireWhenTheirCountIsReached)
{
    zg::EventSource<> source("S", "");
    std::string log;
    Watcher late(log, 'b', 5);
    // The lambda names early inside its own initializer. That works because it captures a
    // reference and runs only when the watcher fires.
    Watcher early(log, 'a', 2, [&] { source.removeCounterWatcher(&early); });
    Watcher idle(log, 'c', 4);
    // An inactive watcher stays on the source but is passed over: the count goes through 4 and no
    // "c4" appears.
    idle.setActive(false);
    source.addCounterWatcher(&late);
    source.addCounterWatcher(&early);
    source.addCounterWatcher(&idle);
    EXPECT_TRUE(source.isEnabled());
    EXPECT_EQ(&source, early.source());
    for (int i = 0; i < 6; ++i)
        source.fire();
    // Ordered by target, not by registration: late was added first but fires second. Each fires
    // once, although the count runs on to 6.
    EXPECT_EQ("a2 b5 ", log);
    EXPECT_EQ(nullptr, early.source());
    source.UnregisterAll();
    EXPECT_EQ(nullptr, late.source());
}

// Events that reach only callbacks still count, so that a watcher added
// later fires at the count it names.
TEST(EventSourceCounting, EventsWithoutHoldersOrWatchersCount)
{
    zg::EventSource<> source("S", "");
    ASSERT_EQ(VOKA_STATUS_OK, source.CreateEventClass(0)->RegisterCallback(&ignore, nullptr));
    for (int i = 0; i < 3; ++i)
        source.fire();
    EXPECT_EQ(3U, source.counter().current());
    std::string log;
    // The target is an absolute count. With 3 events already counted, 5 is reached by the second
    // of the next three, not by the fifth.
    Watcher watcher(log, 'w', 5);
    source.addCounterWatcher(&watcher);
    for (int i = 0; i < 3; ++i)
        source.fire();
    EXPECT_EQ("w5 ", log);
    source.removeCounterWatcher(&watcher);
    source.fire();
    EXPECT_EQ(7U, source.counter().current());
    EXPECT_EQ("w5 ", log);
}

TEST(EventSourceCounting, CounterFollowsItsParentFromWhereItWas)
{
    zg::EventSource<> parent("P", "");
    zg::EventSource<> child("C", "");
    uint32_t holder = 0;
    parent.AddEnableHolder(&holder);
    child.AddEnableHolder(&holder);
    for (int i = 0; i < 10; ++i)
        parent.fire();
    for (int i = 0; i < 3; ++i)
        child.fire();
    // Joining a parent keeps the child's own count: with the parent at 10 and the child at 3, the
    // child stays 7 behind. Four more parent events bring the parent to 14 and the child to 7.
    child.counter().setParent(&parent.counter());
    EXPECT_EQ(3U, child.counter().current());
    for (int i = 0; i < 4; ++i)
        parent.fire();
    EXPECT_EQ(7U, child.counter().current());
    // Leaving the parent keeps the 7 reached so far, and the child's own event makes it 8.
    child.counter().setParent(nullptr);
    child.fire();
    EXPECT_EQ(8U, child.counter().current());
}

// A callback alone on its source is called directly; whatever it changes
// during the call, the event and the next one go where the lists say.
TEST(EventSourceDispatch, ChangesMadeByASoleCallbackTakeEffectAsDuringAWalk)
{
    struct Rig
    {
        // The consumer outlives the source, which leaves it when destroyed.
        FakeConsumer consumer;
        std::string log;
        uint32_t holder = 0;
        std::unique_ptr<zg::CounterWatcher> watcher;
        // Also comes after holder and watcher, so the source is destroyed before the objects it
        // may point at.
        zg::EventSource<uint32_t> source{"S", ""};

        static void callFirst(void* self, EventClass*, void const* record)
        {
            auto& rig = *static_cast<Rig*>(self);
            uint32_t value = 0;
            // The value is read at offset 2 in the record, which need not be aligned for a
            // uint32_t, so it is copied instead of read through a cast pointer.
            std::memcpy(&value, static_cast<uint8_t const*>(record) + 2, sizeof value);
            rig.log += "A" + std::to_string(value) + " ";
            // Changes are made during the first event only; the second shows their lasting effect.
            if (value == 1 && rig.onFirst)
                rig.onFirst(rig);
        }
        static void callOther(void* self, EventClass*, void const*) { static_cast<Rig*>(self)->log += "B "; }
        std::function<void(Rig&)> onFirst;
    };
    struct Case
    {
        char const* title;
        std::function<void(Rig&)> change;
        char const* log;
        uint32_t holder;
        uint32_t count;
        char const* bypass;
    };
    // The outcomes show the order within an event: holders and the counter come before callbacks,
    // watchers and bypass output after them. A holder added by the callback thus misses event 1
    // and ends at 1, and stopping the counter leaves it at 1. Output switched on during event 1
    // still carries that event. After UnregisterAll the second event reaches no callback but is
    // counted, giving 2.
    Case const cases[] = {
        {"nothing", [](Rig&) {}, "A1 A2 ", 0, 2, ""},
        {"a class made and given a callback",
         [](Rig& rig) { rig.source.CreateEventClass(0)->RegisterCallback(&Rig::callOther, &rig); }, "A1 B A2 B ", 0, 2,
         ""},
        {"a holder added", [](Rig& rig) { rig.source.AddEnableHolder(&rig.holder); }, "A1 A2 ", 1, 2, ""},
        {"counting stopped", [](Rig& rig) { rig.source.counter().setCounting(false); }, "A1 A2 ", 0, 1, ""},
        {"a watcher added",
         [](Rig& rig) {
             rig.watcher = std::make_unique<Watcher>(rig.log, 'w', 2);
             rig.source.addCounterWatcher(rig.watcher.get());
         },
         "A1 A2 w2 ", 0, 2, ""},
        {"bypass output switched on",
         [](Rig& rig) { rig.source.setBypass(&rig.consumer, rig.consumer.record(), true); }, "A1 A2 ", 0, 2,
         "uint 0 1; end; uint 0 2; end; "},
        {"everything unregistered", [](Rig& rig) { rig.source.UnregisterAll(); }, "A1 ", 0, 2, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        Rig rig;
        rig.source.addField("v", "", kUint, 4, 0);
        // Decides the bypass state as off but leaves the consumer known to the source, so the
        // callback is called directly from event 1.
        rig.source.setBypass(&rig.consumer, rig.consumer.record(), false);
        ASSERT_EQ(VOKA_STATUS_OK, rig.source.CreateEventClass(1)->RegisterCallback(&Rig::callFirst, &rig));
        // Drops anything logged during setup, so the bypass column covers the two events alone.
        rig.consumer.take();
        rig.onFirst = c.change;
        rig.source.fire(1);
        rig.source.fire(2);
        EXPECT_EQ(c.log, rig.log);
        EXPECT_EQ(c.holder, rig.holder);
        EXPECT_EQ(c.count, rig.source.counter().current());
        EXPECT_EQ(c.bypass, rig.consumer.take());
        if (rig.watcher)
            rig.source.removeCounterWatcher(rig.watcher.get());
    }
}

}  // namespace event_source_registration_test
