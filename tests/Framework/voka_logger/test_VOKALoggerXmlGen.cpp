// The call-log document: header, names, escaping, times, the provisional
// closing texts that keep it well-formed, interrupted and continued calls,
// and the file itself.

#include "Framework/voka_logger/VOKA2LoggerXmlGenRun.h"

#include "tests/Framework/voka_logger/support/GeneratorDocument.h"
#include "tests/Framework/voka_logger/support/LogText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace VOKA2Logger;
using namespace voka_logger_test;

namespace {

using Document = GeneratorDocument;

/// The root element of a scratch-directory base name: its slashes are the
/// only characters of such a path that the name rule changes.
std::string rootName(std::string base)
{
    // The parameter is a copy, so the caller's base name stays as it was. With process id 12,
    // "/d/log" gives "_d_log-12".
    std::replace(base.begin(), base.end(), '/', '_');
    return base + "-" + std::to_string(getpid());
}

// One scripted sequence of generator steps and the body it must leave. The steps run between
// openDocument and closeDocument, so they deal with calls only.
struct BodyCase
{
    char const* title;
    std::function<void(Document&)> steps;
    // Expected lines between header and root end tag, with times given as T and thread ids as TID
    // because both vary between runs.
    std::vector<std::string> body;
};

// Each case gets its own document, so call numbers start at 1 again. The cases cover calls that
// run alone, nest and overlap, which decides when an element is closed early and reopened.
TEST(VOKALoggerXmlGen, DocumentBodies)
{
    BodyCase const cases[] = {
        {"a document without calls", [](Document&) {}, {}},
        {"a call in three lines, its return time and its end tag",
         [](Document& d) {
             uint32_t const n = d.begin("VOKAExecGetMode");
             // Resuming comes before any result is written: it puts the return time into the
             // element, and the records then follow it.
             d.gen.resumeCall(n, "VOKAExecGetMode");
             d.gen.writeString("execMode[out]", "VOKA_EXECMODE_Stop");
             d.gen.writeTag("VOKAExecGetMode", false, true);
             // The call has ended, so the step is flushed with true and no name. While a call is
             // still inside its target, the tests pass false and the call's name instead.
             d.gen.flushStep(true, "");
         },
         {"    <VOKAExecGetMode call_num=\"1\"", "     call_time=\"T s\"", "     threadId=\"TID\">",
          "        <return_time>T s</return_time>", "        <execMode_out_>VOKA_EXECMODE_Stop</execMode_out_>",
          "    </VOKAExecGetMode>"}},
        {"a call begun while another is inside its target",
         [](Document& d) {
             uint32_t const first = d.begin("VOKAExecContinue");
             uint32_t const second = d.begin("VOKACallbackObj.modeChange");
             // The later call finishes first, as in a notification raised during a call. Call 1
             // was closed early to make room for it, so finishing call 1 needs the continuation
             // comment and a reopened element without a time or thread.
             d.finish(second, "VOKACallbackObj.modeChange");
             d.finish(first, "VOKAExecContinue");
         },
         {"    <VOKAExecContinue call_num=\"1\"", "     call_time=\"T s\"", "     threadId=\"TID\">",
          "    </VOKAExecContinue>", "", "<!-- Call 1 (\"VOKAExecContinue\") interrupted -->", "",
          "    <VOKACallbackObj.modeChange call_num=\"2\"", "     call_time=\"T s\"", "     threadId=\"TID\">",
          "        <return_time>T s</return_time>", "    </VOKACallbackObj.modeChange>", "",
          "<!-- Continuing call 1 (\"VOKAExecContinue\") -->", "", "    <VOKAExecContinue call_num=\"1\">",
          "        <return_time>T s</return_time>", "    </VOKAExecContinue>"}},
        {"a call that returns while a later one is inside its target",
         [](Document& d) {
             uint32_t const first = d.begin("VOKAExecContinue");
             uint32_t const second = d.begin("VOKAExecStop");
             // Here the earlier call returns first. Its continuation is announced because an
             // interruption comment preceded it. Call 2 then has to be reopened too, but gets no
             // comment, since none said it was interrupted.
             d.finish(first, "VOKAExecContinue");
             d.finish(second, "VOKAExecStop");
         },
         {"    <VOKAExecContinue call_num=\"1\"",
          "     call_time=\"T s\"",
          "     threadId=\"TID\">",
          "    </VOKAExecContinue>",
          "",
          "<!-- Call 1 (\"VOKAExecContinue\") interrupted -->",
          "",
          "    <VOKAExecStop call_num=\"2\"",
          "     call_time=\"T s\"",
          "     threadId=\"TID\">",
          "    </VOKAExecStop>",
          "",
          "<!-- Continuing call 1 (\"VOKAExecContinue\") -->",
          "",
          "    <VOKAExecContinue call_num=\"1\">",
          "        <return_time>T s</return_time>",
          "    </VOKAExecContinue>",
          "    <VOKAExecStop call_num=\"2\">",
          "        <return_time>T s</return_time>",
          "    </VOKAExecStop>"}},
        {"a disassembler's element names its address",
         [](Document& d) {
             // The opening steps are spelled out so that the element can be given an address.
             // 0xbeef0 appears padded to sixteen hex digits, on the same line as the thread id.
             d.gen.enterCall("VOKADisassembler.GetType");
             d.gen.advanceCallNumber();
             d.gen.openCallElementFor("VOKADisassembler.GetType", 0xbeef0);
             d.gen.flushStep(false, "VOKADisassembler.GetType");
             // The number is written directly, as this is the first call of a new document.
             d.finish(1, "VOKADisassembler.GetType");
         },
         {"    <VOKADisassembler.GetType call_num=\"1\"", "     call_time=\"T s\"",
          "     threadId=\"TID\" disassembler_address=\"0x00000000000beef0\">",
          "        <return_time>T s</return_time>", "    </VOKADisassembler.GetType>"}},
    };
    for (BodyCase const& c : cases) {
        SCOPED_TRACE(c.title);
        Document d;
        d.gen.openDocument();
        c.steps(d);
        d.gen.closeDocument();
        std::string const text = d.text();
        EXPECT_EQ(bodyLines(text), c.body);
        // The last end tag is compared through to the end of the text, so anything left behind it
        // would fail the case too.
        EXPECT_EQ(text.substr(text.rfind("</")), "</" + rootName(d.base) + ">\n");
    }
}

/// Value elements as records of a call: indented two levels.
struct ValueCase
{
    char const* title;
    std::function<void(VOKA2LoggerXmlGenRun&)> write;
    // Expected lines with their eight leading spaces, compared whole and in order.
    std::vector<std::string> records;
};

TEST(VOKALoggerXmlGen, ValueElements)
{
    ValueCase const cases[] = {
        {"names pass the name rule",
         [](VOKA2LoggerXmlGenRun& g) {
             // Characters such as brackets become underscores, while letters, digits, dots, dashes
             // and underscores stay. A digit, dash or dot in first place is replaced as well, so
             // "9lives" becomes "_lives", and an empty name becomes "emptyIdent".
             g.writeNumber("targetInfo[out]", 1);
             g.writeNumber("", 2);
             g.writeNumber("9lives", 3);
             g.writeNumber("-dash", 4);
             g.writeNumber(".dot", 5);
             g.writeNumber("a-b.c9_", 6);
             // The two parts are joined before the rule is applied, so the bracket ending the
             // first and the one starting the second give two underscores in a row.
             g.writeNumber(XmlName("reg[out]", "[actualNumber]"), 7);
         },
         {"        <targetInfo_out_>1</targetInfo_out_>", "        <emptyIdent>2</emptyIdent>",
          "        <_lives>3</_lives>", "        <_dash>4</_dash>", "        <_dot>5</_dot>",
          "        <a-b.c9_>6</a-b.c9_>", "        <reg_out__actualNumber_>7</reg_out__actualNumber_>"}},
        {"texts are escaped byte by byte",
         [](VOKA2LoggerXmlGenRun& g) {
             // The characters with a meaning in XML become entities, here the less-than sign, the
             // ampersand and the apostrophe.
             g.writeString("a", "a<b & 'c'");
             g.writeString("b", "tab\there \"q\" >");
             // Bytes outside printable ASCII are written one at a time as a backslash, an x and
             // two hex digits. The first two bytes form one UTF-8 character but still come out as
             // two escapes.
             g.writeString("c", "\xc3\xa9\n\x7f");
             g.writeText("d", nullptr);
             // The explicit length ends the text after five characters, giving "unter", so a
             // caller can pass a buffer without a terminator.
             g.writeText("e", "unterminated", 5);
         },
         {"        <a>a&lt;b &amp; &apos;c&apos;</a>", "        <b>tab\\x09here &quot;q&quot; &gt;</b>",
          "        <c>\\xc3\\xa9\\x0a\\x7f</c>", "        <d>NULL</d>", "        <e>unter</e>"}},
        {"pointers, numbers and flags",
         [](VOKA2LoggerXmlGenRun& g) {
             g.writePointer("p", nullptr);
             // The pointer's value itself is printed, so no object is needed at that address.
             g.writePointer("q", reinterpret_cast<void const*>(0x1000));
             g.writeHex("h", 0x2a, 4);
             // The last argument is a minimum number of digits: 0x2a is padded to 0x002a, while
             // the nine digits of the next value are kept in full although the width is 4.
             g.writeHex("w", 0x123456789, 4);
             // The largest 64-bit value shows that numbers are printed unsigned and without loss.
             g.writeNumber("n", 18446744073709551615ull);
             g.writeBool("b", true);
             uint32_t const value = 7;
             g.writeNumberRef("r", &value);
             // The cast gives the null pointer the type of a number, which a bare nullptr would
             // lack. The element is still written, with NULL as its text.
             g.writeNumberRef("s", static_cast<uint32_t const*>(nullptr));
         },
         {"        <p>NULL</p>", "        <q>0x0000000000001000</q>", "        <h>0x002a</h>",
          "        <w>0x123456789</w>", "        <n>18446744073709551615</n>", "        <b>true</b>",
          "        <r>7</r>", "        <s>NULL</s>"}},
    };
    for (ValueCase const& c : cases) {
        SCOPED_TRACE(c.title);
        Document d;
        EXPECT_EQ(d.recordLines(c.write), c.records);
    }
}

// The generator family's base writes a call's start tag on one line, without
// the thread.
TEST(VOKALoggerXmlGen, BaseGeneratorCallElementInOneLine)
{
    zg_test::TempDir dir("voka_logger");
    std::string const base = dir.file("log");
    VOKALoggerXmlGenBase gen(base, "VOKA 1.0");
    gen.openDocument();
    // The call is entered and the number advanced before the element is opened, so the start tag
    // carries number 1.
    gen.enterCall("VOKAExecStop");
    gen.advanceCallNumber();
    gen.openCallElement("VOKAExecStop");
    gen.flushStep(false, "VOKAExecStop");
    // The call is never resumed, so its body is only the start tag and the closing text written by
    // the flush, with no return time.
    gen.closeDocument();
    std::string const text = readFile(logPath(base));
    EXPECT_EQ(lines(text)[3], " VOKA_version=\"VOKA 1.0\"");
    EXPECT_EQ(bodyLines(text),
              (std::vector<std::string>{"    <VOKAExecStop call_num=\"1\" call_time=\"T s\">", "    </VOKAExecStop>"}));
}

TEST(VOKALoggerXmlGen, HeaderOfSixLinesAndTheRootsEndTag)
{
    Document d;
    d.gen.openDocument();
    d.gen.closeDocument();
    std::vector<std::string> const all = lines(d.text());
    // Six header lines and the root's end tag. This is an assertion because the checks below index
    // the lines.
    ASSERT_EQ(all.size(), 7u);
    std::string const root = rootName(d.base);
    // Only 255 of the 256 zeroed bytes are offered, so the name stays terminated even when it is
    // cut.
    char host[256] = {};
    gethostname(host, 255);
    EXPECT_EQ(all[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(all[1], "<" + root);
    // The start time can't be known beforehand, so only its form is checked.
    EXPECT_TRUE(std::regex_match(all[2], std::regex(" time=\"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\"")))
        << all[2];
    EXPECT_EQ(all[3], " VOKA_version=\"VOKA 2.0\"");
    EXPECT_EQ(all[4], std::string(" hostname=\"") + host + "\"");
    EXPECT_EQ(all[5], " OS=\"Windows\">");
    EXPECT_EQ(all[6], "</" + root + ">");
}

// Times are counted in units of 100 nanoseconds, ten million to the second, and printed with six
// decimals that are cut, not rounded: 99 units are 9.9 microseconds and give 0.000009 s. In the
// last case the seconds wrap to 0 and the 5 remaining units are under a microsecond.
TEST(VOKALoggerXmlGen, ElapsedTimes)
{
    struct
    {
        uint64_t hundredNanoseconds;
        char const* text;
    } const cases[] = {
        {10000000, "1.000000 s"}, {100, "0.000010 s"},
        {25001500, "2.500150 s"}, {99, "0.000009 s"},
        {0, "0.000000 s"},        {(uint64_t{1} << 32) * 10000000 + 5, "0.000000 s"},  // seconds kept in 32 bits
    };
    for (auto const& c : cases) {
        char text[32];
        // The returned length sets the end of the string, so the comparison doesn't depend on a
        // terminator in the buffer.
        EXPECT_EQ(std::string(text, formatElapsedTime(c.hundredNanoseconds, text)), c.text) << c.hundredNanoseconds;
    }
}

// The root element carries the base name and process id through the name
// rule; the file keeps the base name as given.
TEST(VOKALoggerXmlGen, RootNamedAfterTheBaseNameThroughTheNameRule)
{
    struct
    {
        char const* base;
        // The expected root up to and including the dash; the process id is added once the child
        // has reported it.
        char const* root;
    } const cases[] = {
        {"log", "log-"}, {"VOKAlog-top[0] a&b", "VOKAlog-top_0__a_b-"}, {"-lead", "_lead-"}, {".lead", "_lead-"},
        {"4th", "_th-"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.base);
        zg_test::TempDir dir("voka_logger");
        // These base names are relative, so the file lands in the current directory. Changing
        // directory in a child leaves the test process where it was.
        ChildResult const child = runInChild([&] {
            if (chdir(dir.path().c_str()) != 0)
                return 2;
            VOKA2LoggerXmlGenRun gen(c.base);
            gen.openDocument();
            gen.closeDocument();
            // The child's id is part of both the file name and the root name, so it is passed back
            // as the child's output.
            std::printf("%d", static_cast<int>(getpid()));
            return 0;
        });
        ASSERT_TRUE(child.exited && child.status == 0) << child.output;
        std::string const root = c.root + child.output;
        // The file name is built from the unchanged base, brackets and spaces included, whereas
        // the root uses the converted one.
        std::vector<std::string> const all =
            lines(readFile(dir.file(std::string(c.base) + "-" + child.output + ".xml")));
        ASSERT_EQ(all.size(), 7u);
        EXPECT_EQ(all[1], "<" + root);
        EXPECT_EQ(all[6], "</" + root + ">");
    }
}

// A long base name gives a root end tag longer than what replaces it while a
// call is inside its target: nothing of it may remain after the call's end
// tag.
TEST(VOKALoggerXmlGen, NothingStaleFollowsTheProvisionalText)
{
    zg_test::TempDir dir("voka_logger");
    // Long enough to make the root's end tag outlast the call's, yet with the process id and
    // extension still within the usual 255-byte limit for a file name.
    std::string const base = dir.file(std::string(200, 'n'));
    VOKA2LoggerXmlGenRun gen(base);
    gen.openDocument();
    gen.beginCall("VOKAExecStop");
    gen.flushStep(false, "VOKAExecStop");
    std::string const inCall = readFile(logPath(base));
    std::vector<std::string> const body = lines(normalised(inCall));
    // Six header lines, three for the start tag and one for the call's end tag; the root's end tag
    // is absent while the call is inside its target.
    ASSERT_EQ(body.size(), 10u) << inCall;
    EXPECT_EQ(body[9], "    </VOKAExecStop>");
    EXPECT_EQ(inCall.back(), '\n');

    gen.resumeCall(1, "VOKAExecStop");
    gen.writeTag("VOKAExecStop", false, true);
    gen.flushStep(true, "");
    std::string const between = readFile(logPath(base));
    std::string const rootEnd = std::string(200, 'n') + "-" + std::to_string(getpid()) + ">\n";
    // Only the tail is compared, since the root's name begins with the scratch directory's path.
    EXPECT_EQ(between.substr(between.size() - rootEnd.size()), rootEnd);
    // The return time and the root's end tag have joined the ten earlier lines.
    EXPECT_EQ(lines(between).size(), 12u);
}

// Closed while a call is inside its target: the call keeps its end tag and
// the root's follows it.
TEST(VOKALoggerXmlGen, ClosedDuringACall)
{
    Document d;
    d.gen.openDocument();
    d.begin("VOKAExecContinue");
    d.gen.closeDocument();
    std::vector<std::string> const all = lines(d.text());
    // Six header lines, three for the start tag and the two end tags.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[9], "    </VOKAExecContinue>");
    EXPECT_EQ(all[10], "</" + rootName(d.base) + ">");
}

// Three situations follow one another on the same path: an existing file, no file, and a symbolic
// link. The process id is part of the name, so each has to be cleared away before the next.
TEST(VOKALoggerXmlGen, FileIsOwnerOnlyAndNeverReachedThroughALink)
{
    zg_test::TempDir dir("voka_logger");
    std::string const base = dir.file("log");
    {
        // An existing file is truncated and given owner-only rights.
        std::string const path = dir.write("log-" + std::to_string(getpid()) + ".xml", "old contents");
        // Wider rights are set explicitly, so the check for 0600 doesn't depend on the umask in
        // force.
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        VOKA2LoggerXmlGenRun gen(base);
        gen.openDocument();
        gen.closeDocument();
        struct stat status
        {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(readFile(path).find("old contents"), std::string::npos);
        unlink(path.c_str());
    }
    {
        VOKA2LoggerXmlGenRun gen(base);
        gen.openDocument();
        struct stat status
        {};
        // Checked while the document is still open, so the rights must be in place from the moment
        // the file is created.
        ASSERT_EQ(stat(logPath(base).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        gen.closeDocument();
        // The name has to be free, or creating the link below would fail.
        unlink(logPath(base).c_str());
    }
    std::string const elsewhere = dir.write("elsewhere", "keep me");
    ASSERT_EQ(symlink(elsewhere.c_str(), logPath(base).c_str()), 0);
    VOKA2LoggerXmlGenRun gen(base);
    // Capturing starts before the open because that is where the message is expected.
    testing::internal::CaptureStderr();
    gen.openDocument();
    // After the failed open, the usual steps must still run without harm and without another
    // message: the captured text has to equal the single report.
    gen.beginCall("VOKAExecStop");
    gen.flushStep(false, "VOKAExecStop");
    gen.closeDocument();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VOKALogger: Unable to open logfile \"" + logPath(base) +
                  "\".\n    Error given by OS: Too many levels of symbolic links\n");
    EXPECT_EQ(readFile(elsewhere), "keep me");
}

}  // namespace
