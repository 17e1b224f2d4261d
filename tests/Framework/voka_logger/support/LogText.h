#ifndef TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_LOGTEXT_H
#define TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_LOGTEXT_H

// Reading call logs in tests: the file of a base name, its text with times
// and thread ids made constant, and the record names of a call element.

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace voka_logger_test {

/// The file a log of base name gets in this process.
inline std::string logPath(std::string const& base)
{
    return base + "-" + std::to_string(getpid()) + ".xml";
}

inline std::string readFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Times read "T s", thread ids "TID".
inline std::string normalised(std::string const& text)
{
    static std::regex const time("[0-9]+\\.[0-9]{6} s");
    static std::regex const thread("threadId=\"[0-9]+\"");
    return std::regex_replace(std::regex_replace(text, time, "T s"), thread, "threadId=\"TID\"");
}

inline std::vector<std::string> lines(std::string const& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

/// The normalised lines after the six header lines, without the root's end
/// tag when the document ends with it.
inline std::vector<std::string> bodyLines(std::string const& text)
{
    std::vector<std::string> all = lines(normalised(text));
    if (all.size() < 6)
        return {};
    all.erase(all.begin(), all.begin() + 6);
    if (!all.empty() && all.back().rfind("</", 0) == 0)
        all.pop_back();
    return all;
}

/// The names of the children of the last element `element` at call depth,
/// after its return time.
inline std::vector<std::string> callRecords(std::string const& text, std::string const& element)
{
    std::size_t const start = text.rfind("\n    <" + element + " call_num=");
    std::size_t const end = text.find("\n    </" + element + ">", start);
    if (start == std::string::npos || end == std::string::npos)
        return {"(no element " + element + ")"};
    std::vector<std::string> names;
    for (std::string const& line : lines(text.substr(start, end - start))) {
        if (line.rfind("        <", 0) != 0 || line.rfind("         ", 0) == 0 || line[9] == '/')
            continue;
        std::string const name = line.substr(9, line.find_first_of(" >", 9) - 9);
        if (name != "return_time")
            names.push_back(name);
    }
    return names;
}

/// One character per call element in document order: '1' when it holds
/// records (children besides its return time), else '0'.
inline std::string recordsPerCall(std::string const& text)
{
    std::string result;
    bool inCall = false;
    for (std::string const& line : lines(text)) {
        if (line.rfind("    <", 0) == 0 && line.find(" call_num=") != std::string::npos) {
            result += '0';
            inCall = true;
        } else if (line.rfind("    </", 0) == 0) {
            inCall = false;
        } else if (inCall && line.rfind("        <", 0) == 0 && line.rfind("        <return_time>", 0) != 0) {
            result.back() = '1';
        }
    }
    return result;
}

/// The numbers of the calls in the order their elements begin (a continued
/// call's later elements carry no call_time and are not counted).
inline std::vector<unsigned long> callNumbersInOrder(std::string const& text)
{
    static std::regex const start("\n    <[^ >]+ call_num=\"([0-9]+)\"\n     call_time=");
    std::vector<unsigned long> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), start); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoul((*it)[1]));
    return numbers;
}

}  // namespace voka_logger_test

#endif
