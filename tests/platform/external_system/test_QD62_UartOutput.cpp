/*
 * Drives a UART through its registers and checks what comes out of it other than register values:
 * output and input files, shutdown and halt requests, messages, trace events and the published
 * parameters. Most tests set parameters, build a rig around one port, enable it by writing CR and
 * then send text or drain what it receives. Rigs are mostly built in an inner scope or per table
 * row, so that files are closed and no matching state carries over. Each reset undoes the
 * enabling, which therefore has to be written again before more characters can move.
 */
#include "platform/external_system/QD62_Uart.h"

#include "tests/platform/external_system/UartRig.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace test_qd62_uart_output {

using namespace uart_test;

// Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
// gives an empty text, not an error.
std::string slurp(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Receives from the port until `ticks` character times pass without a
/// character: the text received.
std::string drain(UartRig& uart, int ticks = 4)
{
    std::string text;
    // Only empty character times in a row count towards the limit, as each character received sets
    // the count back to 0. FR bit 4 (receive FIFO empty) is tested first, and reading DR then pops
    // the character; the cast drops the error flags above its low 8 bits.
    for (int idle = 0; idle < ticks;) {
        uart.uart().characterTick();
        if ((uart.read(FR) & 0x10) == 0) {
            text += static_cast<char>(uart.read(DR));
            idle = 0;
        } else {
            ++idle;
        }
    }
    return text;
}

// ---- Output and input files ----

TEST(UartFiles, OutputFileTakesTransmittedCharactersWithNulSpelledOut)
{
    zg_test::TempDir dir("uart");
    zg::Params p;
    p["out_file"] = dir.file("out.txt");
    p["unbuffered_output"] = "true";
    {
        UartRig uart(p);
        uart.write(CR, 0x301);
        // The explicit length 5 carries the zero byte into the string, where a plain literal would
        // end after "ab". The file spells that byte as <NUL>, while the terminal below gets it
        // unchanged.
        uart.send(std::string("ab\0c\n", 5));
        // Unbuffered: on disk before the file is closed.
        EXPECT_EQ(slurp(dir.file("out.txt")), "ab<NUL>c\n");
        EXPECT_EQ(uart.peer.transmitted, std::string("ab\0c\n", 5));
        // A reset starts the file again.
        uart.uart().controlPort().reset(0);
        // Reset puts CR back to a value without the enable bit, so without this write "z" would
        // not be sent.
        uart.write(CR, 0x301);
        uart.send("z");
    }
    EXPECT_EQ(slurp(dir.file("out.txt")), "z");
}

TEST(UartFiles, LostCharactersReachNeitherTerminalNorFile)
{
    zg_test::TempDir dir("uart");
    zg::Params p;
    p["out_file"] = dir.file("out.txt");
    {
        UartRig uart(p);
        uart.write(CR, 0x301);
        // With clear-to-send low and the FIFOs disabled there is room for one character: "x" is
        // held and "y" is lost. The tick after the line returns sends "x", and the newline then
        // goes straight out.
        uart.peer.modem = 0;
        uart.send("xy");
        uart.peer.modem = 2;
        uart.uart().characterTick();
        uart.send("\n");
        EXPECT_EQ(uart.peer.transmitted, "x\n");
        // Both still enter the line.
        std::vector<std::string> const events = uart.takeTrace();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "qd62_line_buffered_out tick=0x0 buffer=xy");
    }
    EXPECT_EQ(slurp(dir.file("out.txt")), "x\n");
}

TEST(UartFiles, DashSendsTheOutputToStandardOutput)
{
    zg::Params p;
    p["out_file"] = "-";
    // Capturing starts before the port opens its output and is read after the port is destroyed,
    // so whatever it writes up to its end is included.
    testing::internal::CaptureStdout();
    {
        UartRig uart(p);
        uart.write(CR, 0x301);
        uart.send("to stdout\n");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\n");
}

TEST(UartFiles, InputWaitsForThePromptAndResumesAfterIt)
{
    zg_test::TempDir dir("uart");
    zg::Params p;
    // The first escape line ends in CR LF, and neither character becomes part of the prompt
    // "login:". The second has blanks on both sides of the word: those before the prompt are
    // skipped, while the one after "$" belongs to it, giving "$ ".
    p["in_file"] = dir.write("in.txt", "first\n##WaitForPrompt login:\r\nroot\n##  WaitForPrompt  $ \nls\n");
    UartRig uart(p);
    uart.write(CR, 0x301);
    // FIFOs disabled after reset: the terminal is read, not the file.
    uart.peer.input = {'T'};
    EXPECT_EQ(drain(uart), "T");
    // LCR_H 0x70 includes bit 4, the FIFO enable, and with it the port starts to read from the
    // file.
    uart.write(LCR_H, 0x70);
    EXPECT_EQ(drain(uart), "first\n");
    EXPECT_EQ(uart.uart().inputFile().state(), Meridan_NMS::UartInputFile::WaitingForPrompt);
    EXPECT_EQ(uart.uart().inputFile().prompt(), "login:");
    // Part of a prompt releases nothing. The "x" sent next breaks the match after "log", "login"
    // then begins it anew, and only the ":" completes it.
    uart.send("log");
    EXPECT_EQ(drain(uart), "");
    // A mismatch starts the prompt again.
    uart.send("x login");
    EXPECT_EQ(drain(uart), "");
    uart.send(":");
    EXPECT_EQ(drain(uart), "root\n");
    EXPECT_EQ(uart.uart().inputFile().prompt(), "$ ");
    uart.send("$ ");
    EXPECT_EQ(drain(uart), "ls\n");
}

TEST(UartFiles, LinesThatAreNoEscapeLineAreData)
{
    std::string const longLine = "##WaitForPrompt " + std::string(499 - 16, 'p');
    ASSERT_EQ(longLine.size(), 499u);
    struct Row
    {
        char const* name;
        std::string file;
        std::string escape;
        std::string received;
    };
    // In each row `received` is everything that drains before the input runs out or starts to wait
    // for a prompt. Nothing is sent to the terminal here, so a wait, once begun, lasts to the end
    // of the row.
    std::vector<Row> const rows = {
        {"499 characters", longLine + "\nafter\n", "##", longLine + "\nafter\n"},
        {"498 characters", "##WaitForPrompt " + std::string(498 - 16, 'p') + "\nafter\n", "##", ""},
        {"carriage return alone", "##WaitForPrompt x\rz\n", "##", "##WaitForPrompt x\rz\n"},
        {"no line end", "##WaitForPrompt x", "##", "##WaitForPrompt x"},
        {"other escape", "##WaitForPrompt x\nq\n", "@@", "##WaitForPrompt x\nq\n"},
        {"no prompt text", "##WaitForPrompt\nq\n", "##", "##WaitForPrompt\nq\n"},
        {"empty escape takes every line", "WaitForPrompt ok\n", "", ""},
        {"misspelt word", "##WaitForprompt x\nq\n", "##", "##WaitForprompt x\nq\n"},
        {"empty lines", "\n\n\r\n", "##", "\n\n\r\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        zg_test::TempDir dir("uart");
        zg::Params p;
        p["in_file"] = dir.write("in.txt", row.file);
        p["in_file_escape_sequence"] = row.escape;
        UartRig uart(p);
        uart.write(CR, 0x301);
        uart.write(LCR_H, 0x70);
        EXPECT_EQ(drain(uart), row.received);
    }
}

// A named pipe that a writer feeds is received as the same bytes from a
// regular file are: a line that is no escape line is received whole, which
// reading back to the line's start requires, and an escape line holds the
// input back until its prompt.
TEST(UartFiles, APipeThatAWriterFeedsIsReceivedAsTheFileWouldBe)
{
    std::string const text = "first\n##WaitForPrompt login:\r\nroot\n";
    for (bool const pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "named pipe" : "regular file");
        zg_test::TempDir dir("uart");
        std::string const path = dir.file("in.txt");
        pid_t writer = 0;
        if (pipe) {
            // Opening a named pipe for writing blocks until somebody opens it for reading, and the
            // reader is the port built further down. The writer therefore has to be a process of
            // its own.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            // Flushed before the fork, so that the child does not inherit buffered output that
            // could be written twice.
            std::fflush(nullptr);
            writer = fork();
            if (writer == 0) {
                std::FILE* const out = std::fopen(path.c_str(), "wb");
                bool const written = out != nullptr && std::fputs(text.c_str(), out) >= 0;
                // The status is 0 only if opening, writing and closing all succeeded; fclose
                // counts because it is what flushes the text into the pipe. _exit leaves without
                // running the test program's exit handlers in the child.
                _exit(out != nullptr && std::fclose(out) == 0 && written ? 0 : 1);
            }
        } else {
            dir.write("in.txt", text);
        }
        zg::Params p;
        p["in_file"] = path;
        UartRig uart(p);
        // Waiting is possible only now that the port has opened the reading end; before that the
        // writer would still be blocked in fopen. Once it has ended, the whole text is written and
        // the checks below do not depend on timing.
        if (pipe) {
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_TRUE(uart.rig.takeMessages().empty());
        uart.write(CR, 0x301);
        uart.write(LCR_H, 0x70);
        EXPECT_EQ(drain(uart), "first\n");
        EXPECT_EQ(uart.uart().inputFile().state(), Meridan_NMS::UartInputFile::WaitingForPrompt);
        EXPECT_EQ(uart.uart().inputFile().prompt(), "login:");
        uart.send("login:");
        EXPECT_EQ(drain(uart), "root\n");
    }
}

TEST(UartFiles, FilesThatCannotBeOpenedAreReportedAndRetriedAtReset)
{
    zg_test::TempDir dir("uart");
    zg::Params p;
    // The directory "missing" is never created, so this open fails at every attempt, while in.txt
    // is merely absent until the test writes it.
    p["out_file"] = dir.file("missing/out.txt");
    p["in_file"] = dir.file("in.txt");
    UartRig uart(p);
    host_blocks_test::Messages const expected = {
        {"uart: could not open output file <" + dir.file("missing/out.txt") + "> for writing\n", -1},
        {"uart: could not open input file <" + dir.file("in.txt") + "> for reading\n", -1},
    };
    EXPECT_EQ(uart.rig.takeMessages(), expected);
    // Output still reaches the terminal, input comes from the terminal.
    uart.write(CR, 0x301);
    uart.write(LCR_H, 0x70);
    uart.send("k");
    EXPECT_EQ(uart.peer.transmitted, "k");
    uart.peer.input = {'t'};
    EXPECT_EQ(drain(uart), "t");

    dir.write("in.txt", "file\n");
    // Both files are tried again here. Only the output file's message comes back, since in.txt
    // exists by now.
    uart.uart().controlPort().reset(0);
    host_blocks_test::Messages const once = {expected[0]};
    EXPECT_EQ(uart.rig.takeMessages(), once);
    uart.write(CR, 0x301);
    uart.write(LCR_H, 0x70);
    EXPECT_EQ(drain(uart), "file\n");
}

// ---- Shutdown, halt and the toggle parameter ----

TEST(UartShutdown, EotTagAndHalt)
{
    struct Row
    {
        char const* name;
        std::vector<std::pair<char const*, char const*>> params;
        std::string sent;
        Log log;
    };
    // `log` lists the transmitted characters in hex and the requests among them, in order. With
    // the tag "EEND" and the text "EEEND", two characters match, the third "E" meets "N" and is
    // used up by the mismatch, and the remaining "ND" cannot start a match, so no request follows.
    // With the tag "E", the second of three characters is spent on restarting, which leaves halts
    // after the first and third.
    std::vector<Row> const rows = {
        {"eot off", {}, "a\x04", {"tx=61", "tx=04"}},
        {"eot", {{"shutdown_on_eot", "true"}}, "a\x04", {"tx=61", "tx=04", "shutdown"}},
        {"eot halts again",
         {{"shutdown_on_eot", "true"}, {"halt", "true"}},
         "\x04\x04",
         {"tx=04", "halt", "tx=04", "halt"}},
        {"tag", {{"shutdown_tag", "END"}}, "xEND", {"tx=78", "tx=45", "tx=4e", "tx=44", "shutdown"}},
        // The mismatching character is not compared with the tag's start.
        {"tag after a mismatch", {{"shutdown_tag", "EEND"}}, "EEEND", {"tx=45", "tx=45", "tx=45", "tx=4e", "tx=44"}},
        // After a match the next character only restarts the match.
        {"tag right after a match",
         {{"shutdown_tag", "E"}, {"halt", "true"}},
         "EEE",
         {"tx=45", "halt", "tx=45", "tx=45", "halt"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        zg::Params p;
        for (auto const& entry : row.params)
            p[entry.first] = entry.second;
        UartRig uart(p);
        uart.write(CR, 0x301);
        // Drops what enabling the port has logged, so that the comparison sees only the characters
        // sent and their requests.
        uart.take();
        uart.send(row.sent);
        EXPECT_EQ(uart.take(), row.log);
    }
}

TEST(UartShutdown, RunTimeTagChangeRestartsTheMatch)
{
    zg::Params p;
    p["shutdown_tag"] = "abc";
    UartRig uart(p);
    uart.write(CR, 0x301);
    uart.send("ab");
    // Two of the three characters of "abc" have matched at this point. If the old match went on,
    // the "c" sent next would complete it and request a shutdown, but only its transmission is
    // logged.
    uart.uart().shutdown_tag = "bcx";
    uart.take();
    uart.send("c");
    EXPECT_EQ(uart.take(), Log{"tx=63"});
    uart.send("bcx");
    EXPECT_EQ(uart.take(), (Log{"tx=62", "tx=63", "tx=78", "shutdown"}));
    // A shorter tag never reads past its end.
    uart.send("bc");
    uart.uart().shutdown_tag = "b";
    uart.take();
    uart.send("b");
    EXPECT_EQ(uart.take(), (Log{"tx=62", "shutdown"}));
}

TEST(UartToggle, HelpErrorsAndWarnings)
{
    {
        zg::Params p;
        p["toggle_ruvo"] = "help";
        UartRig uart(p);
        host_blocks_test::Messages const messages = uart.rig.takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].second, 1);
        std::string const text = messages[0].first;
        // rfind with position 0 can match at the very start only, so this tests how the text
        // begins without searching the rest.
        EXPECT_EQ(text.rfind("top.uart\n", 0), 0u) << text;
        EXPECT_NE(text.find(ToggleInterface::ToggleRUVOControl::helpText()), std::string::npos);
        std::string const tail = "\n\nShutting simulation down as parameter top.uart.toggle_ruvo == help\n\n";
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_EQ(uart.take(), Log{"shutdown"});
    }
    {
        zg::Params p;
        // The list is never closed, so the JSON does not parse. Unlike "help", this requests no
        // shutdown: the parameter is ignored and the simulation goes on.
        p["toggle_ruvo"] = "[{\"start\": 5}";
        UartRig uart(p);
        host_blocks_test::Messages const messages = uart.rig.takeMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].second, -1);
        EXPECT_EQ(messages[0].first.rfind("top.uart.toggle_ruvo:\n", 0), 0u) << messages[0].first;
        std::string const tail = "\n\nWhile errors exist the parameter top.uart.toggle_ruvo will be ignored.";
        EXPECT_EQ(messages[0].first.substr(messages[0].first.size() - tail.size()), tail);
        EXPECT_TRUE(uart.take().empty());
    }
    {
        zg::Params p;
        // The part of a key after "start_" is taken as a method name, hence 'foo' in the message.
        // More messages may follow; only the first is checked.
        p["toggle_ruvo"] = "{\"start_foo\": \"A\", \"stop\": \"B\"}";
        UartRig uart(p);
        host_blocks_test::Messages const messages = uart.rig.takeMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].second, 0);
        EXPECT_EQ(messages[0].first.rfind("top.uart.toggle_ruvo:\nMethod 'foo' is not a valid method.", 0), 0u)
            << messages[0].first;
    }
}

// ---- Lines and traces ----

TEST(UartTraces, SourcesFieldsAndLines)
{
    // Sending does not advance the tick count, so all output events carry tick 0x0; each
    // timerSignal adds one. The "\r" ends the line "a\tb" and the following "\n" finds it empty,
    // so there is a single line event. The input word 0x0141 is traced as 0x41, without its flag
    // bits.
    UartRig uart;
    EXPECT_EQ(uart.trace->sourceNames(),
              (std::vector<std::string>{"qd62_character_in", "qd62_character_out", "qd62_line_buffered_out"}));
    uart.write(CR, 0x301);
    uart.send("a\tb");
    uart.send("\r");
    // A control character on an empty line: no event, no command.
    uart.send("\n\x14");
    uart.peer.input = {0x0141};
    uart.uart().timerSignal();
    uart.uart().timerSignal();
    std::vector<std::string> const expected = {
        "qd62_character_out tick=0x0 char=0x61 fifo_overflow=0", "qd62_character_out tick=0x0 char=0x9 fifo_overflow=0",
        "qd62_character_out tick=0x0 char=0x62 fifo_overflow=0", "qd62_character_out tick=0x0 char=0xd fifo_overflow=0",
        "qd62_line_buffered_out tick=0x0 buffer=a\tb",           "qd62_character_out tick=0x0 char=0xa fifo_overflow=0",
        "qd62_character_out tick=0x0 char=0x14 fifo_overflow=0", "qd62_character_in tick=0x1 char=0x41 fifo_overflow=0",
    };
    EXPECT_EQ(uart.takeTrace(), expected);
    EXPECT_EQ(uart.uart().ticks(), 2u);
    // The character 0x41 has not been read and the disabled FIFO holds just one, so this one
    // overflows. It is the third timer signal, hence tick 0x3.
    uart.peer.input = {0x42};
    uart.uart().timerSignal();
    EXPECT_EQ(uart.takeTrace(), std::vector<std::string>{"qd62_character_in tick=0x3 char=0x42 fifo_overflow=1"});
}

TEST(UartTraces, LongLinesAreCutAndTheBufferIsBounded)
{
    struct Row
    {
        std::size_t length;
        std::string buffer;
    };
    // A line of 255 characters is traced whole. From 256 on the event shows the first 256
    // characters followed by "...", however long the line was.
    std::vector<Row> const rows = {
        {255, std::string(255, 'x')},
        {256, std::string(256, 'x') + "..."},
        {300, std::string(256, 'x') + "..."},
        {100000, std::string(256, 'x') + "..."},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.length);
        UartRig uart;
        uart.write(CR, 0x301);
        uart.send(std::string(row.length, 'x'));
        // The line buffer keeps at most its bound of a line without end.
        EXPECT_EQ(uart.uart().lineBuffer().size(), std::min<std::size_t>(row.length, 4096));
        // Drops the events of the single characters, so that just two remain after the newline:
        // its own character event and then the line.
        uart.takeTrace();
        uart.send("\n");
        std::vector<std::string> const events = uart.takeTrace();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1], "qd62_line_buffered_out tick=0x0 buffer=" + row.buffer);
    }
}

TEST(UartTraces, DebuggerDataWritesGoThroughTheLine)
{
    UartRig uart;
    uart.write(CR, 0x301);
    uart.rig.viewWrite(DR, 'q');
    uart.rig.viewWrite(DR, '\n');
    std::vector<std::string> const events = uart.takeTrace();
    // One event for each of the two characters, then the line that the newline completes, as for
    // writes over the bus.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "qd62_line_buffered_out tick=0x0 buffer=q");
}

// ---- Parameters ----

TEST(UartParameters, PublishedListInOrder)
{
    UartRig uart;
    std::vector<vexal::VOKAParameterInfo_t> const& parameters = uart.uart().parameterInfos();
    struct Row
    {
        std::uint32_t id;
        char const* name;
        std::uint32_t type;
        std::int64_t defaultValue;
        char const* defaultText;
        char const* description;
    };
    // The order is that of the published list, not of the ids: "revision" has the lowest id but
    // stands thirteenth. Type 1 is a text and is compared by its default text, the other types by
    // their default number. A null description is not compared in the loop; the one for
    // "toggle_ruvo" is checked after it.
    std::vector<Row> const rows = {
        {0x1000002C, "clock_rate", 3, 14745600, "", "Clock rate for QD62."},
        {0x1000002D, "baud_rate", 3, 38400, "", "Baud rate."},
        {0x1000002E, "uart_enable", 2, 0, "",
         "Enable uart when the system starts up. (clock_rate and baud_rate are only valid when this option is "
         "enabled.)"},
        {0x1000002F, "untimed_fifos", 2, 1, "", "Ignore the clock rate and transmit/receive serial data immediately"},
        {0x10000030, "out_file", 1, 0, "",
         "Output file to hold data written by the UART (use '-' to send all output to stdout)"},
        {0x10000031, "in_file", 1, 0, "", "Input file for data to be read by the UART"},
        {0x10000032, "unbuffered_output", 2, 0, "", "Unbuffered output"},
        {0x10000033, "in_file_escape_sequence", 1, 0, "##", "Input file escape sequence"},
        {0x10000034, "shutdown_on_eot", 2, 0, "",
         "Shutdown simulation when a EOT (ASCII 4) char is transmitted (useful for regression tests when "
         "semihosting is not available)"},
        {0x10000035, "shutdown_tag", 1, 0, "", "Shutdown simulation when a string is transmitted"},
        {0x10000036, "halt", 2, 0, "", "Halt instead of shutdown for shutdown_on_eot and shutdown_tag"},
        {0x10000037, "enable_dc4", 2, 1, "",
         "Enable DC4 commands (try echo -e \"help\\024\" in a Linux shell in a serial console)"},
        {0x1000002B, "revision", 1, 0, "r1p4", "Revision to simulate"},
        {0x10000038, "flow_ctrl_mask_en", 2, 0, "",
         "Enable hardware flow control workaround which forcefully disables CTSen and RTSen bits in UARTCR "
         "register"},
        {0x10000039, "toggle_ruvo", 1, 0, "", nullptr},
    };
    // The ids of "shutdown_tag", "halt" and "enable_dc4". The loop demands the run-time mark on
    // these and its absence on the other twelve, so a parameter that becomes changeable has to be
    // added here.
    std::vector<std::uint32_t> const runTime = {0x10000035, 0x10000036, 0x10000037};
    // The list may hold more than the port's own parameters, so only its first fifteen entries are
    // fixed.
    ASSERT_GE(parameters.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(parameters[i].id, rows[i].id);
        EXPECT_STREQ(parameters[i].name, rows[i].name);
        EXPECT_EQ(parameters[i].dataType, rows[i].type);
        if (rows[i].type == 1) {
            EXPECT_STREQ(parameters[i].defaultString, rows[i].defaultText);
        } else {
            EXPECT_EQ(parameters[i].defaultValue, rows[i].defaultValue);
        }
        if (rows[i].description != nullptr) {
            EXPECT_STREQ(parameters[i].description, rows[i].description);
        }
        bool const changeable = std::find(runTime.begin(), runTime.end(), rows[i].id) != runTime.end();
        EXPECT_EQ(parameters[i].isRunTime != 0, changeable);
    }
    EXPECT_STREQ(parameters[14].description,
                 "Start/stop token for any ToggleRUVO source. Argument uses the JSON format:\n"
                 "[{ \"start\": \"START-TOKEN\", \"stop\": \"STOP-TOKEN\" }]\n"
                 "where 'START-TOKEN/END-TOKEN' are the corresponding start/stop tokens for toggling the trace "
                 "plugins. Note that '\\n' will be ignored if at start or end of the token. \n"
                 "For additional information, use 'help' as the value of this parameter.");
}

TEST(UartParameters, FactoryPublishesTheChildrenWithTheSlaveSizeHidden)
{
    // The factory is reference counted, so the deleter gives the reference back with dereference
    // in place of delete.
    std::unique_ptr<zg::ComponentFactory, void (*)(zg::ComponentFactory*)> factory(
        Factory::create(), [](zg::ComponentFactory* f) { f->dereference(); });
    std::vector<std::string> paths;
    bool sizeShown = false;
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = factory->getTargetInfo(i);
        paths.push_back(entry->instancePath);
        for (std::uint32_t k = 0; k < entry->parameterCount; ++k)
            if (entry->instancePath == "busslave" && std::string(entry->parameterInfos[k].name) == "size")
                sizeShown = true;
        // The entry with an empty instance path describes the port itself, the others its
        // children.
        if (entry->instancePath.empty()) {
            EXPECT_STREQ(entry->targetInfo->targetName, "QD62_Uart");
            EXPECT_STREQ(entry->targetInfo->description, "ORVAN Plenar UART(QD62)");
            EXPECT_EQ(entry->parameterCount, 15u);
        }
    }
    ASSERT_GE(paths.size(), 4u);
    EXPECT_EQ(paths[0], "");
    // The bus library's slave factory describes no target, so "busslave"
    // may be absent; where it appears, its "size" stays hidden.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "clk_divider"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "timer"), paths.end());
    EXPECT_FALSE(sizeShown);
}

TEST(UartParameters, UnknownIdsAndNullValues)
{
    UartRig uart;
    vexal::VOKA* view = uart.uart().getDebugView();
    // The four accessors the view calls by id.
    using Call = std::function<zg::AccessFuncResult()>;
    std::int64_t number = 0;
    std::string text;
    Component* const component = &uart.uart();
    // Each row pairs the function name expected in the error text with a call that is only stored
    // here and runs later, while standard output is being captured. The id 0x10000099 belongs to
    // none of the port's parameters.
    std::vector<std::pair<char const*, Call>> const rows = {
        {"parameter_read_func",
         [&] { return Meridan_NMS::readGeneratedParameter(component, Component::kType, 0x10000099, &number); }},
        {"parameter_read_string_func",
         [&] { return Meridan_NMS::readGeneratedStringParameter(component, Component::kType, 0x10000099, &text); }},
        {"parameter_write_func",
         [&] { return Meridan_NMS::writeGeneratedParameter(component, Component::kType, 0x10000099, &number); }},
        {"parameter_write_string_func",
         [&] { return Meridan_NMS::writeGeneratedStringParameter(component, Component::kType, 0x10000099, "x"); }},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first);
        testing::internal::CaptureStdout();
        EXPECT_EQ(row.second(), vexal::VOKA_STATUS_GeneralError);
        std::string const out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out,
                  std::string("error: Component__QD62_Uart::") + row.first + ": undefined parameter id '0x10000099'\n");
    }
    // Through the view.
    vexal::VOKAParameterValue_t value(0x10000099, vexal::VOKA_PARAM_INT, 0, "");
    std::uint32_t got = 0;
    testing::internal::CaptureStdout();
    EXPECT_NE(view->VOKAGetParameterValues(1, &got, &value), vexal::VOKA_STATUS_OK);
    testing::internal::GetCapturedStdout();
    // A missing value pointer.
    EXPECT_EQ(Meridan_NMS::readGeneratedParameter(&uart.uart(), Component::kType, 0x1000002C, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    EXPECT_EQ(Meridan_NMS::writeGeneratedParameter(&uart.uart(), Component::kType, 0x10000036, nullptr),
              vexal::VOKA_STATUS_IllegalArgument);
    // A run-time write reaches the field.
    vexal::VOKAParameterValue_t tag(0x10000035, vexal::VOKA_PARAM_STRING, 0, "bye");
    vexal::VOKAFactoryErrorMessage_t error{};
    EXPECT_EQ(view->VOKASetParameters(1, &tag, &error), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(uart.uart().shutdown_tag, "bye");
    // The field keeps the low 32 bits of the 64-bit value: 0x100000005 becomes 5. The write is
    // accepted although "clock_rate" does not carry the run-time mark.
    vexal::VOKAParameterValue_t rate(0x1000002C, vexal::VOKA_PARAM_INT, 0x1'0000'0005, "");
    EXPECT_EQ(view->VOKASetParameters(1, &rate, &error), vexal::VOKA_STATUS_OK);
    EXPECT_EQ(uart.uart().clock_rate, 5u);
}

TEST(UartParameters, UnknownRevisionIsReportedAsFatalAndActsAsR1p5)
{
    zg::Params p;
    p["revision"] = "r2p0";
    UartRig uart(p);
    host_blocks_test::Messages const expected = {
        {"uart: revision 'r2p0' not supported. Revision must be one of r1p3, r1p4, r1p5 or sbsa\n", -2}};
    EXPECT_EQ(uart.rig.takeMessages(), expected);
    // The identification register reads 0x34, as it does for r1p5, and the FIFOs are 32 deep. The
    // rig receives the fatal message, so the process lives on to check this.
    EXPECT_EQ(uart.read(0xFE8), 0x34u);
    EXPECT_EQ(uart.uart().fifoDepth(), 32u);
}

// Nobody receives the port's messages (no composition above it): the
// unknown revision ends the process at init with the exact text.
TEST(UartParameters, UnknownRevisionWithoutAReceiverEndsTheProcess)
{
    // Built and configured here, so that the child writes nothing but what
    // the port prints at init.
    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
    context.components().registerComponent("scheduler", &scheduler);
    zg::Params p;
    p["revision"] = "r2p0";
    zg::ComponentFactory* const factory = Factory::create();
    std::unique_ptr<Component> uart(static_cast<Component*>(factory->instantiate("top:uart", &context, p)));
    factory->dereference();
    uart->controlPort().configure(zg::Params());
    // Only the child runs init, so the abort ends the child and the test itself continues. Had
    // init returned, "went on" would show up in the output compared below.
    ChildResult const result = runInChild([&uart] {
        uart->controlPort().init();
        std::printf("went on\n");
        return 0;
    });
    uart->controlPort().terminate();
    // The child was ended by a signal and did not exit by itself, so `status` holds the signal's
    // number.
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.status, SIGABRT);
    EXPECT_EQ(result.output,
              "FATAL ERROR: uart: revision 'r2p0' not supported. Revision must be one of r1p3, r1p4, r1p5 or sbsa\n\n");
}

}  // namespace test_qd62_uart_output
