#ifndef FRAMEWORK_VOKA_LOGGER_LOGGINGSWITCHES_H
#define FRAMEWORK_VOKA_LOGGER_LOGGINGSWITCHES_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace VOKA2Logger {

constexpr std::size_t kMethodCount = 52;
constexpr std::size_t kCallbackMethodCount = 13;
constexpr std::size_t kDisassemblerMethodCount = 12;

/// Switch numbers of the callback proxy's methods.
enum CallbackMethod : std::uint32_t
{
    kAppliOpen = 0,
    kAppliInput = 1,
    kAppliOutput = 2,
    kAppliClose = 3,
    kModeChange = 4,
    kReset = 5,
    kCycleTick = 6,
    kKillInterface = 7,
    kBypass = 8,
    kLookupSymbol = 9,
    kDoString = 10,
    kRefresh = 11,
    kCallbackObtainInterface = 12,
};

/// Switch numbers of the disassembler proxy's methods.
enum DisassemblerMethod : std::uint32_t
{
    kGetType = 0,
    kGetModeCount = 1,
    kGetModeNames = 2,
    kGetCurrentMode = 3,
    kGetDisassembly = 4,
    kGetSourceReferenceForAddress = 5,
    kGetAddressForSourceReference = 6,
    kReceiveModeName = 7,
    kReceiveSourceReference = 8,
    kReceiveDisassembly = 9,
    kDisassemblerObtainInterface = 10,
    kGetInstructionType = 11,
};

/// A method identifier of a parameter file: which table holds it and the
/// number of its switch there.
struct MethodIdentifier
{
    enum Table
    {
        kMethod,
        kDisassembler,
        kCallback
    };
    std::string_view identifier;
    Table table;
    std::uint32_t number;
};

/// Which calls of a call log get their parameter and result records: one
/// switch per method of the logger (numbered as its slot table), of the
/// callback proxy and of the disassembler proxy, and a window of call numbers.
/// Everything is on and the window open until a parameter file says otherwise.
struct LoggingSwitches
{
    LoggingSwitches();

    std::uint8_t methodEnabled[kMethodCount];
    std::uint8_t callbackEnabled[kCallbackMethodCount];
    std::uint8_t disassemblerEnabled[kDisassemblerMethodCount];
    std::uint32_t fromCallNo = 0;
    std::uint32_t toCallNo = 0;

    /// Equal bounds: every call; a last below the first: from the first on;
    /// else the calls from the first to the last, both included.
    bool isCallInWindow(std::uint32_t callNumber) const;
    /// Turns off the switch of a method.
    void turnOff(MethodIdentifier const& method);

    /// Reads a parameter file: "#" comments, "fromCallNo=" and "toCallNo="
    /// lines, and method identifiers, whose switches it turns off. An unknown
    /// identifier is reported on `refusals` and skipped; lines that begin with
    /// a blank, and empty lines, are ignored.
    void readParameterLines(std::istream& in, std::ostream& refusals);
    /// The file at path through readParameterLines (refusals on standard
    /// output); false, after a message on standard error, when it cannot be
    /// opened.
    bool readParameterFile(std::string const& path);
};

/// The entry of identifier, compared exactly, looked up among the logger's
/// methods, then the disassembler's, then the callback's; null when no table
/// holds it.
MethodIdentifier const* findMethodIdentifier(std::string_view identifier);

}  // namespace VOKA2Logger

#endif
