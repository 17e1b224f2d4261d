#ifndef PLATFORM_EXTERNAL_SYSTEM_QD62_UART_H
#define PLATFORM_EXTERNAL_SYSTEM_QD62_UART_H

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/scheduler/clocks/ClockTimer64Impl.h"
#include "Framework/trace/plugins/ToggleRUVOControl.h"
#include "Framework/trace/sources/EventSource.h"
#include "Framework/zg/serialization/BaseCheckpoint.h"
#include "platform/external_system/UartCommands.h"
#include "platform/external_system/UartInputFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace Meridan_NMS {

/// What the serial port shows of its bus slave's parameters: "size", which
/// the port sets to 4096 itself, hidden.
class ParameterFilter_busslave_of_WendraSlave_to_QD62_Uart final : public ParameterFilter
{
public:
    ParameterFilter_busslave_of_WendraSlave_to_QD62_Uart();
};

/// One FIFO of the serial port: a ring of `capacity` (16 or 32) entries of
/// which at most `limit` are used (the capacity with FIFOs enabled, else 1).
struct UartFifo
{
    static constexpr std::uint32_t kMaxDepth = 32;

    std::array<std::uint32_t, kMaxDepth> entries{};
    std::uint32_t capacity = 16;
    std::uint32_t limit = 1;
    std::uint32_t count = 0;
    std::uint32_t readIndex = 0;
    std::uint32_t writeIndex = 0;

    bool belowLimit() const { return count < limit; }
    void push(std::uint32_t value)
    {
        entries[writeIndex] = value;
        writeIndex = writeIndex + 1 == capacity ? 0 : writeIndex + 1;
        ++count;
    }
    std::uint32_t front() const { return entries[readIndex]; }
    std::uint32_t pop()
    {
        std::uint32_t const value = entries[readIndex];
        readIndex = readIndex + 1 == capacity ? 0 : readIndex + 1;
        --count;
        return value;
    }
    void clear() { count = readIndex = writeIndex = 0; }
    /// The entry `i` places after the oldest.
    std::uint32_t at(std::uint32_t i) const { return entries[(readIndex + i) % capacity]; }
};

/// The platform's serial port: the registers of a standard memory-mapped
/// UART over receive and transmit FIFOs, character timing from its reference
/// clock (a divider to the baud rate and a clock timer thread calling back
/// once per character time), modem lines and a level interrupt. Characters
/// travel to and from the terminal on "serial_out"; what is transmitted can
/// also go to a file or standard output, input can come from a file that
/// waits for prompts, EOT or a tag can end or halt the run, every character
/// and every completed line is traced, configured tokens switch the trace
/// plug-ins, and lines ended by DC4 run as in-band commands (UartCommands).
///
/// With untimed FIFOs, characters the terminal refused are sent again on a
/// timer of the port's own while no baud timer runs (TransmitRetry), so that
/// output drains once the terminal takes it again, whatever IBRD holds.
///
/// Children: "busslave" (the 4 KB window), "clk_divider", "timer".
/// Built on the elaborating thread; accesses, timer calls, the terminal's
/// answers and the lifecycle run on the simulation thread. File input and
/// output are blocking host calls on that thread.
class Component__QD62_Uart : public FennickComponent, private UartCommandSink
{
public:
    class QD62_UartCP;
    class TransmitRetry;

    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;
    /// The line buffer keeps this many characters of a line without a
    /// control character; the rest is dropped, so guest output cannot
    /// exhaust host memory.
    static constexpr std::size_t kLineBufferLimit = 4096;

    Component__QD62_Uart(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__QD62_Uart() override;

    // Parameters, in the order the factory publishes them.
    std::uint32_t clock_rate = 14745600;
    std::uint32_t baud_rate = 38400;
    bool uart_enable = false;
    bool untimed_fifos = true;
    std::string out_file;
    std::string in_file;
    bool unbuffered_output = false;
    std::string in_file_escape_sequence = "##";
    bool shutdown_on_eot = false;
    /// Run-time: a change restarts the match with the next character.
    std::string shutdown_tag;
    bool halt = false;
    bool enable_dc4 = true;
    std::string revision = "r1p4";
    bool flow_ctrl_mask_en = false;
    std::string toggle_ruvo;

    Wendra_63 wendra;
    SerialData_63 serial_out;
    ClockSignal_63 clk_in_ref;
    Signal_63 intr;

    /// A register as software reads it (offset word aligned), side effects
    /// included.
    std::uint32_t registerRead(std::uint32_t offset);
    /// A register write at any offset; one that is no register start is
    /// ignored.
    void registerWrite(std::uint32_t offset, std::uint32_t value);
    /// The debug view's accessors: id 0 gives the last data without popping;
    /// everything else is the bus's.
    std::uint32_t debugReadRegister(std::uint32_t offset);
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value) { registerWrite(offset, value); }

    /// One character time: moves at most one character each way; the ticks
    /// of the divided clock until the next call (0: the timer stops).
    std::uint32_t characterTick();
    /// The timer callback: counts the tick, then characterTick.
    std::uint32_t timerSignal();
    /// The retry of refused characters: while no baud timer runs, sends as
    /// many as the terminal takes. The reference-clock ticks until the next
    /// retry (0: none is needed).
    std::uint64_t retryTransmit();
    /// Reference-clock ticks between two retries: one character of 10 bits
    /// at the divisors reset computes from clock_rate and baud_rate (a
    /// divisor below 1 counts as 1).
    std::uint64_t retryTicks() const;

    /// Saves (when the serializer saves or compares) or restores the state
    /// under the current stream in the order of the checkpoint format. A
    /// restore reads everything first and changes nothing when the stream
    /// is refused (a FIFO array longer than the depth, a value too wide for
    /// its key).
    void serialize(char const* name, cp::SerializationInterface* serializer) override;

    std::uint64_t ticks() const { return ticks_; }
    std::string const& lineBuffer() const { return lineBuffer_; }
    UartCommands& commands() { return commands_; }
    std::uint32_t fifoDepth() const { return depth_; }
    UartInputFile const& inputFile() const { return input_; }

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);
    void commandInfo(std::string const& text) override;
    void commandToTerminal(unsigned short word) override;
    void commandHalt() override;

    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void disconnect();
    void terminate();

    void writeData(std::uint32_t value);
    std::uint32_t readData();
    void writeControl(std::uint32_t value);
    void writeLineControl(std::uint32_t value);
    /// The modem lines from the terminal, DSR and DCD copied into UARTFR.
    std::uint8_t sampleModem();
    void receive(std::uint8_t modem);
    /// Sends the oldest character when the terminal takes it; false when it
    /// refused (the character stays).
    bool transmit(std::uint8_t modem);
    /// Arms the retry unless it is armed.
    void armRetry();
    void characterOut(std::uint32_t value, bool lost);
    void flushLine(std::uint8_t control);
    void checkTransmitted(std::uint8_t ch);
    void shutdown();
    void updateInterrupt();
    void updateBaudRate();
    void setDividerRate();
    /// IBRD and FBRD from clock_rate and baud_rate (both 0 for baud_rate 0).
    std::pair<std::uint16_t, std::uint8_t> resetDivisors() const;
    void setFifoEnable(bool enable);
    void flushFifos();
    void setRts(bool level);
    void closeFiles();
    void openFiles();
    void configureToggle();
    std::uint32_t characterTicks() const { return std::uint32_t{wordLength_} + stopBits_ + 1u; }
    std::uint8_t modemLines();

    /// The register device reports no refused access.
    static constexpr std::uint32_t kNoDiagnostics = 0;

    CompositionChildren children_;
    RegisterDevice device_;
    TimerCallback_63 timerCallback_;
    /// Reaches the timer's timer_control.
    TimerControl_63 timerControl_;
    /// Reaches the divider's rate.
    ClockRateControl_63 rate_;
    /// Joined to the divider's clk_out.
    ClockSignal_63 dividedClock_;
    /// Joined to clk_in_ref: the retry's clock.
    ClockSignal_63 referenceClock_;
    /// The last clock on clk_in_ref; not owned.
    zg::v1_scheduler::FrequencySource* referenceSource_ = nullptr;
    /// Made at configure; null without a scheduler.
    std::unique_ptr<TransmitRetry> retry_;

    // Registers.
    std::uint32_t ris_ = 0;
    std::uint32_t imsc_ = 0;
    std::uint16_t fr_ = 0x0091;
    std::uint16_t ibrd_ = 0;
    std::uint8_t fbrd_ = 0;
    std::uint8_t lcrh_ = 0;
    std::uint16_t ifls_ = 0x0012;
    std::uint16_t cr_ = 0x0300;
    std::uint16_t rsr_ = 0;
    std::uint8_t wordLength_ = 8;
    std::uint8_t stopBits_ = 1;
    std::uint32_t rxTrigger_ = 8;
    std::uint32_t txTrigger_ = 8;
    std::array<std::uint32_t, 8> triggerTable_{};
    bool fifoEnabled_ = false;
    bool enabled_ = false;
    bool txEnabled_ = false;
    bool rxEnabled_ = false;
    bool rts_ = true;
    bool interruptOut_ = false;
    std::uint16_t overrun_ = 0;
    std::uint16_t pendingOverrun_ = 0;
    std::uint32_t lastData_ = 0;
    std::uint64_t ticks_ = 0;
    UartFifo rxFifo_;
    UartFifo txFifo_;

    // Revision.
    std::uint32_t depth_ = 16;
    std::uint32_t periphId2_ = 0x24;
    bool sbsa_ = false;

    // Output lines, tag and files.
    std::string lineBuffer_;
    /// The flushed line: its first 256 characters and "..." when cut.
    std::string flushed_;
    std::uint32_t tagIndex_ = 0;
    /// The tag the index counts in; a different shutdown_tag restarts it.
    std::string tagInUse_;
    std::FILE* output_ = nullptr;
    UartInputFile input_;

    zg::EventSource<std::uint64_t, std::uint8_t, bool> characterIn_;
    zg::EventSource<std::uint64_t, std::uint8_t, bool> characterOutSource_;
    zg::EventSource<std::uint64_t, char const*> lineOut_;
    bool sourcesRegistered_ = false;
    ToggleInterface::ToggleRUVOControl toggle_;
    UartCommands commands_;
    std::unique_ptr<QD62_UartCP> checkpoint_;
};

/// The port's "CheckpointInterface0": the stream "root" through
/// Component__QD62_Uart::serialize.
class Component__QD62_Uart::QD62_UartCP final : public cp::BaseCheckpoint
{
public:
    QD62_UartCP(vexal::Plexon* view, Component__QD62_Uart& uart) : cp::BaseCheckpoint(view), uart_(uart) {}
    void serializeComponent(cp::StreamInterface* streams, bool restoring) override;

private:
    Component__QD62_Uart& uart_;
};

/// Counts the retry interval on the reference clock and calls
/// Component__QD62_Uart::retryTransmit. Simulation thread.
class Component__QD62_Uart::TransmitRetry final : public zg::ClockTimer64_Impl
{
public:
    TransmitRetry(Component__QD62_Uart& uart, zg::v1_scheduler::SchedulerInterfaceForComponents& scheduler);
    std::uint64_t signalOwner() override { return uart_.retryTransmit(); }

private:
    Component__QD62_Uart& uart_;
};

/// Makes serial ports; describes the port and then its children busslave
/// (through its filter), clk_divider and timer.
class QD62_Uart_ComponentFactoryClass final : public GeneratedComponentFactory<Component__QD62_Uart>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new QD62_Uart_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
