/*
 * Feeds hand-made trace records to RUVOEventStream and compares the events it builds word by word,
 * or as JSON text once they are sent. Tests of the encoding give the stream no instance, so the
 * finished event stays in its request, where lastEventFields() reads it back. Tests of filtering
 * attach the stream to a SentEvents object, which catches the messages in the router's filter
 * before they are routed. The remaining tests cover the options and the registration of the
 * stream's callback with its event class. Records start with two bytes that no field covers, which
 * is why field offsets begin at 2.
 */
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/adapter/RUVOEventStream.h"
#include "Framework/tavi/instance/TaviEventSourceRecord.h"
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"
#include "support/ThreadCues.h"
#include "tests/support/FakeEventClass.h"
#include "tests/support/FakeTraceSystem.h"
#include "tests/support/ManualScheduler.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavi::q0lyn::TaviValue;
using tavi::q0lyn::TaviValueMap;
using zg_test::FieldRow;

/// One member of an event's "fields" object: its name and the words of its value.
struct Member
{
    std::string name;
    // The raw encoded words, header words included, so that a test sees the exact encoding and not
    // just a decoded value.
    std::vector<uint64_t> words;
    bool operator==(Member const& other) const { return name == other.name && words == other.words; }
};

// Lets a failed comparison print the words in hexadecimal, the form in which the expected values
// are written.
std::ostream& operator<<(std::ostream& out, Member const& member)
{
    out << member.name << ":";
    for (uint64_t word : member.words)
        out << " 0x" << std::hex << word << std::dec;
    return out;
}

/// Bytes placed into a record at an offset.
struct Poke
{
    size_t offset;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> text(char const* s, size_t length)
{
    // Takes the length from the caller instead of looking for a zero, so a text such as "hi\0xyz"
    // keeps all its 6 bytes.
    return std::vector<uint8_t>(s, s + length);
}

/// The event that `stream` finished last (and, with no instance, did not
/// send): its "time" and its fields.
std::vector<Member> lastEventFields(RUVOEventStream const& stream, uint64_t* time = nullptr)
{
    std::vector<Member> members;
    tavi::q0lyn::TaviOutgoingRequest* request = stream.getRequest();
    if (request == nullptr) {
        ADD_FAILURE() << "no event";
        return members;
    }
    // What sending would do: store the message header.
    request->getRequestWriter().finish();
    tavi::q0lyn::TaviU64JsonWriter const& words = request->getRequestWords();
    tavi::q0lyn::TaviU64JsonReader reader(words.data(), words.size());
    tavi::q0lyn::TaviU64JsonRequestView view = reader.readRequest();
    if (time != nullptr)
        *time = view.params.readU64(tavi::q0lyn::TaviU64JsonKey("time"));
    // Leaves the reader at the value of "fields", from where the code below goes on.
    if (!view.params.findMember(tavi::q0lyn::TaviU64JsonKey("fields"))) {
        ADD_FAILURE() << "no fields";
        return members;
    }
    // A reference to the view's own reader: the object reader, the name and the value all move the
    // same cursor, so they must be read in this order.
    tavi::q0lyn::TaviU64JsonReader& inner = view.params.reader();
    tavi::q0lyn::TaviU64JsonObjectReader fields = inner.readObject();
    for (uint64_t i = 0; i < fields.count(); ++i) {
        Member member;
        inner.readString(member.name, true);
        // Taken before the value is skipped. The size is in words and includes the header, so the
        // copy holds the value complete, whatever its type.
        uint64_t const size = inner.peekValueSize();
        member.words.assign(inner.cur(), inner.cur() + size);
        inner.skipValue();
        members.push_back(member);
    }
    // After as many members as the header counts, the cursor must stand exactly at the end given
    // by the object's size. A member written but not counted, or counted but not written, shows up
    // here.
    EXPECT_EQ(fields.objectEnd(), inner.cur()) << "member count and object size disagree";
    return members;
}

/// Sends the events of the streams attached to it through an instance of
/// its own ("test.sender", id 2) and takes them in the router's filter, on
/// whichever thread sends them, before they are routed: each as its whole
/// text, in the order they come. Any thread.
class SentEvents
{
public:
    SentEvents()
    {
        // Set in the constructor's body, when mutex_ and texts_ already exist, because take() uses
        // both.
        router_.filter = [this](uint64_t const* message) { return take(message); };
    }
    // mutex_ and texts_ are destroyed before sender_ and router_. Without the filter removed
    // first, a message routed while sender_ goes away would reach take() with those members gone.
    ~SentEvents() { router_.filter = nullptr; }

    /// Makes `stream` call ec_INSN on instance 0 for each event it lets
    /// through, as stream 0 of `source`.
    void attach(RUVOEventStream& stream, tavi::q0lyn::TaviEventSourceRecord& source)
    {
        // Passes the addresses of sender_ and `source`. The tests declare both before the stream,
        // so that the stream is destroyed first.
        stream.setProperties(&sender_, &source, 0, "ec_INSN", 0, false);
    }
    std::vector<std::string> texts()
    {
        // The copy is made under the lock, so a caller can read it while other threads still send.
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }

private:
    // The router's filter: true lets the message go on to its receiver, false ends its way here.
    // Messages other than ec_INSN, such as those the instance exchanges with the router, must pass
    // or the instance would not work.
    bool take(uint64_t const* message)
    {
        // The first word of a message tells its size in words, so no length has to be passed
        // along.
        std::vector<uint64_t> const words(message, message + tavi::q0lyn::getU64JsonValueSize(message[0]));
        // The top byte is tested first, so that a message of another kind is never parsed as a
        // request.
        if ((message[0] >> 56) != 0xE1 ||
            tavi::q0lyn::TaviIncomingRequest(words.data(), words.size()).getMethodName() != "ec_INSN")
            return true;
        // Locked after the parsing, which works on the local copy; the lock guards texts_ alone.
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(tavi::q0lyn::jsonText(words));
        return false;
    }

    tavi::q0lyn::TaviTestRouter router_;
    // Declared after router_, whose address it takes, and so destroyed before it. Its id 2 appears
    // as "sInstId" in the expected texts.
    tavi::q0lyn::TaviInstance sender_{&router_, "test.sender", tavi::q0lyn::TaviInstance::THROW_ON_ERROR};
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

struct FieldCase
{
    char const* label;
    // A row holds the name, kind, size in bytes and offset in the record. With size 0 the field is
    // variable: its length is a 2-byte number stored just before the data, so data at offset 4 has
    // its length at offset 2.
    std::vector<FieldRow> fields;
    // Bytes that no Poke covers are zero. Several cases add bytes beyond the field, such as 0xFF
    // after a 1-byte int, to show that these are not read.
    std::vector<Poke> record;
    bool useByteArray;
    // Small integers take one word, negative ones with the top three bits cleared: -2 is
    // 0x1FFFFFFFFFFFFFFE. An unsigned 0x1000000000000000 would look like a negative number, so it
    // follows a header word. A string has its length in the lowest byte and then its characters:
    // "hi" is 0x...696802, and the eighth character of "ABCDEFGH" spills into a second word. An
    // array header counts the words after it, while an object header counts itself too: 7 for the
    // 16 bytes under "__u8a".
    std::vector<Member> expected;
};

// 16 bytes 01 02 ... 10 as two little-endian words.
constexpr uint64_t kLow = 0x0807060504030201ull;
constexpr uint64_t kHigh = 0x100F0E0D0C0B0A09ull;
std::vector<uint8_t> sixteenBytes()
{
    std::vector<uint8_t> bytes;
    for (uint8_t b = 1; b <= 16; ++b)
        bytes.push_back(b);
    return bytes;
}

// A record's fields become members whose U64JSON form follows each field's
// kind and size; the expected words are spelt out.
TEST(RUVOEventStream, RecordFieldsAsEventMembers)
{
    using namespace RUVO::v1;
    // Sign extension starts at the field's own top bit: bytes FF FF 80 are 0x80FFFF, bit 23 is
    // set, and the word is 0x1FFFFFFFFF80FFFF. A 4-byte float 0x3FC00000 is 1.5 and becomes the
    // double 0x3FF8000000000000, whereas a 2-byte float is passed on as its bits, 0x3C00. A bool
    // is true for any nonzero byte, here 2. The fixed-size string has 0x40 at offset 0, where a
    // length would be stored, and still takes just its 4 characters.
    std::vector<FieldCase> const cases = {
        {"int of 2 bytes 0xFFFE is -2",
         {{"v", kFieldSigned, 2, 2, {}}},
         {{2, {0xFE, 0xFF}}},
         true,
         {{"v", {0x1FFFFFFFFFFFFFFEull}}}},
        {"uint of 2 bytes 0xFFFE", {{"v", kFieldUnsigned, 2, 2, {}}}, {{2, {0xFE, 0xFF}}}, true, {{"v", {0xFFFE}}}},
        {"int of 1 byte below its sign bit",
         {{"v", kFieldSigned, 1, 2, {}}},
         {{2, {0x7F, 0xFF}}},
         true,
         {{"v", {0x7F}}}},
        {"int of 3 bytes is sign-extended from bit 23",
         {{"v", kFieldSigned, 3, 2, {}}},
         {{2, {0xFF, 0xFF, 0x80, 0x11}}},
         true,
         {{"v", {0x1FFFFFFFFF80FFFFull}}}},
        {"int of 8 bytes at its minimum takes two words",
         {{"v", kFieldSigned, 8, 2, {}}},
         {{2, {0, 0, 0, 0, 0, 0, 0, 0x80}}},
         true,
         {{"v", {0xC100000000000000ull, 0x8000000000000000ull}}}},
        {"uint of 8 bytes in the escaped range",
         {{"v", kFieldUnsigned, 8, 2, {}}},
         {{2, {0, 0, 0, 0, 0, 0, 0, 0x10}}},
         true,
         {{"v", {0xC000000000000000ull, 0x1000000000000000ull}}}},
        {"enum is unsigned", {{"e", kFieldEnum, 4, 2, {}}}, {{2, {0, 0, 0, 0x80}}}, true, {{"e", {0x80000000}}}},
        {"uint of 16 bytes without useByteArray: two words",
         {{"w", kFieldUnsigned, 16, 2, {}}},
         {{2, sixteenBytes()}},
         false,
         {{"w", {0x8000000000000002ull, kLow, kHigh}}}},
        {"uint of 16 bytes with useByteArray: 16 bytes",
         {{"w", kFieldUnsigned, 16, 2, {}}},
         {{2, sixteenBytes()}},
         true,
         {{"w",
           {0xB000000000000007ull, 1, 0x20006138755F5F05ull, 0x8000000000000003ull, 0xCB00000000000010ull, kLow,
            kHigh}}}},
        {"int of 16 bytes is not sign-extended",
         {{"w", kFieldSigned, 16, 2, {}}},
         {{2, sixteenBytes()}},
         false,
         {{"w", {0x8000000000000002ull, kLow, kHigh}}}},
        {"variable data of 3 bytes without useByteArray",
         {{"data", kFieldUnsigned, 0, 4, {}}},
         {{2, {3, 0}}, {4, {0xAA, 0xBB, 0xCC, 0xDD}}},
         false,
         {{"data__size", {3}}, {"data", {0x8000000000000001ull, 0xCCBBAA}}}},
        {"variable data of 3 bytes with useByteArray",
         {{"data", kFieldUnsigned, 0, 4, {}}},
         {{2, {3, 0}}, {4, {0xAA, 0xBB, 0xCC, 0xDD}}},
         true,
         {{"data",
           {0xB000000000000006ull, 1, 0x20006138755F5F05ull, 0x8000000000000002ull, 0xCB00000000000003ull, 0xCCBBAA}}}},
        {"variable data of no bytes without useByteArray",
         {{"data", kFieldSigned, 0, 4, {}}},
         {{2, {0, 0}}, {4, {0xAA}}},
         false,
         {{"data__size", {0}}, {"data", {0x8000000000000000ull}}}},
        {"string of at most 8 bytes without a zero",
         {{"s", kFieldString, 0, 4, {}}},
         {{2, {8, 0}}, {4, text("ABCDEFGHIJ", 10)}},
         true,
         {{"s", {0x4746454443424108ull, 0x48}}}},
        {"string ends at its first zero",
         {{"s", kFieldString, 0, 4, {}}},
         {{2, {6, 0}}, {4, text("hi\0xyz", 6)}},
         true,
         {{"s", {0x2000000000696802ull}}}},
        {"string of a fixed size has no stored size",
         {{"t", kFieldString, 4, 2, {}}},
         {{0, {0x40, 0}}, {2, text("abcdef", 6)}},
         true,
         {{"t", {0x2000006463626104ull}}}},
        {"float of 2 bytes as an unsigned",
         {{"f", kFieldFloat, 2, 2, {}}},
         {{2, {0x00, 0x3C}}},
         true,
         {{"f", {0x3C00}}}},
        {"float of 4 bytes widened to a double",
         {{"f", kFieldFloat, 4, 2, {}}},
         {{2, {0x00, 0x00, 0xC0, 0x3F}}},
         true,
         {{"f", {0xCA00000000000000ull, 0x3FF8000000000000ull}}}},
        {"float of 8 bytes",
         {{"f", kFieldFloat, 8, 2, {}}},
         {{2, {0, 0, 0, 0, 0, 0, 0x02, 0xC0}}},
         true,
         {{"f", {0xCA00000000000000ull, 0xC002000000000000ull}}}},
        {"bools from their first byte",
         {{"b", kFieldBool, 1, 2, {}}, {"c", kFieldBool, 1, 3, {}}},
         {{2, {0x02, 0x00}}},
         true,
         {{"b", {0xCF00000000000000ull}}, {"c", {0xCE00000000000000ull}}}},
        {"unknown kind is left out",
         {{"x", 9, 4, 2, {}}, {"v", kFieldUnsigned, 1, 6, {}}},
         {{2, {1, 2, 3, 4, 5}}},
         true,
         {{"v", {5}}}},
        {"name longer than a key holds",
         {{"a_field_name_of_28_characters", kFieldUnsigned, 1, 2, {}}},
         {{2, {7}}},
         true,
         {{"a_field_name_of_28_characters", {7}}}},
    };
    for (FieldCase const& c : cases) {
        SCOPED_TRACE(c.label);
        zg_test::FakeEventClass eventClass(c.fields);
        zg_test::ManualScheduler scheduler;
        // A fresh stream for each case, so an option set for one does not carry over to the next.
        RUVOEventStream stream(&eventClass, &scheduler);
        // useByteArray is on in a new stream, so just the cases without it have to set it.
        if (!c.useByteArray) {
            std::string error;
            ASSERT_EQ(tavi::q0lyn::E_ok,
                      stream.setOptions({{"useByteArray", TaviValue::makeBool(false)}}, false, error));
        }
        // 64 zero bytes hold the furthest field of all cases, and text that is not closed by a
        // zero in the case still meets one here.
        std::vector<uint8_t> record(64, 0);
        for (Poke const& poke : c.record)
            std::memcpy(record.data() + poke.offset, poke.bytes.data(), poke.bytes.size());
        // Calls the static callback directly, as the event class would, with the stream as its
        // user data. Nothing is registered, so the stream need not be enabled.
        RUVOEventStream::onTraceRecord(&stream, &eventClass, record.data());
        EXPECT_EQ(c.expected, lastEventFields(stream));
    }
}

// Each event takes the simulation time at which its record arrived.
TEST(RUVOEventStream, EventTimeIsTheTimeOfTheRecord)
{
    zg_test::FakeEventClass eventClass({{"v", RUVO::v1::kFieldUnsigned, 1, 2, {}}});
    zg_test::ManualScheduler scheduler;
    RUVOEventStream stream(&eventClass, &scheduler);
    uint8_t record[4] = {0, 0, 9, 0};
    for (uint64_t time : {0u, 1234u, 1000000u}) {
        scheduler.advanceTo(time);
        RUVOEventStream::onTraceRecord(&stream, &eventClass, record);
        // Starts with a value that no event here carries, so a time that was never read cannot
        // pass for 0.
        uint64_t stamped = ~0ull;
        lastEventFields(stream, &stamped);
        EXPECT_EQ(time, stamped);
    }
    // Without a time source the events carry time 0.
    RUVOEventStream untimed(&eventClass, nullptr);
    // The fields are written as usual; the missing scheduler affects the time alone.
    RUVOEventStream::onTraceRecord(&untimed, &eventClass, record);
    uint64_t stamped = ~0ull;
    EXPECT_EQ((std::vector<Member>{{"v", {9}}}), lastEventFields(untimed, &stamped));
    EXPECT_EQ(0u, stamped);
}

// A trace range tests the value of the field it names, found by the field's
// whole name and read as the member was written: a range holding just that
// value lets the event through, one holding just another value does not.
TEST(RUVOEventStream, TheTraceRangesTestTheValueOfTheirField)
{
    using namespace RUVO::v1;
    std::string const longName = "a_field_name_of_28_characters";
    // The offsets leave the 4-byte field at 5, an unaligned address, so its value has to be put
    // together from bytes.
    zg_test::FakeEventClass eventClass({{"s", kFieldSigned, 2, 2, {}},
                                        {"b", kFieldBool, 1, 4, {}},
                                        {longName, kFieldUnsigned, 4, 5, {}},
                                        {"u", kFieldUnsigned, 1, 9, {}}});
    tavi::q0lyn::TaviEventSourceRecord source;
    source.addField("s", "int", 2, "");
    source.addField("b", "bool", 1, "");
    source.addField(longName, "uint", 4, "");
    source.addField("u", "uint", 1, "");
    // Holds s = 0xFFFE, which is -2, b = 3, the long-named field = 0x12345678 stored low byte
    // first, and u = 9.
    uint8_t const record[10] = {0, 0, 0xFE, 0xFF, 0x03, 0x78, 0x56, 0x34, 0x12, 0x09};
    struct Case
    {
        std::string aspect;
        uint64_t value;
    };
    // Values as the filter sees them: s extended to 64 bits, and b as 1 although its byte is 3,
    // because a bool is reduced to true before the test.
    Case const cases[] = {{"s", 0xFFFFFFFFFFFFFFFEull}, {"b", 1}, {longName, 0x12345678}, {"u", 9}};
    for (Case const& c : cases) {
        for (bool const holdsValue : {true, false}) {
            SCOPED_TRACE(c.aspect + (holdsValue ? ", range holding the value" : ", range holding another value"));
            SentEvents sent;
            RUVOEventStream stream(&eventClass, nullptr);
            sent.attach(stream, source);
            // Flipping the lowest bit gives a neighbour of the value, for example 8 instead of 9,
            // or 0 instead of 1 for b.
            uint64_t const bound = holdsValue ? c.value : c.value ^ 1;
            // Low and high bound are equal, and the mask keeps all bits, so the range holds
            // exactly one value.
            ASSERT_EQ(tavi::q0lyn::E_ok, stream.setTraceRanges(c.aspect, {bound, bound, ~0ull}));
            RUVOEventStream::onTraceRecord(&stream, &eventClass, record);
            EXPECT_EQ(holdsValue ? 1u : 0u, sent.texts().size());
        }
    }
}

// Two threads emit through one stream whose trace range passes odd values
// of "v" only: the first writes its record, the second writes and sends its
// own, then the first sends. Exactly the odd event arrives, whole, whichever
// of the two threads emits it.
TEST(RUVOEventStream, TwoEmittersEachFilterTheirOwnRecord)
{
    zg_test::FakeEventClass eventClass({{"v", RUVO::v1::kFieldUnsigned, 1, 2, {}}});
    tavi::q0lyn::TaviEventSourceRecord source;
    source.addField("v", "uint", 1, "");
    struct Order
    {
        uint8_t first;
        uint8_t second;
    };
    // Run in both orders, since either the first or the second thread could be the one judged by
    // the other's record.
    for (Order const order : {Order{3, 4}, Order{4, 3}}) {
        SCOPED_TRACE("the first thread emits " + std::to_string(order.first));
        SentEvents sent;
        RUVOEventStream stream(&eventClass, nullptr);
        sent.attach(stream, source);
        // The mask 1 keeps the lowest bit, which must then be 1: 3 & 1 is 1 and passes, 4 & 1 is 0
        // and is stopped.
        ASSERT_EQ(tavi::q0lyn::E_ok, stream.setTraceRanges("v", {1, 1, 1}));
        // An event of time `value` whose record holds `value` in "v".
        auto write = [&stream](uint8_t value) {
            uint8_t const record[3] = {0, 0, value};
            // The argument begins a new request with this time and gives the writer for the
            // fields. Time and field hold the same number, so a message mixed from two records
            // would be noticed.
            stream.writeTraceRecordFields(record, stream.beginEventRecordInNewRequest(value));
        };
        // They force the order: first writes, second writes and sends, first sends. Without them
        // the threads might run one after the other and never have two unfinished events at once.
        tavi::q0lyn::Cue firstWritten, secondSent;
        std::thread first([&] {
            write(order.first);
            firstWritten.give();
            EXPECT_TRUE(secondSent.await());
            // By now the second thread has written its own value. If the stream kept one value for
            // all threads, the 3 of the order {3, 4} would be tested as 4 and lost.
            stream.sendEventRecord(true);
        });
        std::thread second([&] {
            if (firstWritten.await()) {
                write(order.second);
                stream.sendEventRecord(true);
            }
            // Given even when the first cue did not come, so that the first thread is not left
            // waiting for it.
            secondSent.give();
        });
        // Both threads use the cues, the stream and `write` by reference and must end before these
        // go out of scope, and before the texts are compared.
        first.join();
        second.join();
        EXPECT_EQ(std::vector<std::string>{R"({"jsonrpc":"2.0","method":"ec_INSN","params":{"instId":0,"time":3,)"
                                           R"("fields":{"v":3},"esId":0,"sInstId":2}})"},
                  sent.texts());
    }
}

TEST(RUVOEventStream, SetOptions)
{
    struct Case
    {
        char const* label;
        // The state of useByteArray before the call; `after` is the state expected when it
        // returns, also when it returns an error.
        bool before;
        TaviValueMap options;
        tavi::q0lyn::TaviErrorCode code;
        std::string error;
        bool after;
    };
    // The options are a map and are taken in the order of their names, one by one. An unknown name
    // stops the loop but does not undo what was applied: "aaa" comes before useByteArray, which
    // stays true, while "zzz" comes after it and finds it already false. A value that is no
    // boolean is converted: the number 2 gives true, the text "maybe" gives false without an
    // error.
    Case const cases[] = {
        {"no options", true, {}, tavi::q0lyn::E_ok, "", true},
        {"false", true, {{"useByteArray", TaviValue::makeBool(false)}}, tavi::q0lyn::E_ok, "", false},
        {"the text yes", false, {{"useByteArray", TaviValue::makeString("yes")}}, tavi::q0lyn::E_ok, "", true},
        {"a text that is no boolean word",
         true,
         {{"useByteArray", TaviValue::makeString("maybe")}},
         tavi::q0lyn::E_ok,
         "",
         false},
        {"a number", false, {{"useByteArray", TaviValue::makeU64(2)}}, tavi::q0lyn::E_ok, "", true},
        {"unknown option sorted first stops before useByteArray",
         true,
         {{"aaa", TaviValue::makeBool(true)}, {"useByteArray", TaviValue::makeBool(false)}},
         tavi::q0lyn::E_unsupported_option_name,
         "Unknown option 'aaa'",
         true},
        {"unknown option sorted last leaves useByteArray applied",
         true,
         {{"useByteArray", TaviValue::makeBool(false)}, {"zzz", TaviValue::makeU64(1)}},
         tavi::q0lyn::E_unsupported_option_name,
         "Unknown option 'zzz'",
         false},
    };
    // Has no fields, because no record is written here, and can be shared, because the streams are
    // not enabled on it.
    zg_test::FakeEventClass eventClass({});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        RUVOEventStream stream(&eventClass, nullptr);
        std::string error;
        if (!c.before) {
            ASSERT_EQ(tavi::q0lyn::E_ok,
                      stream.setOptions({{"useByteArray", TaviValue::makeBool(false)}}, true, error));
        }
        EXPECT_EQ(c.code, stream.setOptions(c.options, false, error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.after, stream.getUseByteArray());
    }
}

TEST(RUVOEventStream, EnableAndDisableRegisterOneCallback)
{
    zg_test::RecordingEventClass eventClass({{"v", RUVO::v1::kFieldUnsigned, 1, 2, {}}});
    RUVOEventStream stream(&eventClass, nullptr);

    eventClass.refuseRegistration = true;
    // When the class refuses the callback, the stream must stay disabled, so that a later enable()
    // tries again.
    EXPECT_EQ(tavi::q0lyn::E_error_enabling_event_stream, stream.enable());
    EXPECT_FALSE(stream.enabled);
    EXPECT_TRUE(eventClass.callbacks.empty());

    eventClass.refuseRegistration = false;
    EXPECT_EQ(tavi::q0lyn::E_ok, stream.enable());
    // The second call succeeds without registering again. Two callbacks would turn one record into
    // two events.
    EXPECT_EQ(tavi::q0lyn::E_ok, stream.enable());
    ASSERT_EQ(1u, eventClass.callbacks.size());
    // The callback is a static function and finds its stream through this pointer alone.
    EXPECT_EQ(&stream, eventClass.callbacks[0].userData);
    EXPECT_TRUE(stream.enabled);
    uint8_t const record[3] = {0, 0, 42};
    // Goes through the registered callback, unlike the direct calls of onTraceRecord in the tests
    // above.
    eventClass.fire(record);
    EXPECT_EQ((std::vector<Member>{{"v", {42}}}), lastEventFields(stream));

    EXPECT_EQ(tavi::q0lyn::E_ok, stream.disable());
    EXPECT_TRUE(eventClass.callbacks.empty());
    EXPECT_FALSE(stream.enabled);
    // Disabling a stream that is already disabled is no error, although there is no callback left
    // to unregister.
    EXPECT_EQ(tavi::q0lyn::E_ok, stream.disable());

    // A class that no longer knows the callback refuses to unregister it.
    ASSERT_EQ(tavi::q0lyn::E_ok, stream.enable());
    // Removes the callback behind the stream's back, so the stream still counts as enabled when it
    // tries to unregister.
    eventClass.callbacks.clear();
    EXPECT_EQ(tavi::q0lyn::E_error_disabling_event_stream, stream.disable());
    // The flag changes on success alone: after the refusal the stream still reports itself as
    // enabled.
    EXPECT_TRUE(stream.enabled);
}

}  // namespace
