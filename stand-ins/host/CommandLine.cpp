#include "stand-ins/host/CommandLine.h"

#include "Framework/zg/support/ValueParsers.h"
#include "stand-ins/host/Messages.h"

#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace meridan_run {

namespace {

// The options the host handles itself; every start-up setting of the engine
// is supported too.
char const* const kHostFlags[] = {
    "help",     "version",    "list-params", "tavi-server", "tavi-print-port-number", "tavi-allow-remote",
    "voka-log", "voka-server"};
char const* const kSettingFlags[] = {"list-instances", "list-memory", "list-regs", "check-regs", "stat", "quiet"};

bool contains(char const* const* begin, char const* const* end, std::string const& name)
{
    for (char const* const* entry = begin; entry != end; ++entry) {
        if (name == *entry)
            return true;
    }
    return false;
}

bool isFlag(std::string const& name)
{
    return contains(std::begin(kHostFlags), std::end(kHostFlags), name) ||
           contains(std::begin(kSettingFlags), std::end(kSettingFlags), name);
}

bool inTables(OptionTables const& tables, std::string const& name)
{
    for (std::size_t i = 0; i < tables.mainCount; ++i) {
        if (name == tables.main[i].name)
            return true;
    }
    for (std::size_t i = 0; i < tables.secondCount; ++i) {
        if (name == tables.second[i].name)
            return true;
    }
    return false;
}

// Whether the request asks for a listing, which "--output" directs: the
// last value of each listing flag counts.
bool asksForListing(RunRequest const& request)
{
    std::map<std::string, bool> last;
    for (auto const& [name, value] : request.settings)
        last[name] = value == "1";
    for (char const* listing : {"list-instances", "list-memory", "list-regs", "check-regs"}) {
        if (last[listing])
            return true;
    }
    return request.listParams;
}

std::string withValue(char const* format, std::string const& a, std::string const& b = std::string())
{
    std::string text = format;
    std::size_t const first = text.find("%s");
    if (first != std::string::npos)
        text.replace(first, 2, a);
    std::size_t const second = text.find("%s", first == std::string::npos ? 0 : first + a.size());
    if (second != std::string::npos)
        text.replace(second, 2, b);
    return text;
}

std::string applyOption(std::string const& name, std::string const& value, bool hasValue, RunRequest* request)
{
    namespace msg = run_msg;
    if (isFlag(name)) {
        bool state = true;
        if (hasValue) {
            bool error = false;
            state = zg::parseBool(value, &error);
            if (error)
                return withValue(msg::kFlagValue, name, value);
        }
        if (name == "help")
            request->help = state;
        else if (name == "version")
            request->version = state;
        else if (name == "list-params")
            request->listParams = state;
        else if (name == "tavi-server")
            request->taviServer = state;
        else if (name == "tavi-print-port-number")
            request->taviPrintPortNumber = state;
        else if (name == "tavi-allow-remote")
            request->taviAllowRemote = state;
        else if (name == "voka-log")
            request->vokaLog = state;
        else if (name == "voka-server")
            request->vokaServer = state;
        else
            request->settings.emplace_back(name, state ? "1" : "0");
        return std::string();
    }
    if (name == "parameter") {
        std::size_t const equals = value.find('=');
        if (equals == std::string::npos || equals == 0)
            return withValue(msg::kParameterForm, value);
        request->parameters.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        return std::string();
    }
    if (name == "output")
        request->output = value;
    request->settings.emplace_back(name, value);
    return std::string();
}

// Descriptions start in this column; a longer form puts its description on
// the next line.
constexpr std::size_t kHelpColumn = 30;

// What --help adds to table texts that are a bare form, or a sentence that
// names the option's argument without giving it.
struct HelpAddition
{
    char const* name;
    char const* argument;
    char const* description;
};
HelpAddition const kHelpAdditions[] = {
    {"dump", nullptr, run_msg::kHelpDump},         {"break", nullptr, run_msg::kHelpBreak},
    {"start", nullptr, run_msg::kHelpStart},       {"save", run_msg::kHelpDirectory, nullptr},
    {"restore", run_msg::kHelpDirectory, nullptr},
};

HelpAddition const* helpAddition(std::string const& name)
{
    for (HelpAddition const& addition : kHelpAdditions) {
        if (name == addition.name)
            return &addition;
    }
    return nullptr;
}

// One option's entry of --help: its form, which names the option once, then
// what it does. A table text is either the option's form ("--dump
// [INST=]FILE@...", "-b [INST=]...", "-C NAME=VALUE: what it does"), its
// argument and what it does ("SECONDS: what it does"), or what it does.
std::string helpEntry(std::string const& name, std::string const& text)
{
    HelpAddition const* const addition = helpAddition(name);
    std::string const longName = "--" + name;
    std::size_t const colon = text.find(": ");
    std::string const head = text.substr(0, colon);
    std::string const rest = colon == std::string::npos ? std::string() : text.substr(colon + 2);
    std::string form = longName;
    std::string description = text;
    if (text.compare(0, longName.size() + 1, longName + " ") == 0) {
        form = head;
        description = rest;
    } else if (text.size() > 3 && text[0] == '-' && text[1] != '-' && text[2] == ' ') {
        // A short option ("-b", "-C"), which the long name also gives.
        form = text.substr(0, 2) + ", " + longName + head.substr(2);
        description = rest;
    } else if (colon != std::string::npos && head.find(' ') == std::string::npos) {
        form = longName + " " + head;
        description = rest;
    } else if (addition != nullptr && addition->argument != nullptr) {
        form = longName + " " + addition->argument;
    }
    if (description.empty() && addition != nullptr && addition->description != nullptr)
        description = addition->description;
    std::string entry = "  " + form;
    if (description.empty())
        return entry + "\n";
    if (entry.size() + 2 <= kHelpColumn)
        entry.resize(kHelpColumn, ' ');
    else
        entry += "\n" + std::string(kHelpColumn, ' ');
    return entry + description + "\n";
}

}  // namespace

bool isSupportedOption(std::string const& name)
{
    return isFlag(name) || name == "parameter" || qor::isStartupSetting(name);
}

std::string parseCommandLine(int argc, char const* const* argv, OptionTables const& tables, RunRequest* request)
{
    namespace msg = run_msg;
    RunRequest result;
    bool outputGiven = false;
    for (int index = 1; index < argc; ++index) {
        std::string const argument = argv[index] != nullptr ? argv[index] : "";
        std::string name;
        std::string value;
        bool hasValue = false;
        if (argument.rfind("--", 0) == 0 && argument.size() > 2) {
            std::size_t const equals = argument.find('=');
            name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
                hasValue = true;
            }
        } else if (argument == "-C" || argument == "-b") {
            name = argument == "-C" ? "parameter" : "break";
        } else if (argument.size() > 2 && (argument.rfind("-C", 0) == 0 || argument.rfind("-b", 0) == 0)) {
            name = argument[1] == 'C' ? "parameter" : "break";
            value = argument.substr(2);
            hasValue = true;
        } else {
            return withValue(msg::kUnknownOption, argument);
        }
        if (!isSupportedOption(name)) {
            if (inTables(tables, name))
                return withValue(msg::kUnsupportedOption, name);
            return withValue(msg::kUnknownOption, argument);
        }
        if (!hasValue && !isFlag(name)) {
            if (index + 1 >= argc || argv[index + 1] == nullptr)
                return withValue(msg::kMissingValue, argument);
            value = argv[++index];
            hasValue = true;
        }
        std::string problem = applyOption(name, value, hasValue, &result);
        if (!problem.empty())
            return problem;
        outputGiven = outputGiven || name == "output";
    }
    // Options that change what another does are refused without it: an
    // ignored --output would leave the user looking for a file never
    // written, and the debug server is never opened to other hosts by a
    // modifier alone.
    if (outputGiven && !asksForListing(result))
        return msg::kOutputWithoutListing;
    if (result.taviAllowRemote && !result.taviServer)
        return msg::kAllowRemoteWithoutServer;
    *request = std::move(result);
    return std::string();
}

std::string helpText(OptionTables const& tables)
{
    std::string text = run_msg::kUsage;
    auto add = [&text](qor_startup_option const* options, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            qor_startup_option const& option = options[i];
            if (option.help == nullptr || !isSupportedOption(option.name))
                continue;
            // The remote server's entry is hidden in the table, but this host runs it.
            bool const shownHidden = std::string(option.name) == "voka-server";
            if (option.help[0] == '@' && !shownHidden)
                continue;
            text += helpEntry(option.name, option.help[0] == '@' ? option.help + 1 : option.help);
        }
    };
    add(tables.main, tables.mainCount);
    add(tables.second, tables.secondCount);
    return text;
}

}  // namespace meridan_run
