/*
 * Runs one text command at a time: run() picks a handler by the line's prefix, and the handler's
 * text goes through output() to the destinations whose bits are set in outputMode_. The time and
 * dump commands measure against marks that reset() takes from clock_, so reset() comes before the
 * first measurement. Listing and dumping both start from allInstances() and then ask single
 * instances through the debug protocol. Failed answers are absorbed on the spot, so a command
 * still prints its closing count when one instance cannot reply.
 */
#include "platform/external_system/UartCommands.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviProtocolRecords.h"
#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviValue.h"
#include "Framework/tavi/instance/TaviCallDeadline.h"
#include "Framework/tavi/instance/TaviCallStub.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstructionCounters.h"
#include "Framework/zg/support/OSProcess.h"
#include "platform/external_system/Messages.h"
#include "platform/external_system/UartPatternMatch.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Meridan_NMS {

namespace uart_commands_detail {

using tavi::q0lyn::TaviInstanceInfo;
using tavi::q0lyn::TaviValueMap;

// Bits of outputMode_, tested independently, so destinations combine: mode 9 is 1 + 8, component
// message and terminal, while mode 6 writes to both host streams.
constexpr std::uint32_t kToInfo = 1;
constexpr std::uint32_t kToStdout = 2;
constexpr std::uint32_t kToStderr = 4;
constexpr std::uint32_t kToTerminal = 8;
constexpr std::uint64_t kAllOnes = ~0ull;

// Takes the same characters as isspace in the "C" locale, but does not depend on the host's locale
// and accepts a negative char.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool startsWith(std::string const& text, char const* prefix)
{
    // compare() clips the range to the text's length, so a text shorter than the prefix compares
    // unequal instead of throwing.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string formatText(char const* format, va_list args)
{
    // The first vsnprintf uses up the argument list it is given. It therefore works on a copy,
    // leaving `args` intact for the second pass that long texts need.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int const length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // vsnprintf returns the length without the terminator, so 255 characters still fit the buffer
    // and 256 need the second pass.
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));
    // One extra character makes room for the terminator that vsnprintf writes; the resize below
    // cuts it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string formatLine(char const* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatLine(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatText(format, args);
    va_end(args);
    return text;
}

/// The property as text, or `absent`.
std::string textProperty(TaviValueMap const& properties, char const* name, char const* absent)
{
    auto const found = properties.find(name);
    return found == properties.end() ? std::string(absent) : found->second.toString();
}

/// All registered instances; empty when the list cannot be had.
std::vector<TaviInstanceInfo> allInstances(tavi::q0lyn::TaviInstance& instance)
{
    std::vector<TaviInstanceInfo> instances;
    try {
        tavi::q0lyn::TaviOutgoingRequest request;
        request.beginRequest("instanceRegistry_getList", 0);
        if (instance.taviCallNoThrow.call(request) == tavi::q0lyn::E_ok)
            request.getResultReader().readInstanceInfoList(instances);
    } catch (tavi::q0lyn::TaviErrorException const&) {
        // Drops whatever was read before the throw, so callers see either the whole list or none
        // of it.
        instances.clear();
    }
    return instances;
}

}  // namespace uart_commands_detail

// Without a setInstance() call the instance stays null, and the commands that need one report zero
// counts.
UartCommands::UartCommands(UartCommandSink& sink) : sink_(sink), clock_(&UartCommands::wallClockSeconds) {}

double UartCommands::wallClockSeconds()
{
    std::uint64_t microseconds = 0;
    os_get_system_time_us(&microseconds);
    // The division is done in floating point to keep the fraction: 2500000 microseconds give 2.5
    // seconds.
    return static_cast<double>(microseconds) / 1000000.0;
}

void UartCommands::init()
{
    outputMode_ = 9;
}

void UartCommands::reset()
{
    // A single reading serves both marks, so the first time command and the dump's averages count
    // from the same instant.
    resetMark_ = clock_();
    lastMark_ = resetMark_;
    lastInstructionCount_ = 0;
    // Values and times from before the reset would distort the next increments. With the map
    // empty, the next incremental dump falls back to the whole value since resetMark_.
    previous_.clear();
}

// Mode 0 discards the text. The text is written by length, not as a format, so percent signs and
// zero bytes pass through unchanged.
void UartCommands::output(std::string const& text)
{
    using namespace uart_commands_detail;
    if ((outputMode_ & kToInfo) != 0)
        sink_.commandInfo(text);
    if ((outputMode_ & kToStdout) != 0) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed at once, so the text is already out if the simulation halts right after the
        // command.
        std::fflush(stdout);
    }
    if ((outputMode_ & kToStderr) != 0) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    if ((outputMode_ & kToTerminal) != 0) {
        for (char const c : text) {
            // The terminal gets a carriage return before each line feed: "a\n" is sent as 97, 13,
            // 10.
            if (c == '\n')
                sink_.commandToTerminal(13);
            // Going through signed char fixes the sign extension whether or not the host's plain
            // char is signed: byte 0xE9 becomes 0xFFE9.
            sink_.commandToTerminal(static_cast<unsigned short>(static_cast<short>(static_cast<signed char>(c))));
        }
    }
}

void UartCommands::outputf(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = uart_commands_detail::formatText(format, args);
    va_end(args);
    output(text);
}

// The substr offsets equal the prefix lengths, such as 10 for "listinsts:", and must change with
// them. The time and halt handlers get the whole line because they echo it. "help" must match
// exactly, and an unknown line prints nothing beyond the leading newline.
void UartCommands::run(std::string const& line)
{
    using uart_commands_detail::startsWith;
    // The simulation stands still while a command runs: however its calls
    // are answered, it ends by this deadline.
    tavi::q0lyn::TaviCallDeadlineScope bound(tavi::q0lyn::TaviCallDeadlineScope::Clock::now() + kCallBound);
    // Sent before the command is carried out, so the newline ahead of an output command still goes
    // to the previous destinations.
    output("\n");
    if (startsWith(line, "time:"))
        timeCommand(line);
    else if (startsWith(line, "halt:"))
        haltCommand(line);
    else if (line == "help")
        help();
    else if (startsWith(line, "listinsts:"))
        listInstances(line.substr(10));
    else if (startsWith(line, "output:"))
        setOutputMode(line.substr(7));
    else if (startsWith(line, "print:"))
        output(line.substr(6) + "\n");
    else if (startsWith(line, "dumpregs:"))
        dumpRegisters(line.substr(9));
}

void UartCommands::timeCommand(std::string const& line)
{
    double const now = clock_();
    double const elapsed = now - lastMark_;
    // The mark moves on even when the counters below cannot be read, so each time command measures
    // from the one before it, or from the reset.
    lastMark_ = now;
    std::uint64_t cores = 0;
    std::uint64_t count = 0;
    if (instance_ != nullptr) {
        try {
            count = tavi::q0lyn::readInstructionCounters(*instance_, &cores);
        } catch (tavi::q0lyn::TaviErrorException const&) {
            // The call may have set `cores` before it threw, so both results are cleared together.
            count = 0;
            cores = 0;
        }
    }
    // Only instructions since the previous mark count towards the rate: 50000000 of them in 2
    // seconds give 25 MIPS.
    std::uint64_t const delta = count - lastInstructionCount_;
    lastInstructionCount_ = count;
    // No time passed: no rate rather than a division by zero.
    double const mips = elapsed != 0.0 ? static_cast<double>(delta) / elapsed / 1000000.0 : 0.0;
    outputf(external_system::msg::kCommandTime, line.c_str(), elapsed, elapsed / 60.0,
            static_cast<unsigned long long>(delta), mips, static_cast<unsigned>(cores));
}

void UartCommands::haltCommand(std::string const& line)
{
    // The report goes out before the halt request, so it has been delivered by the time the sink
    // is asked to stop.
    outputf(external_system::msg::kCommandHalt, line.c_str());
    sink_.commandHalt();
}

void UartCommands::help()
{
    for (char const* text : external_system::msg::kCommandHelp)
        output(text);
}

// As a 32-bit strtoul: a sign is taken, a magnitude beyond 32 bits gives
// all ones, a negative value wraps.
void UartCommands::setOutputMode(std::string const& argument)
{
    std::size_t at = 0;
    using uart_commands_detail::isBlank;
    while (at < argument.size() && isBlank(argument[at]))
        ++at;
    // The sign is handled here because strtoull would negate in 64 bits: "-2" would then exceed 32
    // bits and end as 0xFFFFFFFF, whereas it should give 0xFFFFFFFE.
    bool negative = false;
    if (at < argument.size() && (argument[at] == '+' || argument[at] == '-')) {
        negative = argument[at] == '-';
        ++at;
    }
    // When the argument is used up, this points at the terminator that c_str() guarantees, which
    // the next test relies on.
    char const* const digits = argument.c_str() + at;
    // A second sign is no digit.
    if (*digits == '\0' || *digits == '+' || *digits == '-' || isBlank(*digits)) {
        // Without a number all destinations are switched off, until another output command or
        // init() sets a mode.
        outputMode_ = 0;
        return;
    }
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would be mistaken for
    // one of this call.
    errno = 0;
    // Base 0 takes the C prefixes: "11", "0xB" and "013" all give 11. Parsing stops at the first
    // character that does not fit, so "9x" gives 9.
    unsigned long long const value = std::strtoull(digits, nullptr, 0);
    if (errno == ERANGE || value > 0xFFFFFFFFull)
        outputMode_ = 0xFFFFFFFFu;
    else
        outputMode_ = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// The pattern is tried on the finished output line, not just on the name, so it can also select by
// the number or by "core". A pattern starting with "=" has to cover all columns.
void UartCommands::listInstances(std::string const& pattern)
{
    using namespace uart_commands_detail;
    unsigned count = 0;
    if (instance_ != nullptr) {
        for (TaviInstanceInfo const& info : allInstances(*instance_)) {
            TaviValueMap properties;
            bool core = false;
            std::string name = "?";
            try {
                // A peer's instance is listed without its properties: asking
                // would wait for the peer.
                if (instance_->isInProcess(info.instId) &&
                    instance_->taviCallNoThrow.instance_getProperties(info.instId, properties) == tavi::q0lyn::E_ok) {
                    // An instance that lacks the property is listed as not being a core.
                    auto const executes = properties.find("executesSoftware");
                    core = executes != properties.end() && executes->second.getAsBool(false);
                    name = textProperty(properties, "componentName", "?");
                }
            } catch (tavi::q0lyn::TaviErrorException const&) {
                // The instance is still listed. Its name is assigned last in the try block, so
                // after a throw it is still "?".
                core = false;
            }
            // The four blanks are as wide as "core" and keep the columns aligned.
            std::string const line = formatLine(external_system::msg::kInstanceLine,
                                                static_cast<int>(static_cast<std::uint32_t>(info.instId)),
                                                core ? "core" : "    ", name.c_str(), info.instName.c_str());
            if (uartPatternMatch(pattern, line)) {
                output(line);
                ++count;
            }
        }
    }
    outputf(external_system::msg::kInstanceCount, count);
}

void UartCommands::dumpRegisters(std::string const& argument)
{
    using namespace uart_commands_detail;
    namespace text = external_system::msg;
    // The first colon ends the pattern, so a pattern cannot contain one itself; to match across
    // the ":RES:" part of a full name it uses "?" or "*". In "*R0:di" the pattern is "*R0" and the
    // flags are d and i. An unknown flag is reported and the dump goes on.
    std::size_t const colon = argument.find(':');
    std::string const pattern = argument.substr(0, colon);
    bool decimal = false;
    bool increments = false;
    if (colon != std::string::npos) {
        for (char const flag : argument.substr(colon + 1)) {
            if (flag == 'd')
                decimal = true;
            else if (flag == 'i')
                increments = true;
            else
                outputf(text::kInvalidDumpFlag, flag);
        }
    }
    // Read once for the whole dump, so all registers share one time and their rates can be
    // compared.
    double const now = clock_();
    double const sinceStart = now - resetMark_;
    unsigned count = 0;
    if (instance_ != nullptr) {
        tavi::q0lyn::TaviCallStub& stub = instance_->taviCallNoThrow;
        for (TaviInstanceInfo const& info : allInstances(*instance_)) {
            if (!instance_->isInProcess(info.instId))
                continue;
            // The try block covers one instance, so an exception here leaves the remaining
            // instances to be dumped.
            try {
                TaviValueMap properties;
                // An instance that does not give its properties is still dumped, with "?" in its
                // register names.
                std::string name = "?";
                if (stub.instance_getProperties(info.instId, properties) == tavi::q0lyn::E_ok)
                    name = textProperty(properties, "componentName", "?");
                std::vector<tavi::q0lyn::TaviResourceGroupInfo> groups;
                {
                    tavi::q0lyn::TaviOutgoingRequest request;
                    request.beginRequest("resource_getListOfResourceGroups", info.instId);
                    if (stub.call(request) == tavi::q0lyn::E_ok)
                        request.getResultReader().readResourceGroupInfoList(groups);
                }
                std::vector<tavi::q0lyn::TaviResourceInfo> resources;
                for (tavi::q0lyn::TaviResourceGroupInfo const& group : groups) {
                    if (stub.resource_getList(info.instId, resources, kAllOnes, group.name) != tavi::q0lyn::E_ok)
                        continue;
                    for (tavi::q0lyn::TaviResourceInfo const& resource : resources) {
                        // Builds names such as "top.cpu/Core:RES:GPR/R0", used for matching, for
                        // printing and as the key in previous_. The group is part of the name, so
                        // a resource listed in two groups appears, and is counted, once under
                        // each.
                        std::string const fullName =
                            info.instName + "/" + name + ":RES:" + group.name + "/" + resource.name;
                        if (!uartPatternMatch(pattern, fullName))
                            continue;
                        // Counted before the read, so the total also includes registers whose read
                        // fails or yields no data.
                        ++count;
                        tavi::q0lyn::TaviOutgoingRequest request;
                        tavi::q0lyn::TaviResourceReadResult result;
                        tavi::q0lyn::TaviErrorCode code =
                            stub.resource_read(request, info.instId, result, resource.rscId);
                        // A read that fails for this resource alone answers
                        // with its (rscId, code) pair.
                        if (code == tavi::q0lyn::E_ok && result.error.size() >= 2)
                            code = static_cast<tavi::q0lyn::TaviErrorCode>(static_cast<std::int64_t>(result.error[1]));
                        if (code != tavi::q0lyn::E_ok) {
                            outputf(text::kRegisterReadError, fullName.c_str(), tavi::q0lyn::getErrorCodeName(code));
                        } else if (!result.data.empty() && resource.type == "numericFp") {
                            double value = 0.0;
                            if (resource.bitWidth == 32) {
                                float narrow = 0.0f;
                                // The low 32 bits hold the float's bit pattern, which memcpy
                                // reinterprets without a numeric conversion: 0x3F800000 prints as
                                // 1.
                                std::uint32_t const bits = static_cast<std::uint32_t>(result.data[0]);
                                std::memcpy(&narrow, &bits, sizeof narrow);
                                value = narrow;
                            } else {
                                std::memcpy(&value, &result.data[0], sizeof value);
                            }
                            outputf(text::kRegisterFloat, fullName.c_str(), value);
                        } else if (!result.data.empty()) {
                            std::uint64_t const value = result.data[0];
                            std::string suffix;
                            if (increments) {
                                // A register seen for the first time counts its whole value over
                                // the time since the reset. Later dumps use the change since the
                                // last one: 600 at 8 seconds and 1000 at 10 seconds give an
                                // average of 100 per second, an increment of 400 and a current
                                // rate of 200 per second.
                                std::uint64_t increment = value;
                                double interval = sinceStart;
                                auto const found = previous_.find(fullName);
                                if (found != previous_.end()) {
                                    increment = value - found->second.first;
                                    interval = now - found->second.second;
                                }
                                // Stored only with the i flag, so a plain dump in between does not
                                // shorten the next interval.
                                previous_[fullName] = {value, now};
                                suffix = formatLine(text::kRegisterRates, static_cast<double>(value) / sinceStart,
                                                    static_cast<unsigned long long>(increment),
                                                    static_cast<double>(increment) / interval);
                            }
                            if (decimal) {
                                outputf(text::kRegisterDecimal, fullName.c_str(),
                                        static_cast<unsigned long long>(value), suffix.c_str());
                            } else {
                                // Rounds up to whole hex digits, so 32 bits take 8 and 33 bits
                                // take 9. The limit of 16 is what the one 64-bit word printed here
                                // can fill.
                                std::uint64_t const digits = (resource.bitWidth + 3) / 4;
                                outputf(text::kRegisterHex, fullName.c_str(),
                                        static_cast<int>(digits > 16 ? 16 : digits),
                                        static_cast<unsigned long long>(value), suffix.c_str());
                            }
                        } else if (!result.strings.empty()) {
                            outputf(text::kRegisterText, fullName.c_str(), result.strings[0].c_str());
                        } else {
                            outputf(text::kRegisterNoData, fullName.c_str());
                        }
                    }
                }
            } catch (tavi::q0lyn::TaviErrorException const&) {
                // A malformed answer ends this instance's part of the dump.
                continue;
            }
        }
    }
    // Printed in every case, so a pattern that matches nothing still gets an answer.
    outputf(text::kRegisterCount, count);
}

}  // namespace Meridan_NMS
