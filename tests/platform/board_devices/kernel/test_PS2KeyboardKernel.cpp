#include "platform/board_devices/PS2Keyboard.h"
#include "platform/board_devices/PS2Types.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace test_ps2_keyboard_kernel {

using namespace host_blocks_kernel_test;
using host_blocks_test::Log;

/// A PS/2 host on the keyboard's "ps2": it answers getData with the byte it
/// wants to send and offers the idle line, as a host controller does, and
/// after each delivered byte either inhibits the line until the test
/// releases it, or (`releaseAtOnce`) offers it idle again at once. Every
/// call is logged as "get 0x.." or "put 0x..".
class Host
{
public:
    Host(zg::Port* keyboard, Log& log) : log_(log)
    {
        port.getData.bind(this, [](void* self) -> unsigned char { return static_cast<Host*>(self)->get(); });
        port.putData.bind(this, [](void* self, unsigned char byte) { static_cast<Host*>(self)->put(byte); });
        zg::Port::connectToWithResult(&port, keyboard);
    }

    void send(std::uint8_t byte)
    {
        outgoing_ = byte;
        port.setClockData(ps2_host_request);
    }

    Meridan_NMS::PS2Data_63 port;
    bool releaseAtOnce = true;

private:
    std::uint8_t get()
    {
        note("get", outgoing_);
        port.setClockData(ps2_idle);
        return outgoing_;
    }
    void put(std::uint8_t byte)
    {
        note("put", byte);
        port.setClockData(releaseAtOnce ? ps2_idle : ps2_clock_inhibit);
    }
    void note(char const* what, std::uint8_t byte)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%s 0x%02x", what, byte);
        log_.push_back(text);
    }

    Log& log_;
    std::uint8_t outgoing_ = 0;
};

/// A keyboard "top:kbd" on a 1 MHz clock, elaborated, with a host and a
/// key sender joined to it.
class KeyboardOnAClock
{
public:
    explicit KeyboardOnAClock(kernel_test::KernelHarness& harness)
        : keyboard(harness, "top:kbd"), host(keyboard.port("ps2"), log), clock(1e6)
    {
        clock.drive(keyboard.port("clk_in"), true);
        zg::Port::connectToWithResult(&keys, keyboard.port("keyboard"));
        keyboard.elaborate();
    }

    Instance<Meridan_NMS::PS2Keyboard_ComponentFactoryClass> keyboard;
    Log log;
    Host host;
    ClockSource clock;
    Meridan_NMS::KeyboardStatus_63 keys;
};

/// The run of one byte on the wire after an event, with room to spare.
void runFor(kernel_test::KernelHarness& harness, double ticks)
{
    harness.run(picoseconds(static_cast<std::uint64_t>(ticks * static_cast<double>(kUs))));
}

// ---- Every key of every set ----

/// The key table: for each listed key its code in sets 1, 2 and 3 ("E0 xx"
/// for two bytes, "none" for no code). Keys not listed have no code.
struct KeyCodes
{
    int key;
    char const* sets[3];
};

// clang-format off
KeyCodes const kKeyTable[] = {
    {1, {"01", "76", "08"}},        {2, {"3B", "05", "07"}},        {3, {"3C", "06", "0F"}},
    {4, {"3D", "04", "17"}},        {5, {"3E", "0C", "1F"}},        {6, {"3F", "03", "27"}},
    {7, {"40", "0B", "2F"}},        {8, {"41", "83", "37"}},        {9, {"42", "0A", "3F"}},
    {10, {"43", "01", "47"}},       {11, {"44", "09", "4F"}},       {12, {"57", "78", "56"}},
    {13, {"58", "07", "5E"}},       {14, {"E0 37", "E0 7C", "57"}}, {15, {"46", "7E", "5F"}},
    {16, {"E0 46", "E0 7E", "62"}}, {17, {"none", "none", "none"}}, {18, {"none", "none", "none"}},
    {19, {"none", "none", "none"}}, {20, {"29", "0E", "0E"}},       {21, {"02", "16", "16"}},
    {22, {"03", "1E", "1E"}},       {23, {"04", "26", "26"}},       {24, {"05", "25", "25"}},
    {25, {"06", "2E", "2E"}},       {26, {"07", "36", "36"}},       {27, {"08", "3D", "3D"}},
    {28, {"09", "3E", "3E"}},       {29, {"0A", "46", "46"}},       {30, {"0B", "45", "45"}},
    {31, {"0C", "4E", "4E"}},       {32, {"0D", "55", "55"}},       {33, {"0E", "66", "66"}},
    {34, {"0F", "0D", "0D"}},       {35, {"10", "15", "15"}},       {36, {"11", "1D", "1D"}},
    {37, {"12", "24", "24"}},       {38, {"13", "2D", "2D"}},       {39, {"14", "2C", "2C"}},
    {40, {"15", "35", "35"}},       {41, {"16", "3C", "3C"}},       {42, {"17", "43", "43"}},
    {43, {"18", "44", "44"}},       {44, {"19", "4D", "4D"}},       {45, {"1A", "54", "54"}},
    {46, {"1B", "5B", "5B"}},       {47, {"2B", "61", "5C"}},       {48, {"1D", "14", "11"}},
    {49, {"1E", "1C", "1C"}},       {50, {"1F", "1B", "1B"}},       {51, {"20", "23", "23"}},
    {52, {"21", "2B", "2B"}},       {53, {"22", "34", "34"}},       {54, {"23", "33", "33"}},
    {55, {"24", "3B", "3B"}},       {56, {"25", "42", "42"}},       {57, {"26", "4B", "4B"}},
    {58, {"27", "4C", "4C"}},       {59, {"28", "52", "52"}},       {60, {"1C", "5A", "5A"}},
    {61, {"2A", "12", "12"}},       {62, {"2C", "1A", "1A"}},       {63, {"2D", "22", "22"}},
    {64, {"2E", "21", "21"}},       {65, {"2F", "2A", "2A"}},       {66, {"30", "32", "32"}},
    {67, {"31", "31", "31"}},       {68, {"32", "3A", "3A"}},       {69, {"33", "41", "41"}},
    {70, {"34", "49", "49"}},       {71, {"35", "4A", "4A"}},       {72, {"36", "59", "59"}},
    {73, {"3A", "58", "14"}},       {74, {"38", "11", "19"}},       {75, {"39", "29", "29"}},
    {76, {"E0 38", "E0 11", "39"}}, {77, {"E0 1D", "E0 14", "58"}}, {78, {"E0 52", "E0 70", "67"}},
    {79, {"E0 47", "E0 6C", "6E"}}, {80, {"E0 49", "E0 7D", "6F"}}, {81, {"E0 53", "E0 71", "64"}},
    {82, {"E0 4F", "E0 69", "65"}}, {83, {"E0 51", "E0 7A", "6D"}}, {84, {"E0 48", "E0 75", "6E"}},
    {85, {"E0 4B", "E0 6B", "61"}}, {86, {"E0 50", "E0 72", "60"}}, {87, {"E0 4D", "E0 74", "6A"}},
    {88, {"45", "77", "76"}},       {89, {"E0 35", "E0 4A", "77"}}, {90, {"37", "7C", "7E"}},
    {91, {"none", "5D", "none"}},   {92, {"47", "6C", "6C"}},       {93, {"48", "75", "75"}},
    {94, {"49", "7D", "7D"}},       {95, {"4A", "7B", "84"}},       {96, {"4B", "6B", "6B"}},
    {97, {"4C", "73", "73"}},       {98, {"4D", "74", "74"}},       {99, {"4E", "79", "7C"}},
    {100, {"4F", "69", "69"}},      {101, {"50", "72", "72"}},      {102, {"51", "7A", "7A"}},
    {103, {"E0 1C", "E0 5A", "79"}}, {104, {"52", "70", "70"}},     {105, {"53", "71", "71"}},
    {106, {"none", "none", "none"}}, {107, {"E0 5B", "E0 1F", "8B"}}, {108, {"E0 5C", "E0 27", "8C"}},
    {118, {"E0 5E", "E0 37", "none"}}, {119, {"E0 5F", "E0 3F", "54"}}, {120, {"E0 63", "E0 5E", "none"}},
};
// clang-format on

std::vector<unsigned> bytesOf(std::string const& text)
{
    std::vector<unsigned> bytes;
    if (text == "none")
        return bytes;
    std::istringstream in(text);
    unsigned byte = 0;
    while (in >> std::hex >> byte)
        bytes.push_back(byte);
    return bytes;
}

Log puts(std::vector<unsigned> const& bytes)
{
    Log log;
    for (unsigned byte : bytes) {
        char text[16];
        std::snprintf(text, sizeof text, "put 0x%02x", byte);
        log.push_back(text);
    }
    return log;
}

/// What a release sends: set 1 the code with bit 7 set, sets 2 and 3 0xF0
/// before the last byte; 0xE0 stays first.
std::vector<unsigned> breakOf(std::vector<unsigned> make, int set)
{
    if (make.empty())
        return make;
    if (set == 1) {
        make.back() = (make.back() + 0x80) & 0xFF;
        return make;
    }
    make.insert(make.end() - 1, 0xF0);
    return make;
}

class EveryKey : public testing::TestWithParam<int>
{};

TEST_P(EveryKey, MakeAndBreakOfEveryKeyNumber)
{
    int const set = GetParam();
    kernel_test::KernelHarness harness;
    KeyboardOnAClock rig(harness);
    rig.host.port.setClockData(ps2_idle);
    if (set != 2) {
        rig.host.send(0xF0);
        runFor(harness, 100.5);
        rig.host.send(static_cast<std::uint8_t>(set));
        runFor(harness, 100);
        ASSERT_EQ(rig.log, (Log{"get 0xf0", "put 0xfa", "get 0x0" + std::to_string(set), "put 0xfa"}));
        rig.log.clear();
    }
    for (int key = 0; key < 130; ++key) {
        std::string codes = "none";
        for (KeyCodes const& row : kKeyTable)
            if (row.key == key)
                codes = row.sets[set - 1];
        SCOPED_TRACE("key " + std::to_string(key) + " set " + std::to_string(set) + ": " + codes);
        rig.keys.keyDown(static_cast<ATKeyCode>(key));
        runFor(harness, 40);
        EXPECT_EQ(std::exchange(rig.log, Log()), puts(bytesOf(codes)));
        rig.keys.keyUp(static_cast<ATKeyCode>(key));
        runFor(harness, 40);
        EXPECT_EQ(std::exchange(rig.log, Log()), puts(breakOf(bytesOf(codes), set)));
    }
    EXPECT_TRUE(rig.keyboard.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Sets, EveryKey, testing::Values(1, 2, 3),
                         [](testing::TestParamInfo<int> const& info) { return "Set" + std::to_string(info.param); });

// ---- Line pacing and commands ----

/// One step: 'D'/'U' a key number `value` pressed or released; 'L' the host
/// offers line state `value`; 'S' the host requests to send `value`; 'A'
/// runs `value` ticks (a quarter tick per unit); 'T' resets the keyboard.
/// The host's calls must appear as `log` says during the step.
struct Step
{
    char op;
    std::uint32_t value;
    Log log = {};
};

Step Down(std::uint32_t key)
{
    return Step{'D', key};
}
Step Up(std::uint32_t key)
{
    return Step{'U', key};
}
Step Line(ps2clockdata_state state)
{
    return Step{'L', state};
}
Step Send(std::uint8_t byte)
{
    return Step{'S', byte};
}
Step Ticks(double ticks, Log log = {})
{
    return Step{'A', static_cast<std::uint32_t>(ticks * 4), std::move(log)};
}

struct Case
{
    char const* name;
    /// The host inhibits the line after every byte until a step releases
    /// it.
    bool hostInhibits;
    std::vector<Step> steps;
};

void PrintTo(Case const& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<Step> filledQueue()
{
    // 63 two-byte codes and one single byte: 127 bytes, one short of the ring.
    std::vector<Step> steps = {Line(ps2_clock_inhibit)};
    for (int i = 0; i < 63; ++i)
        steps.push_back(Down(84));
    steps.push_back(Up(84));
    steps.push_back(Down(35));
    steps.push_back(Down(36));
    Log expected;
    for (int i = 0; i < 63; ++i) {
        expected.push_back("put 0xe0");
        expected.push_back("put 0x75");
    }
    expected.push_back("put 0x15");
    steps.push_back(Line(ps2_idle));
    steps.push_back(Ticks(2000, expected));
    return steps;
}

// Steps start half way between two ticks of the 1 MHz clock; a count armed
// there runs from the next tick, so a byte paced n ticks after an event comes
// within the tick after n + 0.5 ticks.
// clang-format off
std::vector<Case> const kCases = {
    {"KeyBytesEightTicksAfterTheEventOrTheRelease", true, {
        Line(ps2_idle), Ticks(0.5), Down(35), Ticks(8), Ticks(1, {"put 0x15"}), Ticks(20),
        // Queued while the line is inhibited: each byte follows a release.
        Up(84), Ticks(20), Line(ps2_idle), Ticks(8), Ticks(1, {"put 0xe0"}), Ticks(20),
        Line(ps2_idle), Ticks(8), Ticks(1, {"put 0xf0"}), Line(ps2_idle), Ticks(8), Ticks(1, {"put 0x75"}),
        Line(ps2_idle), Ticks(100),
    }},
    {"CommandFetchedSixtyFourTicksAfterTheRequest", true, {
        Line(ps2_idle), Ticks(0.5), Send(0xFF), Ticks(64), Ticks(1, {"get 0xff", "put 0xfa"}), Ticks(20),
        Line(ps2_idle), Ticks(8), Ticks(1, {"put 0xaa"}), Line(ps2_idle), Ticks(100),
    }},
    {"ScanCodeSetQueriedAndSelected", false, {
        Line(ps2_idle), Send(0xF0), Ticks(100, {"get 0xf0", "put 0xfa"}),
        Send(0x00), Ticks(100, {"get 0x00", "put 0xfa", "put 0x02"}),
        Send(0xF0), Ticks(100, {"get 0xf0", "put 0xfa"}), Send(0x07), Ticks(100, {"get 0x07", "put 0xfa"}),
        Down(84), Ticks(40, {"put 0xe0", "put 0x48"}), Up(84), Ticks(40, {"put 0xe0", "put 0xc8"}),
        Send(0xF0), Ticks(100, {"get 0xf0", "put 0xfa"}), Send(0x00), Ticks(100, {"get 0x00", "put 0xfa", "put 0x01"}),
        Send(0xF0), Ticks(100, {"get 0xf0", "put 0xfa"}), Send(0x03), Ticks(100, {"get 0x03", "put 0xfa"}),
        Send(0xFF), Ticks(100, {"get 0xff", "put 0xfa", "put 0xaa"}),
        Down(48), Ticks(40, {"put 0x11"}), Up(48), Ticks(40, {"put 0xf0", "put 0x11"}),
    }},
    {"ResendGivesTheLastByteSentAndZeroAfterReset", false, {
        Line(ps2_idle), Send(0xFE), Ticks(100, {"get 0xfe", "put 0x00"}),
        Down(1), Ticks(40, {"put 0x76"}), Send(0xFE), Ticks(100, {"get 0xfe", "put 0x76"}),
        Step{'T', 0}, Send(0xFE), Ticks(100, {"get 0xfe", "put 0x00"}),
    }},
    {"EchoIdentifyAndArgumentCommands", false, {
        Line(ps2_idle), Send(0xEE), Ticks(100, {"get 0xee", "put 0xee"}),
        Send(0xF2), Ticks(100, {"get 0xf2", "put 0xab", "put 0x83"}),
        Send(0xED), Ticks(100, {"get 0xed", "put 0xfa"}), Send(0xF0), Ticks(100, {"get 0xf0", "put 0xfa"}),
        Send(0xF3), Ticks(100, {"get 0xf3", "put 0xfa"}), Send(0x00), Ticks(100, {"get 0x00", "put 0xfa"}),
        Send(0xF4), Ticks(100, {"get 0xf4", "put 0xfa"}),
        // The argument of 0xED did not change the set.
        Down(35), Ticks(40, {"put 0x15"}),
    }},
    {"CommandDiscardsWaitingKeyCodes", false, {
        Line(ps2_clock_inhibit), Down(35), Down(84), Send(0xF4), Ticks(100, {"get 0xf4", "put 0xfa"}), Ticks(100),
    }},
    {"KeysWithoutCodesSendNothing", false, {
        Line(ps2_idle), Down(0), Down(17), Down(18), Down(19), Down(106), Down(109), Down(121), Down(129),
        Down(130), Down(0xFFFFFFFF), Up(17), Up(130), Ticks(100),
    }},
    {"FullQueueDropsAWholeGroupAndTakesASingleByte", false, filledQueue()},
};
// clang-format on

class KeyboardKernel : public testing::TestWithParam<Case>
{};

TEST_P(KeyboardKernel, AgainstAHost)
{
    Case const& c = GetParam();
    kernel_test::KernelHarness harness;
    KeyboardOnAClock rig(harness);
    rig.host.releaseAtOnce = !c.hostInhibits;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        Step const& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.op) {
        case 'D':
            rig.keys.keyDown(static_cast<ATKeyCode>(step.value));
            break;
        case 'U':
            rig.keys.keyUp(static_cast<ATKeyCode>(step.value));
            break;
        case 'L':
            rig.host.port.setClockData(static_cast<ps2clockdata_state>(step.value));
            break;
        case 'S':
            rig.host.send(static_cast<std::uint8_t>(step.value));
            break;
        case 'A':
            runFor(harness, step.value / 4.0);
            break;
        default:
            rig.keyboard.parent().reset(0);
            break;
        }
        EXPECT_EQ(std::exchange(rig.log, Log()), step.log);
    }
    EXPECT_TRUE(rig.keyboard.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardKernel, testing::ValuesIn(kCases),
                         [](testing::TestParamInfo<Case> const& info) { return std::string(info.param.name); });

}  // namespace test_ps2_keyboard_kernel
