#include "Framework/voka_logger/LoggingSwitches.h"

#include "Framework/voka_logger/Messages.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

namespace VOKA2Logger {

namespace {

constexpr MethodIdentifier kMethodIdentifiers[] = {
#define VOKA_LOGGER_SLOT(Operation, Result, Params, Args, Logged, Identifier, Number, Hooks, Records)                  \
    {Identifier, MethodIdentifier::kMethod, Number},
#include "Framework/voka_logger/VOKALoggerSlots.def"
#undef VOKA_LOGGER_SLOT
    {"GetType", MethodIdentifier::kDisassembler, kGetType},
    {"GetModeCount", MethodIdentifier::kDisassembler, kGetModeCount},
    {"GetModeNames", MethodIdentifier::kDisassembler, kGetModeNames},
    {"GetCurrentMode", MethodIdentifier::kDisassembler, kGetCurrentMode},
    {"GetDisassembly", MethodIdentifier::kDisassembler, kGetDisassembly},
    {"GetSourceReferenceForAddress", MethodIdentifier::kDisassembler, kGetSourceReferenceForAddress},
    {"GetAddressForSourceReference", MethodIdentifier::kDisassembler, kGetAddressForSourceReference},
    {"RecuieveModeName", MethodIdentifier::kDisassembler, kReceiveModeName},
    {"RecieveSourceReference", MethodIdentifier::kDisassembler, kReceiveSourceReference},
    {"RecieveDisassembly", MethodIdentifier::kDisassembler, kReceiveDisassembly},
    {"VOKADISASSEMBLER_ObtainInterface", MethodIdentifier::kDisassembler, kDisassemblerObtainInterface},
    {"GetInstructionType", MethodIdentifier::kDisassembler, kGetInstructionType},
    {"AppliOpen", MethodIdentifier::kCallback, kAppliOpen},
    {"AppliInput", MethodIdentifier::kCallback, kAppliInput},
    {"AppliOutput", MethodIdentifier::kCallback, kAppliOutput},
    {"AppliClose", MethodIdentifier::kCallback, kAppliClose},
    {"ModeChange", MethodIdentifier::kCallback, kModeChange},
    {"Reset", MethodIdentifier::kCallback, kReset},
    {"CycleTick", MethodIdentifier::kCallback, kCycleTick},
    {"KillInterface", MethodIdentifier::kCallback, kKillInterface},
    {"Bypass", MethodIdentifier::kCallback, kBypass},
    {"LookupSymbol", MethodIdentifier::kCallback, kLookupSymbol},
    {"DoString", MethodIdentifier::kCallback, kDoString},
    {"Refresh", MethodIdentifier::kCallback, kRefresh},
    {"VOKACALLBACK_ObtainInterface", MethodIdentifier::kCallback, kCallbackObtainInterface},
};
static_assert(std::size(kMethodIdentifiers) == kMethodCount + kDisassemblerMethodCount + kCallbackMethodCount);

/// The number after a key, read as the C library's atoi reads it, kept in 32
/// bits.
std::uint32_t callNumberAfter(std::string const& line, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<int>(std::strtol(line.c_str() + at, nullptr, 10)));
}

}  // namespace

LoggingSwitches::LoggingSwitches()
{
    std::fill(std::begin(methodEnabled), std::end(methodEnabled), 1);
    std::fill(std::begin(callbackEnabled), std::end(callbackEnabled), 1);
    std::fill(std::begin(disassemblerEnabled), std::end(disassemblerEnabled), 1);
}

bool LoggingSwitches::isCallInWindow(std::uint32_t callNumber) const
{
    if (fromCallNo == toCallNo)
        return true;
    if (toCallNo < fromCallNo)
        return callNumber >= fromCallNo;
    return callNumber >= fromCallNo && callNumber <= toCallNo;
}

void LoggingSwitches::turnOff(MethodIdentifier const& method)
{
    switch (method.table) {
    case MethodIdentifier::kMethod:
        methodEnabled[method.number] = 0;
        break;
    case MethodIdentifier::kDisassembler:
        disassemblerEnabled[method.number] = 0;
        break;
    case MethodIdentifier::kCallback:
        callbackEnabled[method.number] = 0;
        break;
    }
}

void LoggingSwitches::readParameterLines(std::istream& in, std::ostream& refusals)
{
    static constexpr std::string_view kFrom = "fromCallNo=";
    static constexpr std::string_view kTo = "toCallNo=";
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '#')
            continue;
        if (std::size_t const at = line.find(kFrom); at != std::string::npos) {
            fromCallNo = callNumberAfter(line, at + kFrom.size());
            continue;
        }
        if (std::size_t const at = line.find(kTo); at != std::string::npos) {
            toCallNo = callNumberAfter(line, at + kTo.size());
            continue;
        }
        if (line.empty() || line.front() == ' ' || line.front() == '\t')
            continue;
        if (MethodIdentifier const* const method = findMethodIdentifier(line))
            turnOff(*method);
        else
            refusals << line << msg::kNotAMethodIdentifier << '\n';
    }
    refusals.flush();
}

bool LoggingSwitches::readParameterFile(std::string const& path)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << msg::kUnableToOpenParameterFile << '"' << path << "\"\n";
        std::cerr.flush();
        return false;
    }
    readParameterLines(in, std::cout);
    return true;
}

MethodIdentifier const* findMethodIdentifier(std::string_view identifier)
{
    for (MethodIdentifier const& method : kMethodIdentifiers) {
        if (method.identifier == identifier)
            return &method;
    }
    return nullptr;
}

}  // namespace VOKA2Logger
