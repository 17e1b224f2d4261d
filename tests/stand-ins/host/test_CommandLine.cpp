// meridan-run's command line against the engine's option tables: what each
// form asks for, and the errors of bad forms.

#include "Framework/engine/StartupOptions.h"
#include "stand-ins/host/CommandLine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

meridan_run::OptionTables tables()
{
    return {qor_startup_options_main, qor_startup_options_main_count, qor_startup_options_second,
            qor_startup_options_second_count};
}

// The request in one line: host flags, then settings and parameters in order.
std::string summary(meridan_run::RunRequest const& r)
{
    std::string text;
    auto flag = [&text](bool on, char const* name) {
        if (on)
            text += std::string(name) + " ";
    };
    flag(r.help, "help");
    flag(r.version, "version");
    flag(r.listParams, "list-params");
    flag(r.taviServer, "tavi-server");
    flag(r.taviPrintPortNumber, "tavi-print-port-number");
    flag(r.taviAllowRemote, "tavi-allow-remote");
    flag(r.vokaLog, "voka-log");
    for (auto const& [name, value] : r.settings)
        text += name + "[" + value + "] ";
    for (auto const& [name, value] : r.parameters)
        text += "-C " + name + "[" + value + "] ";
    if (!r.output.empty())
        text += "output=" + r.output + " ";
    return text;
}

struct LineCase
{
    std::vector<char const*> args;
    char const* error;
    char const* request;
};

TEST(CommandLine, FormsAndErrors)
{
    LineCase const cases[] = {
        {{}, "", ""},
        {{"--timelimit", "1", "--stat"}, "", "timelimit[1] stat[1] "},
        {{"--timelimit=2.5", "--stat=no"}, "", "timelimit[2.5] stat[0] "},
        {{"--list-instances", "--output", "out.txt"}, "", "list-instances[1] output[out.txt] output=out.txt "},
        {{"--list-params", "--output=p.txt"}, "", "list-params output[p.txt] output=p.txt "},
        {{"-C", "cpu.WIC=1", "-Cdiagnostics=3"}, "", "-C cpu.WIC[1] -C diagnostics[3] "},
        {{"--parameter", "a=b=c"}, "", "-C a[b=c] "},
        {{"-b", "cpu=0x10", "-b0x20"}, "", "break[cpu=0x10] break[0x20] "},
        {{"--break=0x10", "--start", "0x20", "--dump", "r.bin@0,4"}, "", "break[0x10] start[0x20] dump[r.bin@0,4] "},
        {{"--save", "dir", "--restore=dir"}, "", "save[dir] restore[dir] "},
        {{"--application", "cpu=a.elf", "--data", "cpu=d.bin@0x10"},
         "",
         "application[cpu=a.elf] data[cpu=d.bin@0x10] "},
        {{"--tavi-server", "--tavi-print-port-number", "--tavi-allow-remote", "--voka-log"},
         "",
         "tavi-server tavi-print-port-number tavi-allow-remote voka-log "},
        {{"--check-regs", "--output", "o"}, "", "check-regs[1] output[o] output=o "},
        {{"--output", "out.txt"},
         "option '--output' needs a listing: --list-instances, --list-params, --list-memory, --list-regs or "
         "--check-regs",
         ""},
        {{"--list-instances=no", "--output", "o"},
         "option '--output' needs a listing: --list-instances, --list-params, --list-memory, --list-regs or "
         "--check-regs",
         ""},
        {{"--list-regs", "--output=o", "--list-regs=0"},
         "option '--output' needs a listing: --list-instances, --list-params, --list-memory, --list-regs or "
         "--check-regs",
         ""},
        {{"--tavi-allow-remote"}, "option '--tavi-allow-remote' needs --tavi-server", ""},
        {{"--tavi-server=no", "--tavi-allow-remote"}, "option '--tavi-allow-remote' needs --tavi-server", ""},
        {{"--tavi-allow-remote=no"}, "", ""},
        {{"--help"}, "", "help "},
        {{"--version", "--list-params"}, "", "version list-params "},
        {{"--cyclelimit"}, "option '--cyclelimit' needs a value", ""},
        {{"-C"}, "option '-C' needs a value", ""},
        {{"-C", "novalue"}, "parameter 'novalue' is not of the form NAME=VALUE", ""},
        {{"-C", "=1"}, "parameter '=1' is not of the form NAME=VALUE", ""},
        {{"--stat=sometimes"}, "option '--stat' takes no value other than a boolean, not 'sometimes'", ""},
        {{"--bogus"}, "unknown option '--bogus'", ""},
        {{"--bogus=1"}, "unknown option '--bogus=1'", ""},
        {{"timelimit"}, "unknown option 'timelimit'", ""},
        {{"-x"}, "unknown option '-x'", ""},
        {{"--"}, "unknown option '--'", ""},
        {{"--zolvar"}, "option '--zolvar' is not supported", ""},
        {{"--tavi-port=7100"}, "option '--tavi-port' is not supported", ""},
        {{"--opt-level", "2"}, "option '--opt-level' is not supported", ""},
    };
    for (LineCase const& c : cases) {
        std::vector<char const*> argv{"meridan-run"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string trace;
        for (char const* arg : c.args)
            trace += std::string(arg) + " ";
        SCOPED_TRACE(trace);
        meridan_run::RunRequest request;
        std::string const error =
            meridan_run::parseCommandLine(static_cast<int>(argv.size()), argv.data(), tables(), &request);
        EXPECT_EQ(error, c.error);
        if (error.empty()) {
            EXPECT_EQ(summary(request), c.request);
        }
    }
}

// How often each word of the forms of `help`'s entries stands in them, words
// split at blanks and commas ("-b, --break"). An entry's form runs from its
// start to the description, which follows two blanks or the line's end;
// descriptions may name other options ("with --tavi-server").
std::map<std::string, int> formWordCounts(std::string const& help)
{
    std::string forms;
    std::size_t at = 0;
    while (at < help.size()) {
        std::size_t const end = std::min(help.find('\n', at), help.size());
        std::string const line = help.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 3, "  -") != 0)
            continue;
        forms += line.substr(0, line.find("  ", 2)) + "\n";
    }
    std::map<std::string, int> counts;
    std::string word;
    for (char c : forms) {
        if (c == ' ' || c == '\n' || c == ',') {
            if (!word.empty())
                ++counts[word];
            word.clear();
        } else {
            word += c;
        }
    }
    return counts;
}

// Every supported option is named once, in the form of its line, however its
// table text is written: as the option's own form ("--dump [INST=]...", "-b
// ..."), as an argument and what it does, or as what it does alone.
TEST(CommandLine, HelpNamesEachSupportedOptionOnceAndNoOther)
{
    std::string const help = meridan_run::helpText(tables());
    std::map<std::string, int> const words = formWordCounts(help);
    char const* const supported[] = {"application",
                                     "data",
                                     "dump",
                                     "break",
                                     "start",
                                     "parameter",
                                     "list-instances",
                                     "list-params",
                                     "list-memory",
                                     "list-regs",
                                     "check-regs",
                                     "output",
                                     "stat",
                                     "help",
                                     "version",
                                     "quiet",
                                     "timelimit",
                                     "cyclelimit",
                                     "voka-log",
                                     "cpulimit",
                                     "tavi-server",
                                     "tavi-allow-remote",
                                     "tavi-print-port-number",
                                     "voka-server",
                                     "save",
                                     "restore"};
    for (char const* name : supported) {
        SCOPED_TRACE(name);
        auto const found = words.find("--" + std::string(name));
        EXPECT_EQ(1, found == words.end() ? 0 : found->second);
    }
    for (char const* name : {"-b", "-C"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(1, words.count(name) != 0 ? words.at(name) : 0);
    }
    for (char const* name :
         {"zolvar", "opt-level", "tavi-port", "hhelp", "run", "plugin", "list-set-params", "dump-params"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(help.find("--" + std::string(name) + " "), std::string::npos);
    }
    EXPECT_EQ(help.find(" @"), std::string::npos);
    EXPECT_EQ(help.rfind("Usage: meridan-run [OPTION]...\n", 0), 0u);
    // One entry of each kind of table text. Descriptions start in column 30,
    // on the next line after a longer form.
    char const* const entries[] = {
        ("  --dump [INST=]FILE@[MEMSPACE:]ADDRESS,SIZE\n"
         "                              at the end of the run, write SIZE bytes of the memory of INST from ADDRESS "
         "into FILE\n"),
        ("  -b, --break [INST=][THREADID:][MEMSPACE@]ADDRESS\n"
         "                              before the run, set a breakpoint at ADDRESS in INST\n"),
        "  --start [INST=]ADDRESS      before the run, set the program counter of INST to ADDRESS\n",
        "  -C, --parameter NAME=VALUE  set the instantiation parameter NAME\n",
        "  --timelimit SECONDS         end the run after SECONDS of host time\n",
        "  --save DIR                  Save checkpoint to DIR on simulation exit\n",
        ("  --tavi-allow-remote         with --tavi-server: let debuggers on other hosts connect (the server "
         "listens on every interface, and the protocol has no authentication)\n"),
        "  --voka-server               start the remote debug-interface server\n",
    };
    for (char const* entry : entries)
        EXPECT_NE(help.find(entry), std::string::npos) << entry << "\nin\n" << help;
}

}  // namespace
