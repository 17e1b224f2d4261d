/*
 * Runs command lines through the UART's command interpreter and compares the resulting text
 * character by character. In most tests a fixture puts two fake debug targets behind adapters on
 * an in-process global instance, which the UART reaches through an interface registered in its
 * simulation context. The fixture's run() hands a line straight to the interpreter and returns the
 * INFO messages it caused, while the last two tests use a bare rig, one of them sending the line
 * as characters. Time comes from the shared variable fakeNow, so a test sets the clock and the
 * register bytes first and then runs the command. Each command puts out a line feed before its own
 * text, which is why nearly all expected strings start with one.
 */
#include "Framework/components/runtime/CATaviInterface.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/adapter/VOKATaviAdapterManager.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/tavi/server/TaviGlobalInstance.h"
#include "platform/external_system/UartCommands.h"

#include "tests/platform/external_system/UartRig.h"
#include "tests/support/ConnectionTavi.h"
#include "tests/support/FakeVOKA.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace test_uart_commands {

using namespace uart_test;

/// A debug target whose registers are a table of the test: one group per
/// distinct group name, each register's value as little-endian words (text
/// bytes for a string register); a failing register's read fails.
class RegisterTarget : public FakeVOKA
{
public:
    // Ties a register to a group by number: VOKARegGetMap reports it only when asked for the same
    // group value, so an entry whose group is missing from groups is never found by walking the
    // groups.
    struct Register
    {
        std::uint32_t group;
        // Copied with strcpy into the name array of VOKARegInfo_t, so it has to fit there together
        // with its terminating zero.
        char const* name;
        std::uint32_t bits;
        std::uint32_t display;
        // Lowest byte first. It may be shorter than the 16 bytes of a read record, because
        // VOKARegRead fills the rest with zeros: "hello" is read as five characters followed by
        // eleven zeros.
        std::string bytes;
        bool fails = false;
    };
    std::vector<vexal::VOKARegGroup_t> groups;
    // The index in this vector is the register number that VOKARegGetMap hands out and VOKARegRead
    // takes back. Inserting or reordering entries therefore renumbers them, and a test that
    // changes a value by index, such as registers[0] for icount, has to follow.
    std::vector<Register> registers;
    /// What VOKAGetInstructionCount answers; none: the call is refused.
    std::optional<std::uint64_t> instructions;

    // Answers only to the VOKA interface name and returns null for any other; the version and the
    // error output are ignored.
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t, std::uint32_t*) override
    {
        return std::strcmp(name, vexal::VOKA::IFNAME()) == 0 ? this : nullptr;
    }
    // Delivers one page of the table. A start at or past the end is no error: it delivers 0
    // entries with an OK status, so a caller can page until nothing more comes.
    R VOKARegGetGroups(std::uint32_t start, std::uint32_t count, std::uint32_t* delivered,
                       vexal::VOKARegGroup_t* out) override
    {
        std::uint32_t n = 0;
        for (; n < count && start + n < groups.size(); ++n)
            out[n] = groups[start + n];
        *delivered = n;
        return vexal::VOKA_STATUS_OK;
    }
    // Filters by group first and pages afterwards, so start counts within the group, whereas
    // regNumber stays the index in the whole table. With groups 1, 2, 1 in the table, start 1 in
    // group 1 delivers the register numbered 2.
    R VOKARegGetMap(std::uint32_t group, std::uint32_t start, std::uint32_t count, std::uint32_t* delivered,
                    vexal::VOKARegInfo_t* out) override
    {
        std::vector<vexal::VOKARegInfo_t> infos;
        for (std::size_t i = 0; i < registers.size(); ++i) {
            if (registers[i].group != group)
                continue;
            vexal::VOKARegInfo_t& info = infos.emplace_back();
            std::strcpy(info.name, registers[i].name);
            info.regNumber = static_cast<std::uint32_t>(i);
            info.bitsWide = registers[i].bits;
            info.display = registers[i].display;
            info.attribute = vexal::VOKA_REG_READ_WRITE;
        }
        std::uint32_t n = 0;
        for (; n < count && start + n < infos.size(); ++n)
            out[n] = infos[start + n];
        *delivered = n;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAGetInstructionCount(std::uint64_t* count) override
    {
        // An unset count makes the target refuse the call instead of reporting 0. beta leaves it
        // unset, alpha sets 1234.
        if (!instructions)
            return vexal::VOKA_STATUS_CmdNotSupported;
        *count = *instructions;
        return vexal::VOKA_STATUS_OK;
    }
    // Each record fetches one 16-byte piece of a register, chosen by offset128: 0 starts at byte
    // 0, 1 at byte 16. The register number must be one that VOKARegGetMap gave out, as it indexes
    // the table directly.
    R VOKARegRead(std::uint32_t count, vexal::VOKAReg_t* records, std::uint32_t* delivered, bool) override
    {
        R status = vexal::VOKA_STATUS_OK;
        for (std::uint32_t i = 0; i < count; ++i) {
            Register const& r = registers[records[i].regNumber];
            std::size_t const from = std::size_t{records[i].offset128} * 16;
            for (std::size_t b = 0; b < 16; ++b)
                records[i].bytes[b] = from + b < r.bytes.size() ? static_cast<std::uint8_t>(r.bytes[from + b]) : 0;
            // One failing register turns the status of the whole call into an error, yet the loop
            // goes on, so all records are filled and delivered still equals count.
            if (r.fails)
                status = vexal::VOKA_STATUS_GeneralError;
        }
        *delivered = count;
        return status;
    }
};

// Gives eight bytes, lowest first, whatever the byte order of the host: 0x1234 becomes 34 12 and
// six zeros.
std::string word(std::uint64_t value)
{
    std::string bytes;
    for (unsigned b = 0; b < 8; ++b)
        bytes += static_cast<char>(value >> (8 * b));
    return bytes;
}

// Copies the bit pattern instead of converting the number: 1.5f is 0x3FC00000, so the bytes are 00
// 00 c0 3f, then four zeros from the widening to 64 bits.
std::string floatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return word(bits);
}

// Same as floatBits for 64 bits: 2.25 is 0x4002000000000000, which gives six zeros, then 02 and
// 40.
std::string doubleBits(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return word(bits);
}

// Time in seconds. It is a global because setClock is given a plain function, which can't carry a
// pointer to the fixture; the value outlives a test, so the fixture's constructor sets it again.
double fakeNow = 1000.0;
double fakeClock()
{
    return fakeNow;
}

/// The port on the in-process global instance, beside two adapted targets:
/// "component.Top.alpha" (type AlphaType, a core that has executed 1234
/// instructions) with registers of every kind, and "component.Top.beta"
/// (BetaType) with a counter.
class UartCommandsTest : public testing::Test
{
protected:
    // Builds the targets and their instances before the UART, then installs the clock and resets,
    // in that order, so that the reset takes 1000 as the time from which elapsed times and average
    // rates count.
    UartCommandsTest()
    {
        // The group number 1 is what the first field of each register below refers to.
        alpha.groups = {vexal::VOKARegGroup_t(1, "Regs", 0, "", false)};
        alpha.registers = {
            {1, "R32", 32, vexal::VOKA_REGTYPE_HEX, word(0x1234)},
            {1, "R64", 64, vexal::VOKA_REGTYPE_HEX, word(0x1122334455667788)},
            {1, "BIT", 1, vexal::VOKA_REGTYPE_HEX, word(1)},
            {1, "FP32", 32, vexal::VOKA_REGTYPE_FLOAT, floatBits(1.5f)},
            {1, "FP64", 64, vexal::VOKA_REGTYPE_FLOAT, doubleBits(2.25)},
            {1, "NAME", 64, vexal::VOKA_REGTYPE_STRING, std::string("hello")},
            {1, "BAD", 32, vexal::VOKA_REGTYPE_HEX, word(7), true},
        };
        // Shows up in two places: in the time command's instruction count and as the additional
        // Simulation/InstructionCount register in alpha's dump.
        alpha.instructions = 1234;
        beta.groups = {vexal::VOKARegGroup_t(1, "Counters", 0, "", false)};
        beta.registers = {{1, "icount", 64, vexal::VOKA_REGTYPE_HEX, word(100)}};
        vexal::VOKATargetInfo_t const alphaInfo(0, "AlphaType", "Top.alpha", "1.0", "", "Core", 0, true, 0, "", 0, "",
                                                false);
        vexal::VOKATargetInfo_t const betaInfo(0, "BetaType", "Top.beta", "1.0", "", "Other", 0, false, 0, "", 0, "",
                                               false);
        alphaInstance =
            VOKATaviAdapterManager::createInstance(&global, &scheduler, "component.Top.alpha", &alpha, &alphaInfo);
        betaInstance =
            VOKATaviAdapterManager::createInstance(&global, &scheduler, "component.Top.beta", &beta, &betaInfo);
        // The callback registers caTavi in the simulation context, which links the UART to this
        // fixture's global instance. A rig built without it finds no instances, as the last test
        // shows.
        uart = std::make_unique<UartRig>(zg::Params(), true, [this](zg_test::TestSimulationContext& context) {
            context.getGlobalInterface()->RegisterInterface(zg::CATaviInterface::IFNAME(), 0, &caTavi);
        });
        uart->uart().commands().setClock(&fakeClock);
        fakeNow = 1000.0;
        uart->uart().controlPort().reset(0);
        // Drops whatever was reported during construction and reset, so that the first run() of a
        // test returns only its own text.
        uart->rig.takeMessages();
        // Limits output to INFO messages. The default mode 9 would also send the text to the
        // terminal and add entries to the log that tests read with take().
        run("output:1");
        uart->take();
    }

    /// Runs one line; what the interpreter sent as INFO messages, joined.
    std::string run(std::string const& line)
    {
        uart->uart().commands().run(line);
        // Joining hides how the text was split into messages, so the help test, which checks the
        // split, reads the messages itself.
        std::string text;
        for (auto const& message : uart->rig.takeMessages()) {
            EXPECT_EQ(message.second, 1);
            text += message.first;
        }
        return text;
    }

    // Members are destroyed in reverse order, so the UART goes first and the global instance last.
    // Keep each object declared ahead of those that are given its address.
    tavi::q0lyn::TaviGlobalInstance global;
    zg_test::ConnectionTavi caTavi{&global};
    zg_test::ManualScheduler scheduler;
    RegisterTarget alpha;
    RegisterTarget beta;
    VOKATaviAdapterManager::CreatedInstance alphaInstance;
    VOKATaviAdapterManager::CreatedInstance betaInstance;
    std::unique_ptr<UartRig> uart;
};

TEST_F(UartCommandsTest, HelpTextsByteForByte)
{
    uart->uart().commands().run("help");
    auto const messages = uart->rig.takeMessages();
    // The leading line feed plus the 19 strings below. ASSERT ends the test on a different number,
    // so the loop can't index past the messages.
    ASSERT_EQ(messages.size(), 20u);
    EXPECT_EQ(messages[0].first, "\n");
    // The doubled backslash puts the four characters \024 in the text, the octal form of DC4 that
    // echo -e understands, and not the control character itself.
    char const* const expected[] = {
        "Available DC4 commands: (\\024 is the DC4 character)\n",
        "time:TAG\\024    Benchmark utility: Print wall-clock (host) time, instructions and MIPS since the last "
        "time command was executed.\n",
        "halt:TAG\\024    Halt simulation. (Can be used to have breakpoints in shell-scripts. (Will terminate "
        "the simulation if no debugger is attached!))\n",
        "print:TAG\\024   Print TAG. Useful to mark spots in the log, to monitor progress in the log or to "
        "transport specific in-simulation information to the outside world without needing to capture all "
        "model output.\n",
        "dumpregs:[PATTERN][:[d][i]]\\024    Dump all register values which match PATTERN. PATTERN does a "
        "substring search and wildcard match (supporting ? and *) on INSTANCE_PATH/COMPONENT:RES:RESOURCE_NAME "
        "(use =PATTERN to prevent the substring search). Appending :d switches the format from hex to dec. "
        "Appending :i additionally prints incremental values and rates. Format: ABSOLUTE_VALUE "
        "(AVG_RATE_SINCE_START) (+INCREMENT, RATE_FOR_INCREMENT). Useful for counters.\n",
        "listinsts:[PATTERN]\\024   List all instances in the system (matching PATTERN on the whole line if "
        "specified).\n",
        "output:MODE\\024 Print output of DC4 commands via INFO messages (1), to stdout (2), to stderr (4), to "
        "the serial terminal (8), or any combination of these. Default 9.\n",
        "print:STR\\024   Print string STR. A newline is automatically appended.\n",
        "help\\024        Print this help message.\n",
        "(TAG is just a user-defined string which helps to match the INFO log entries to the corresponding "
        "time/halt command. It has no other semantics.)\n",
        "(All unknown commands are silently ignored.)\n\n",
        "Example: Benchmark uncompressing Linux kernel sources:\n",
        "echo -e \"time:start\\024\"; tar xf linux-4.9.tar.xz; echo -e \"time:tar_xf\\024\"\n",
        "Example: Breakpoint in shell-script: (if no debugger is attached this will terminate the "
        "simulation)\n",
        "echo -e \"halt:boot_complete\\024\"\n",
        "Example: Print all increments of all instruction count registers and their rate:\n",
        "echo -e \"dumpregs:icount:di\\024\"\n",
        "Example: Print all registers of all WendraBridge components and their increments/rates since the last "
        "dumpregs:\n",
        "echo -e \"dumpregs:WendraBridge:di\\024\"\n",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i + 1].first, expected[i]);
    }
}

TEST_F(UartCommandsTest, DispatchOfTheSimpleCommands)
{
    struct Row
    {
        char const* line;
        char const* output;
    };
    // Only the exact word help prints the help: a trailing space, a colon or a capital makes it an
    // unknown command, which yields just the leading line feed. An argument runs from the first
    // colon to the end, so print:a:b prints a:b.
    Row const rows[] = {
        {"help ", "\n"},
        {"help:", "\n"},
        {"Help", "\n"},
        {"unknown:x", "\n"},
        {"", "\n"},
        {"print:", "\n\n"},
        {"print:mark one", "\nmark one\n"},
        {"print:a:b", "\na:b\n"},
        {"halt:x", "\nhalt:x:\tsimulation halted\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(run(row.line), row.output);
    }
    // The log covers all rows together: the simulation was halted once, and no character went to
    // the terminal.
    EXPECT_EQ(uart->take(), Log{"halt"});
}

TEST_F(UartCommandsTest, TimeMeasuresFromTheResetAndNeverDividesByZero)
{
    // The core alpha counts its instructions (1234 so far); beta executes no
    // software.
    fakeNow = 1002.5;
    // 1002.5 - 1000 gives 2.5 s. 1234 instructions in that time are about 0.0005 million per
    // second, which prints as 0.000.
    EXPECT_EQ(run("time:"), "\ntime:: elapsed time 2.500000 s (0.0 min, instrs=      1234, MIPS= 0.000, numCores=1)\n");
    // No time passed since the last mark: a rate of 0, not a division by zero.
    alpha.instructions = 1234 + 5000000;
    EXPECT_EQ(run("time:again"),
              "\ntime:again: elapsed time 0.000000 s (0.0 min, instrs=   5000000, MIPS= 0.000, numCores=1)\n");
    fakeNow = 1122.5;
    // Each time command sets a new mark for both clock and count, so only the last 240000000
    // instructions and the last 120 s enter: 2000000 per second, or 2.000 MIPS.
    alpha.instructions = 1234 + 5000000 + 240000000;
    EXPECT_EQ(run("time:t"),
              "\ntime:t: elapsed time 120.000000 s (2.0 min, instrs= 240000000, MIPS= 2.000, numCores=1)\n");
}

TEST_F(UartCommandsTest, OutputModesReachTheirDestinations)
{
    struct Row
    {
        char const* argument;
        std::uint32_t mode;
    };
    // The number's prefix picks the base, so 010 is octal 8. Reading stops at the first character
    // that doesn't fit, and no digits at all give 0. Values beyond 32 bits become 0xFFFFFFFF and
    // are not cut: 4294967296 is 2 to the power 32, whose low 32 bits would be 0. Bits without a
    // destination, as in 0x10, are kept.
    Row const rows[] = {{"0", 0},
                        {"0xF", 0xF},
                        {"8", 8},
                        {"0x10", 0x10},
                        {"010", 8},
                        {"", 0},
                        {"12abc", 12},
                        {"abc", 0},
                        {"-1", 0xFFFFFFFFu},
                        {"99999999999", 0xFFFFFFFFu},
                        {"4294967296", 0xFFFFFFFFu},
                        {" 3", 3}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.argument);
        uart->uart().commands().run(std::string("output:") + row.argument);
        EXPECT_EQ(uart->uart().commands().outputMode(), row.mode);
        // Returns to mode 1, which no row expects, so a command that left the mode unchanged would
        // fail its row and could not pass on the previous row's value.
        uart->uart().commands().run("output:1");
    }
    uart->rig.takeMessages();

    // 0 silences the next command's leading line feed too.
    run("output:0");
    // Capture starts before the silent command and is read only after print:all, so the
    // comparisons below also prove that print:quiet wrote nothing to stdout or stderr.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    uart->peer.transmitted.clear();
    EXPECT_EQ(run("print:quiet"), "");
    EXPECT_EQ(uart->peer.transmitted, "");
    // The leading line feed of this command still goes out under the old mode 0, so it appears in
    // none of the captured texts.
    run("output:0xF");
    EXPECT_EQ(run("print:all"), "\nall\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nall\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nall\n");
    // The terminal gets a carriage return before each line feed.
    EXPECT_EQ(uart->peer.transmitted, "\r\nall\r\n");
    run("output:8");
    // Switching to mode 8 sent a line feed to the terminal under the old mode 0xF; this removes it
    // from the log.
    uart->take();
    run("print:\xff");
    // The log shows the byte 0xff as ffff, while the carriage returns and line feeds around it
    // have two digits.
    EXPECT_EQ(uart->take(), (Log{"tx=0d", "tx=0a", "tx=ffff", "tx=0d", "tx=0a"}));
}

TEST_F(UartCommandsTest, ListsInstances)
{
    // The ids are assigned at run time, so the expected text is built from them; the command
    // prints only their low 32 bits.
    EXPECT_EQ(run("listinsts:Top"), "\ninst   " + std::to_string(alphaInstance.instance->getInstId() & 0xFFFFFFFF) +
                                        " core AlphaType                 component.Top.alpha\n"
                                        "inst   " +
                                        std::to_string(betaInstance.instance->getInstId() & 0xFFFFFFFF) +
                                        "      BetaType                  component.Top.beta\n(2 instances)\n");
    // With = the pattern has to cover the whole matched text, and that text doesn't end at the
    // instance name, so it takes the trailing * of the next check to find beta.
    EXPECT_EQ(run("listinsts:=*beta"), "\n(0 instances)\n");
    EXPECT_NE(run("listinsts:=*beta*").find("component.Top.beta\n(1 instances)\n"), std::string::npos);
    // Without a pattern the list holds more than the two targets, so the test only looks for the
    // UART's own instance.
    std::string const all = run("listinsts:");
    EXPECT_NE(all.find("QD62_Uart"), std::string::npos) << all;
}

TEST_F(UartCommandsTest, DumpsRegisters)
{
    std::string const a = "component.Top.alpha/AlphaType:RES:Regs/";
    // Hex values are padded to the register's width, one digit per four bits: 8 digits for R32, 1
    // for BIT. The register that can't be read keeps its line and is counted, so the total is the
    // seven table entries plus the instruction count, 0x4d2 = 1234.
    EXPECT_EQ(run("dumpregs:alpha"), "\n" + a + "R32=0x00001234\n" + a + "R64=0x1122334455667788\n" + a + "BIT=0x1\n" +
                                         a + "FP32=1.5\n" + a + "FP64=2.25\n" + a + "NAME=\"hello\"\n" + a +
                                         "BAD=(read error: E_error_reading_resource)\n"
                                         "component.Top.alpha/AlphaType:RES:Simulation/InstructionCount="
                                         "0x00000000000004d2\n(8 regs total)\n");
    EXPECT_EQ(run("dumpregs:=*Regs/R32:d"), "\n" + a + "R32=4660\n(1 regs total)\n");
    // A pattern ends at its first colon; every later character is a flag.
    EXPECT_EQ(run("dumpregs:zz:a:d"),
              "\nerror: dumpregs: invalid flag 'a'\nerror: dumpregs: invalid flag ':'\n(0 regs total)\n");
    // With = the pattern must match the full path, so a bare register name finds nothing.
    EXPECT_EQ(run("dumpregs:=R32"), "\n(0 regs total)\n");
    EXPECT_EQ(run("dumpregs:*Regs/R?2"), "\n" + a + "R32=0x00001234\n(1 regs total)\n");
    // An invalid flag is reported, but the dump still takes place; the d flag makes no difference
    // to a float.
    EXPECT_EQ(run("dumpregs:FP32:dx"), "\nerror: dumpregs: invalid flag 'x'\n" + a + "FP32=1.5\n(1 regs total)\n");
    EXPECT_EQ(run("dumpregs:nothing-matches"), "\n(0 regs total)\n");
}

TEST_F(UartCommandsTest, IncrementsAndRates)
{
    std::string const b = "component.Top.beta/BetaType:RES:Counters/icount";
    fakeNow = 1010.0;
    // First dump: the whole value is the increment, both rates equal.
    EXPECT_EQ(run("dumpregs:icount:di"), "\n" + b + "=100 (10.000/s) (+100, 10.000/s)\n(1 regs total)\n");
    beta.registers[0].bytes = word(160);
    fakeNow = 1030.0;
    // The average counts from the reset at 1000: 160 / 30 s = 5.333. The increment counts from the
    // previous dump at 1010: 60 / 20 s = 3.000.
    EXPECT_EQ(run("dumpregs:icount:i"), "\n" + b + "=0x00000000000000a0 (5.333/s) (+60, 3.000/s)\n(1 regs total)\n");
    // A reset forgets the previous values.
    uart->uart().controlPort().reset(0);
    uart->rig.takeMessages();
    run("output:1");
    fakeNow = 1040.0;
    // The reset took place at 1030, so 10 s have passed, and with no previous value the whole 160
    // counts as the increment: 16.000 for both rates.
    EXPECT_EQ(run("dumpregs:icount:di"), "\n" + b + "=160 (16.000/s) (+160, 16.000/s)\n(1 regs total)\n");
}

/// A debugger's instance as the registry knows one: registered through the
/// channel of its connection. It answers instance_getProperties as a core
/// would, refuses every other call, and records what it is asked.
class DebuggerInstance : public tavi::q0lyn::TaviInterface
{
public:
    explicit DebuggerInstance(tavi::q0lyn::TaviGlobalInstance& global) : global_(global)
    {
        // The channel has to exist first, since both the origin and the registration below carry
        // its number.
        channel_ = global.registerChannel(this);
        tavi::q0lyn::TaviRequestOrigin origin;
        origin.peerAddress = "127.0.0.1:40000";
        origin.loopback = true;
        origin.channelId = channel_;
        // The scope holds a pointer to origin, and its life spans the registration below, which is
        // thereby made on behalf of a connection and not of this process.
        tavi::q0lyn::TaviRequestOriginScope scope(&origin);
        std::string name = "client.debugger";
        instId = global.registerInstance(name, channel_, false, this);
    }
    // The global instance outlives this object, which is local to a test, so the channel that
    // points here must be removed.
    ~DebuggerInstance() override { global_.unregisterChannel(channel_); }

    void taviHandleMessage(std::uint64_t const* message) override
    {
        // Other messages are dropped without a reply and without an entry in asked.
        if (tavi::q0lyn::u64json::topByte(message[0]) != 0xE0)
            return;
        tavi::q0lyn::TaviIncomingRequest request(message, message[0] & tavi::q0lyn::u64json::kLow48);
        // Recorded before the answer is chosen, so refused calls are seen by the test as well.
        asked.emplace_back(request.getMethodName());
        if (request.getMethodName() == "instance_getProperties") {
            // These answers would be visible if a command did ask: the list would have a type name
            // in place of the question mark.
            tavi::q0lyn::TaviValueMap const properties = {
                {"componentName", tavi::q0lyn::TaviValue::makeString("DebuggerType")},
                {"executesSoftware", tavi::q0lyn::TaviValue::makeBool(true)}};
            request.beginResult().writeValueMap(properties);
            request.finishResponse();
        } else {
            request.setErrorResponse(tavi::q0lyn::E_function_not_supported_by_instance, "not here", std::string());
        }
        global_.taviHandleMessage(request.getResponse().data());
    }

    std::uint64_t instId = 0;
    std::vector<std::string> asked;

private:
    tavi::q0lyn::TaviGlobalInstance& global_;
    std::uint64_t channel_ = 0;
};

TEST_F(UartCommandsTest, ADebuggersInstanceIsListedButNeverAsked)
{
    // A debugger's instance may answer late or never, while the simulation
    // stands still: the commands ask only the instances of this process.
    DebuggerInstance debugger(global);
    // The instance is listed by name with a question mark for its type and without the core mark,
    // as both would have to be asked for.
    EXPECT_EQ(run("listinsts:client"), "\ninst   " + std::to_string(debugger.instId) +
                                           "      ?                         client.debugger\n(1 instances)\n");
    EXPECT_EQ(run("dumpregs:icount"),
              "\ncomponent.Top.beta/BetaType:RES:Counters/icount=0x0000000000000064\n(1 regs total)\n");
    fakeNow = 1001.0;
    // Only alpha is counted, although the debugger's instance would claim to execute software.
    // 1234 instructions in 1 s are 0.001 MIPS.
    EXPECT_EQ(run("time:t"),
              "\ntime:t: elapsed time 1.000000 s (0.0 min, instrs=      1234, MIPS= 0.001, numCores=1)\n");
    EXPECT_TRUE(debugger.asked.empty()) << testing::PrintToString(debugger.asked);
}

/// Stands for an instance of this process that passes a call on to a
/// debugger (a function the debugger registered there as a proxy): it takes
/// the request and never answers it.
struct Unanswered
{
    // Returns without setting a result or an error, which leaves the caller waiting until its
    // deadline; the counter shows how often it was asked.
    void take(tavi::q0lyn::TaviIncomingRequest&) { ++taken; }
    int taken = 0;
};

TEST_F(UartCommandsTest, ACallThatIsNeverAnsweredIsGivenUpAndTheCommandEnds)
{
    tavi::q0lyn::TaviInstance gamma(&global, "component.Top.gamma", 0);
    Unanswered unanswered;
    gamma.registerFunction("resource_getListOfResourceGroups", &unanswered, &Unanswered::take, "{}", "Test");
    // The warning about the abandoned call goes to stdout, apart from the command's own output.
    testing::internal::CaptureStdout();
    // gamma contributes no groups; the dump goes on with the others.
    EXPECT_EQ(run("dumpregs:icount"),
              "\ncomponent.Top.beta/BetaType:RES:Counters/icount=0x0000000000000064\n(1 regs total)\n");
    std::string const out = testing::internal::GetCapturedStdout();
    // The call is made once and not repeated after the deadline.
    EXPECT_EQ(unanswered.taken, 1);
    // The number of milliseconds is left out of the comparison, so the message is checked in two
    // pieces around it.
    EXPECT_THAT(out, testing::HasSubstr("Warning:resource_getListOfResourceGroups to instance " +
                                        std::to_string(gamma.getInstId()) + " was not answered within "));
    EXPECT_THAT(out, testing::HasSubstr(" ms, by the calling thread's deadline; given up.\n"));
    // The next command is not held by the call given up.
    EXPECT_EQ(run("print:on"), "\non\n");
}

TEST(UartCommandsFromTheLine, Dc4RunsTheLineUnlessDisabled)
{
    for (bool const enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        zg::Params p;
        p["enable_dc4"] = enabled ? "true" : "false";
        UartRig uart(p);
        uart.write(CR, 0x301);
        uart.rig.takeMessages();
        // Another control character ends a line without running it.
        uart.send("print:no\n");
        uart.send("print:yes\x14");
        std::string text;
        for (auto const& message : uart.rig.takeMessages())
            text += message.first;
        EXPECT_EQ(text, enabled ? "\nyes\n" : "");
        // Default output mode 9: the terminal too, lines ended by CR LF.
        // The command runs when DC4 is written, before DC4 itself goes out.
        EXPECT_EQ(uart.peer.transmitted, enabled ? "print:no\nprint:yes\r\nyes\r\n\x14" : "print:no\nprint:yes\x14");
    }
}

TEST(UartCommandsWithoutEngine, ListsAreEmptyAndCountsZero)
{
    // This rig registers no interface for instances and sets no fake clock, so the elapsed time is
    // real and can't be compared exactly.
    UartRig uart;
    uart.uart().commands().run("output:1");
    uart.uart().commands().run("listinsts:");
    uart.uart().commands().run("dumpregs:");
    uart.uart().commands().run("time:x");
    std::string text;
    for (auto const& message : uart.rig.takeMessages())
        text += message.first;
    // rfind with position 0 tests for a prefix, which ends just before the varying time. The first
    // line feed belongs to the output command, whose default mode already includes INFO messages.
    EXPECT_EQ(text.rfind("\n\n(0 instances)\n\n(0 regs total)\n\ntime:x: elapsed time ", 0), 0u) << text;
    EXPECT_NE(text.find("instrs=         0"), std::string::npos);
}

}  // namespace test_uart_commands
