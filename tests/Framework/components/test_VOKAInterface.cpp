// The debug view base of hand-written models: registers described by calls.

#include "Framework/components/VOKAInterface.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_voka_interface_detail {

// What the callbacks of a test model saw.
struct Model
{
    // Entries carry the callback's name and the register value in decimal, and reads add the
    // capacity, so one comparison checks which callback ran, in what order and with what
    // arguments.
    std::vector<std::string> calls;
    std::string text = "hello";
    bool fillWholeBuffer = false;

    // The capacity is what tells the two kinds of read apart here: string registers ask with 256
    // bytes, number registers with 8. The object pointer is the one given to setRegisterDefaults,
    // so the Model must outlive the view's calls.
    static uint32_t read(void* object, uint32_t value, void* data, uint32_t capacity, bool)
    {
        auto* model = static_cast<Model*>(object);
        model->calls.push_back("read " + std::to_string(value) + " " + std::to_string(capacity));
        if (capacity == tq::VOKAInterface::kStringBufferSize) {
            // The memset leaves no terminator anywhere in the buffer. The other branch copies the
            // terminator too, so text may hold at most 255 characters.
            if (model->fillWholeBuffer)
                std::memset(data, 'x', capacity);
            else
                std::memcpy(data, model->text.c_str(), model->text.size() + 1);
            return 7;
        }
        // Four bytes are written although eight are offered, so the caller's upper bytes keep
        // their old content; a test comparing a whole 64-bit word must zero it first.
        uint32_t const word = value * 2;
        std::memcpy(data, &word, sizeof(word));
        return 9;  // number-register statuses are not passed on
    }
    static uint32_t write(void* object, uint32_t value, void const* data, bool)
    {
        auto* model = static_cast<Model*>(object);
        model->calls.push_back("write " + std::to_string(value));
        // Data is a terminated string just for the string register, which the tests register with
        // value 0x40. For other values it points at number words and must not be read as text.
        if (value == 0x40)
            model->text = static_cast<char const*>(data);
        return 3;
    }
};

// A view whose hooks record what reached them.
class HookView : public tq::VOKAInterface
{
public:
    using tq::VOKAInterface::VOKAInterface;
    std::vector<std::string> hooks;

protected:
    // Leaves the data untouched, so a test can tell from an unchanged word that the read ended
    // here.
    uint32_t registerReadHook(uint32_t value, void*, uint32_t capacity, bool) override
    {
        hooks.push_back("readHook " + std::to_string(value) + " " + std::to_string(capacity));
        return 0;
    }
    uint32_t registerWriteHook(uint32_t value, void const*, bool) override
    {
        hooks.push_back("writeHook " + std::to_string(value));
        return 0;
    }
};

TEST(VOKAInterface, IdsFollowTheRecordsAndFieldsTakeTheirRegistersCallbacks)
{
    Model model;
    HookView view("top.model", nullptr);
    view.setRegisterDefaults("Default", {&model, &Model::read}, {&model, &Model::write}, false);
    // Fields take ids from the same sequence as registers: CTRL is 0, STATUS 1, READY 2, STATE 3,
    // and so NAME is 4. Inserting a record shifts every later id used below.
    EXPECT_EQ(0u, view.addRegister("CTRL", 0x10, 32, "control", 0, false, vexal::VOKA_REGTYPE_HEX, -1));
    EXPECT_EQ(1u, view.addRegister("STATUS", 0x14, 32, "status", 1, false, vexal::VOKA_REGTYPE_HEX, -1));
    view.addRegisterField("READY", 0, 1, "ready", false, vexal::VOKA_REGTYPE_BOOL);
    view.addRegisterFieldWithSymbols("STATE", 1, 2, "state", "IDLE,BUSY,,DONE", false);
    EXPECT_EQ(4u, view.addStringRegister("NAME", 0x40, 0, "name", 0, false));

    uint64_t words[2] = {};
    // STATUS has value 0x14, which is 20; the model doubles it to 40, or 0x28. The callback's
    // status 9 is replaced by 0.
    EXPECT_EQ(0u, view.RegisterRead(1, words, false));
    EXPECT_EQ(0x28u, words[0]);
    // Records 2 and 3 are the fields; they call the callbacks of register 1.
    // A write answers its callback's status; a read does not.
    EXPECT_EQ(0u, view.RegisterRead(2, words, false));
    EXPECT_EQ(3u, view.RegisterWrite(3, words, false));
    // Id 5 is one past the last record. The call is refused before any callback runs, which is why
    // the expected calls end with the write through record 3.
    EXPECT_EQ(uint32_t{vexal::VOKA_STATUS_IllegalArgument}, view.RegisterWrite(5, words, false));
    std::vector<std::string> const expected = {"read 20 8", "read 20 8", "write 20"};
    EXPECT_EQ(expected, model.calls);
    EXPECT_TRUE(view.hooks.empty());

    vexal::VOKARegInfo_t infos[8];
    uint32_t count = 0;
    // Eight slots for five records, so the count is bounded by the records and not by the array.
    ASSERT_EQ(vexal::VOKA_STATUS_OK, view.VOKARegGetMap(0xFFFFFFFFu, 0, 8, &count, infos));
    EXPECT_EQ(5u, count);
}

// Empty callback pairs on the first setRegisterDefaults leave the virtual hooks in charge. Later
// calls can then replace one direction without the other.
TEST(VOKAInterface, DefaultCallbacksAreTheHooks)
{
    Model model;
    HookView view("top.model", nullptr);
    view.setRegisterDefaults("Default", {}, {}, false);
    view.addRegister("A", 0x20, 64, "", 0, false, vexal::VOKA_REGTYPE_HEX, -1);
    uint64_t words[1] = {0x1234};
    view.RegisterRead(0, words, false);
    view.RegisterWrite(0, words, false);
    // The hook wrote nothing, so the caller's word survives the read.
    EXPECT_EQ(0x1234u, words[0]);
    std::vector<std::string> expected = {"readHook 32 8", "writeHook 32"};
    EXPECT_EQ(expected, view.hooks);

    // A null read pair keeps the read callback; the write pair, group and flag change.
    view.setRegisterDefaults("Other", {}, {&model, &Model::write}, true);
    view.addRegister("B", 0x24, 32, "", 0, false, vexal::VOKA_REGTYPE_HEX, -1);
    view.RegisterRead(1, words, false);
    view.RegisterWrite(1, words, false);
    // Just the read of B (0x24, or 36) reaches a hook. Its write goes to the model, so no second
    // writeHook entry is expected.
    expected.push_back("readHook 36 8");
    EXPECT_EQ(expected, view.hooks);
    EXPECT_EQ(std::vector<std::string>{"write 36"}, model.calls);

    // The base's hooks do nothing.
    tq::VOKAInterface plain("top.plain", nullptr);
    plain.setRegisterDefaults("Default", {}, {}, false);
    plain.addRegister("C", 1, 32, "", 0, false, vexal::VOKA_REGTYPE_HEX, -1);
    // A nonzero start value makes a base hook that cleared the word visible.
    words[0] = 0xABCD;
    EXPECT_EQ(0u, plain.RegisterRead(0, words, false));
    EXPECT_EQ(0xABCDu, words[0]);
}

struct StringCase
{
    char const* name;
    std::string text;
    bool fillWholeBuffer;
    std::string expected;
};

TEST(VOKAInterface, StringRegisterReadIsBoundedToItsBuffer)
{
    // The limit is 255 characters plus a terminator in 256 bytes. Text of 255 characters fits
    // exactly, while 256 unterminated bytes come back as 255, the last byte giving way to the
    // terminator.
    StringCase const cases[] = {
        {"short text", "hello", false, "hello"},
        {"255 characters", std::string(255, 'a'), false, std::string(255, 'a')},
        {"empty", "", false, ""},
        // A callback that writes all 256 bytes without a terminator.
        {"no terminator", "", true, std::string(255, 'x')},
    };
    for (StringCase const& row : cases) {
        SCOPED_TRACE(row.name);
        Model model;
        model.text = row.text;
        model.fillWholeBuffer = row.fillWholeBuffer;
        HookView view("top.model", nullptr);
        view.setRegisterDefaults("Default", {&model, &Model::read}, {&model, &Model::write}, false);
        view.addStringRegister("NAME", 0x40, 0, "name", 0, false);
        // Starting with other text shows that an empty register replaces the string and does not
        // leave it alone.
        std::string text = "old";
        // Unlike a number read, a string read hands on the callback's status.
        EXPECT_EQ(7u, view.RegisterReadString(0, text, false));
        EXPECT_EQ(row.expected, text);
        EXPECT_EQ(std::vector<std::string>{"read 64 256"}, model.calls);
    }
}

TEST(VOKAInterface, StringRegisterWritePassesTheTextAndStatus)
{
    Model model;
    HookView view("top.model", nullptr);
    view.setRegisterDefaults("Default", {&model, &Model::read}, {&model, &Model::write}, false);
    view.addStringRegister("NAME", 0x40, 0, "name", 0, false);
    // The model starts with "hello", so finding "world" afterwards proves the write callback
    // received the text.
    EXPECT_EQ(3u, view.RegisterWriteString(0, "world", false));
    EXPECT_EQ("world", model.text);
}

TEST(VOKAInterface, SymbolListsSplitAtEveryComma)
{
    // Text with n commas gives n + 1 names, so three commas in "A,B,,C" give four. Empty text is
    // the exception and gives none. Spaces belong to the names, and empty names keep their place
    // so later names keep their index.
    struct Case
    {
        char const* text;
        std::vector<std::string> names;
    } const cases[] = {
        {"A,B,,C", {"A", "B", "", "C"}},
        {"A,", {"A", ""}},
        {"", {}},
        {" A , B", {" A ", " B"}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.names, tq::VOKAInterface::parseSymbols(row.text));
    }
}

TEST(VOKAInterface, DestroyInPlaceLeavesTheStorage)
{
    // The view lives in a local array, so it must be destroyed without its memory being freed; an
    // ordinary delete here would be undefined behaviour. The array needs the class's alignment for
    // the placement new, and view must not be used after destroyInPlace.
    alignas(tq::VOKAInterface) unsigned char storage[sizeof(tq::VOKAInterface)];
    auto* view = new (storage) tq::VOKAInterface("top.partial", nullptr);
    view->setRegisterDefaults("Default", {}, {}, false);
    view->addRegister("A", 0, 32, "", 0, false, vexal::VOKA_REGTYPE_HEX, -1);
    tq::VOKAInterface::destroyInPlace(view);
}

}  // namespace test_voka_interface_detail
