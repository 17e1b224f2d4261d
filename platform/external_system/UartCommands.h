#ifndef PLATFORM_EXTERNAL_SYSTEM_UARTCOMMANDS_H
#define PLATFORM_EXTERNAL_SYSTEM_UARTCOMMANDS_H

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tavi {
namespace q0lyn {
class TaviInstance;
}
}  // namespace tavi

namespace Meridan_NMS {

/// Where the in-band commands send what is not a host stream: component
/// INFO messages, bytes for the serial terminal, and the halt request. The
/// serial port implements it. Simulation thread.
class UartCommandSink
{
public:
    /// Output-mode bit 0: the text as a component message of severity info.
    virtual void commandInfo(std::string const& text) = 0;
    /// Output-mode bit 3: one byte, sign-extended to 16 bits, to the terminal.
    virtual void commandToTerminal(unsigned short word) = 0;
    /// The halt command: stop the simulation so that a debugger can continue.
    virtual void commandHalt() = 0;

protected:
    UartCommandSink() = default;
    UartCommandSink(UartCommandSink const&) = default;
    UartCommandSink& operator=(UartCommandSink const&) = default;
    ~UartCommandSink() = default;
};

/// The in-band command interpreter of the serial port: software prints a
/// command and ends it with DC4; the port hands the line to run(). Commands
/// measure host time and instruction throughput, halt, print marks, dump the
/// registers of every component and list the instances, all through the
/// debug protocol as a client of the platform's own instances.
///
/// Runs on the simulation thread inside the port's handling of DC4, which
/// stands still meanwhile: its debug-protocol calls go only to the instances
/// of this process, which answer them before they return. A debugger's
/// instance registered through a connection is listed without its
/// properties and neither dumped nor counted; a call passed on to another
/// process all the same is given up after kCallBound. Without a protocol
/// instance (no engine) the lists are empty and the instruction count 0.
class UartCommands
{
public:
    /// Host wall-clock seconds; replaceable for tests.
    using Clock = double (*)();
    /// How long the debug-protocol calls of one command may wait in all.
    static constexpr std::chrono::milliseconds kCallBound{1000};

    /// `sink` outlives the interpreter.
    explicit UartCommands(UartCommandSink& sink);
    UartCommands(UartCommands const&) = delete;
    UartCommands& operator=(UartCommands const&) = delete;

    /// The port's own protocol instance, through which the commands ask;
    /// may be null (no engine).
    void setInstance(tavi::q0lyn::TaviInstance* instance) { instance_ = instance; }
    void setClock(Clock clock) { clock_ = clock; }

    /// The port's init: output mode 9 (INFO messages and the terminal).
    void init();
    /// The port's reset: both time marks now, instruction mark 0, the
    /// previous register values forgotten.
    void reset();

    /// One command line (the characters before DC4, without it).
    void run(std::string const& line);

    std::uint32_t outputMode() const { return outputMode_; }

    /// The host's wall-clock time in seconds.
    static double wallClockSeconds();

private:
    void output(std::string const& text);
    void outputf(char const* format, ...) __attribute__((format(printf, 2, 3)));
    void timeCommand(std::string const& line);
    void haltCommand(std::string const& line);
    void help();
    void listInstances(std::string const& pattern);
    void dumpRegisters(std::string const& argument);
    void setOutputMode(std::string const& argument);

    UartCommandSink& sink_;
    tavi::q0lyn::TaviInstance* instance_ = nullptr;
    Clock clock_;
    std::uint32_t outputMode_ = 9;
    double resetMark_ = 0.0;
    double lastMark_ = 0.0;
    std::uint64_t lastInstructionCount_ = 0;
    /// Full register name to (value, time) of its last incremental dump.
    std::map<std::string, std::pair<std::uint64_t, double>> previous_;
};

}  // namespace Meridan_NMS

#endif
