/*
 * Models a UART whose registers, FIFOs and interrupt line are driven by bus accesses and by a
 * character timer. Reads and writes arrive through readAccess() and writeAccess() and are sorted
 * by offset; data accesses move characters through two FIFOs, and every register path that changes
 * the raw status or the mask ends in updateInterrupt(). The timer runs from a divided reference
 * clock set by the baud divisors, or is bypassed by ticking on each data access when untimed_fifos
 * is set. init() must come before reset(), because it fixes the FIFO depth and the variant that
 * reset() builds on.
 */
#include "platform/external_system/QD62_Uart.h"

#include "Framework/components/VOKABase.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/serialization/JSONValue.h"
#include "platform/external_system/Messages.h"
#include "platform/external_system/QD62_UartBits.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace qd62_uart_detail {

using Meridan_NMS::DebugWrite;

// The version and description appear again in kType; change both together.
constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("QD62_Uart", "SystemIP", "ORVAN Plenar UART(QD62)", "11.23.25");

// One byte for each word register from 0xFE0 to 0xFFC, indexed by distance divided by 4. The third
// entry is bypassed by registerRead(), which answers from periphId2_ because that byte depends on
// the revision.
constexpr std::uint32_t kIdentification[8] = {0x11, 0x10, 0x24, 0x00, 0x0D, 0xF0, 0x05, 0xB1};

// init() registers the checkpoint under this name and terminate() removes it by the same name.
constexpr char const kCheckpointInterface[] = "CheckpointInterface0";
// Text for the error message; the actual test in init() compares against its own literals, so a
// new revision needs both.
constexpr char const kSupportedRevisions[] = "r1p3, r1p4, r1p5 or sbsa";

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {DR,     "UARTDR",          "Default", 32, "Data read or written",                0, DebugWrite::ReadWrite},
    {RSR,    "UARTRSR",         "Default", 32, "Receive status(RO)/Error clear(WO)",  0, DebugWrite::ReadWrite},
    {FR,     "UARTFR",          "Default", 32, "Flag(RO)",                            0x0091, DebugWrite::ReadWrite},
    {IBRD,   "UARTIBRD",        "Default", 32, "Integer baud rate divisor",           0, DebugWrite::ReadWrite},
    {FBRD,   "UARTFBRD",        "Default", 32, "Fractional baud rate divisor",        0, DebugWrite::ReadWrite},
    {LCR_H,  "UARTLCR_H",       "Default", 32, "Line control, high byte",             0, DebugWrite::ReadWrite},
    {CR,     "UARTCR",          "Default", 32, "Control",                             0x0300, DebugWrite::ReadWrite},
    {IFLS,   "UARTIFLS",        "Default", 32, "Interrupt FIFO level select",         0x0012, DebugWrite::ReadWrite},
    {IMSC,   "UARTIMSC",        "Default", 32, "Interrupt mask set/clear",            0, DebugWrite::ReadWrite},
    {RIS,    "UARTRIS",         "Default", 32, "Raw interrupt status(RO)",            0, DebugWrite::ReadWrite},
    {MIS,    "UARTMIS",         "Default", 32, "Masked interrupt status(RO)",         0, DebugWrite::ReadWrite},
    {ICR,    "UARTICR",         "Default", 32, "Interrupt clear(WO)",                 0, DebugWrite::ReadWrite},
    {0xFE0,  "UARTPeriphID[0]", "Default", 8,  "Peripheral Identification Registers", 0x11, DebugWrite::ReadWrite},
    {0xFE4,  "UARTPeriphID[1]", "Default", 8,  "Peripheral Identification Registers", 0x10, DebugWrite::ReadWrite},
    {0xFE8,  "UARTPeriphID[2]", "Default", 8,  "Peripheral Identification Registers", 0x24, DebugWrite::ReadWrite},
    {0xFEC,  "UARTPeriphID[3]", "Default", 8,  "Peripheral Identification Registers", 0x00, DebugWrite::ReadWrite},
    {0xFF0,  "UARTCellID[0]",   "Default", 8,  "Plenar Identification Registers",     0x0D, DebugWrite::ReadWrite},
    {0xFF4,  "UARTCellID[1]",   "Default", 8,  "Plenar Identification Registers",     0xF0, DebugWrite::ReadWrite},
    {0xFF8,  "UARTCellID[2]",   "Default", 8,  "Plenar Identification Registers",     0x05, DebugWrite::ReadWrite},
    {0xFFC,  "UARTCellID[3]",   "Default", 8,  "Plenar Identification Registers",     0xB1, DebugWrite::ReadWrite},
};
// clang-format on

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busslave", &host_blocks::makeBusSlaveFactory,
     &Meridan_NMS::makeParameterFilter<Meridan_NMS::ParameterFilter_busslave_of_WendraSlave_to_QD62_Uart>, nullptr,
     host_blocks::kWindowSize},
    {"clk_divider", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, nullptr},
    {"timer", &Meridan_NMS::makeFactory<Meridan_NMS::ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
};

// Handed to kPolicy as its result code, in contrast to the 1 that readAccess() and writeAccess()
// return.
constexpr std::uint32_t kAbort = 2;

/// Reads of 1, 2 and 4 bytes at a multiple of their width; every write.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {{(1u << 0) | (1u << 1) | (1u << 2), true},
                                                   {Meridan_NMS::AccessWidthRule::kAnyWidth, false},
                                                   pv::Tx_Result(kAbort),
                                                   false};

// With kMax, the bounds of clock_rate and baud_rate: the parameter table limits neither, so
// resetDivisors() has to cope with a baud rate of 0 itself.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

constexpr char const kToggleDescription[] =
    "Start/stop token for any ToggleRUVO source. Argument uses the JSON format:\n"
    "[{ \"start\": \"START-TOKEN\", \"stop\": \"STOP-TOKEN\" }]\n"
    "where 'START-TOKEN/END-TOKEN' are the corresponding start/stop tokens for toggling the trace plugins. Note that "
    "'\\n' will be ignored if at start or end of the token. \n"
    "For additional information, use 'help' as the value of this parameter.";

/// Names a character source and adds its fields: the tick, the character
/// and whether it was lost.
void describeCharacterSource(zg::EventSource<std::uint64_t, std::uint8_t, bool>& source, char const* name,
                             char const* description, char const* character)
{
    source.setName(name);
    source.setDescription(description);
    // The fields follow the order and sizes of the source's template arguments: 8 bytes for the
    // tick, 1 for the character, 1 for the flag. Changing one side alone would mislabel the trace.
    source.addField("tick", "The count of ticks from simulation start that the UART has received.",
                    RUVO::v1::kFieldUnsigned, 8, 0);
    source.addField("char", character, RUVO::v1::kFieldUnsigned, 1, 0);
    source.addField("fifo_overflow", "If true, then the character was lost as the fifo was full.", RUVO::v1::kFieldBool,
                    1, 0);
}

}  // namespace qd62_uart_detail

namespace Meridan_NMS {

// Overrides how the bus slave's "size" parameter is described; the window the child really gets
// comes from its row in kChildren.
ParameterFilter_busslave_of_WendraSlave_to_QD62_Uart::ParameterFilter_busslave_of_WendraSlave_to_QD62_Uart()
{
    findOrAddOverride(overrides, "size") = vexal::VOKAParameterInfo_t(
        0x9000000Fu, "size", vexal::VOKA_PARAM_INT, "Addressable range of device (0 means 2^64)", 0, 0, -1, 0, "0");
}

// Each row binds a parameter to the member that holds it. The ids do not follow the row order:
// revision has 0x1000002B, below clock_rate, yet stands near the end. Text parameters carry 0 for
// both bounds.
GeneratedParameterRow const kQD62UartParameters[] = {
    {0x1000002Cu, "clock_rate", "Clock rate for QD62.", qd62_uart_detail::kMin, qd62_uart_detail::kMax, 14745600,
     "14745600", false, &generatedParameterField<&Component__QD62_Uart::clock_rate>},
    {0x1000002Du, "baud_rate", "Baud rate.", qd62_uart_detail::kMin, qd62_uart_detail::kMax, 38400, "38400", false,
     &generatedParameterField<&Component__QD62_Uart::baud_rate>},
    {0x1000002Eu, "uart_enable",
     "Enable uart when the system starts up. (clock_rate and baud_rate are only valid when this option is enabled.)", 0,
     1, 0, "false", false, &generatedParameterField<&Component__QD62_Uart::uart_enable>},
    {0x1000002Fu, "untimed_fifos", "Ignore the clock rate and transmit/receive serial data immediately", 0, 1, 1,
     "true", false, &generatedParameterField<&Component__QD62_Uart::untimed_fifos>},
    {0x10000030u, "out_file", "Output file to hold data written by the UART (use '-' to send all output to stdout)", 0,
     0, 0, "", false, &generatedParameterField<&Component__QD62_Uart::out_file>},
    {0x10000031u, "in_file", "Input file for data to be read by the UART", 0, 0, 0, "", false,
     &generatedParameterField<&Component__QD62_Uart::in_file>},
    {0x10000032u, "unbuffered_output", "Unbuffered output", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__QD62_Uart::unbuffered_output>},
    {0x10000033u, "in_file_escape_sequence", "Input file escape sequence", 0, 0, 0, "##", false,
     &generatedParameterField<&Component__QD62_Uart::in_file_escape_sequence>},
    {0x10000034u, "shutdown_on_eot",
     "Shutdown simulation when a EOT (ASCII 4) char is transmitted (useful for regression tests when semihosting is "
     "not available)",
     0, 1, 0, "false", false, &generatedParameterField<&Component__QD62_Uart::shutdown_on_eot>},
    {0x10000035u, "shutdown_tag", "Shutdown simulation when a string is transmitted", 0, 0, 0, "", true,
     &generatedParameterField<&Component__QD62_Uart::shutdown_tag>},
    {0x10000036u, "halt", "Halt instead of shutdown for shutdown_on_eot and shutdown_tag", 0, 1, 0, "false", true,
     &generatedParameterField<&Component__QD62_Uart::halt>},
    {0x10000037u, "enable_dc4", "Enable DC4 commands (try echo -e \"help\\024\" in a Linux shell in a serial console)",
     0, 1, 1, "true", true, &generatedParameterField<&Component__QD62_Uart::enable_dc4>},
    {0x1000002Bu, "revision", "Revision to simulate", 0, 0, 0, "r1p4", false,
     &generatedParameterField<&Component__QD62_Uart::revision>},
    {0x10000038u, "flow_ctrl_mask_en",
     "Enable hardware flow control workaround which forcefully disables CTSen and RTSen bits in UARTCR register", 0, 1,
     0, "false", false, &generatedParameterField<&Component__QD62_Uart::flow_ctrl_mask_en>},
    {0x10000039u, "toggle_ruvo", qd62_uart_detail::kToggleDescription, 0, 0, 0, "", false,
     &generatedParameterField<&Component__QD62_Uart::toggle_ruvo>},
};

// The reset values in these rows describe the registers to a viewer; reset() sets the live ones
// separately, so 0x0300 for UARTCR and 0x0012 for UARTIFLS occur in both places.
GeneratedRegisterTable const Component__QD62_Uart::kRegisterTable = {qd62_uart_detail::kRegisters,
                                                                     std::size(qd62_uart_detail::kRegisters)};

GeneratedTypeDescription const Component__QD62_Uart::kType = {
    ComponentType::QD62_Uart,
    "11.23.25",
    "ORVAN Plenar UART(QD62)",
    "SystemIP",
    qd62_uart_detail::kProperties.entries,
    kQD62UartParameters,
    std::size(kQD62UartParameters),
    qd62_uart_detail::kChildren,
    std::size(qd62_uart_detail::kChildren),
    &generatedRegisterTable<Component__QD62_Uart>,
};

// Binds the lifecycle handlers, publishes the ports and wires the clock path. Files, FIFO depth
// and register values are left to init() and reset().
Component__QD62_Uart::Component__QD62_Uart(std::string const& instancePath, zg::SimulationContext* context,
                                           zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, qd62_uart_detail::kChildren), device_(*this, qd62_uart_detail::kPolicy, kNoDiagnostics),
      commands_(*this)
{
    using namespace qd62_uart_detail;
    lineBuffer_.reserve(kLineBufferLimit);
    // Two different names meet here: the constant kLineCut is the length a line is cut to, the
    // message text is the "..." appended to it. sizeof gives 4, the three dots and the terminator.
    flushed_.reserve(kLineCut + sizeof external_system::msg::kLineCut);
    MTDomainSettings domains;
    parseMTDomains(domains);

    // These five handlers replace plain forwarding to the children, so each one has to pass its
    // phase on through children_ itself.
    controlPort().configure.bindMember<&Component__QD62_Uart::configure>(this);
    controlPort().init.bindMember<&Component__QD62_Uart::init>(this);
    controlPort().reset.bindMember<&Component__QD62_Uart::reset>(this);
    controlPort().disconnect.bindMember<&Component__QD62_Uart::disconnect>(this);
    controlPort().terminate.bindMember<&Component__QD62_Uart::terminate>(this);
    children_.bindLifecycle();
    timerCallback_.signal.bindMember<&Component__QD62_Uart::timerSignal>(this);
    // The divided clock reaches the timer directly; this end only listens.
    dividedClock_.setClock.bind(this, [](void*, zg::v1_scheduler::FrequencySource*) {});
    // The source is remembered because it may arrive before configure() has made the retry timer,
    // which then picks it up from referenceSource_. A later change of clock goes straight to the
    // existing timer.
    referenceClock_.setClock.bind(this, [](void* self, zg::v1_scheduler::FrequencySource* source) {
        auto* const uart = static_cast<Component__QD62_Uart*>(self);
        uart->referenceSource_ = source;
        if (uart->retry_ != nullptr)
            uart->retry_->setClock(source);
    });

    publishPorts(*this,
                 {{"wendra", &wendra}, {"serial_out", &serial_out}, {"clk_in_ref", &clk_in_ref}, {"intr", &intr}});
    host_blocks::connectFrameSlave(children_, kBusSlave, wendra, device_.port);
    zg::ComponentBase* divider = children_.child(kClockDivider);
    zg::ComponentBase* timer = children_.child(kTimer);
    // The reference clock feeds the divider, the divider's output feeds the timer, and the timer
    // calls back into timerSignal(). timerControl_ and rate_ are the opposite direction, by which
    // this component starts the timer and sets the divider.
    zg::Port::connectToWithResult(&clk_in_ref, divider->getPort("clk_in"));
    zg::Port::connectToWithResult(&clk_in_ref, &referenceClock_);
    zg::Port::connectToWithResult(divider->getPort("clk_out"), timer->getPort("clk_in"));
    zg::Port::connectToWithResult(divider->getPort("clk_out"), &dividedClock_);
    zg::Port::connectToWithResult(timer->getPort("timer_callback"), &timerCallback_);
    zg::Port::connectToWithResult(&timerControl_, timer->getPort("timer_control"));
    zg::Port::connectToWithResult(&rate_, divider->getPort("rate"));
    bindGeneratedBehaviours(this);
}

Component__QD62_Uart::~Component__QD62_Uart()
{
    // No clock reaches the retry while it goes.
    referenceClock_.disconnectAll();
    retry_.reset();
    closeFiles();
}

// ---- Lifecycle ----

void Component__QD62_Uart::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
    // Made once, and only if there is a scheduler. Without one retry_ stays null, which is why its
    // users test it first.
    if (retry_ == nullptr && getSchedulerInterfaceOrNull() != nullptr) {
        retry_ = std::make_unique<TransmitRetry>(*this, *getSchedulerInterfaceOrNull());
        retry_->setClock(referenceSource_);
    }
}

// Written so that it can run again: trace sources and checkpoint are guarded against a second
// registration, while variant, depth and FIFOs are set afresh.
void Component__QD62_Uart::init()
{
    using namespace qd62_uart_detail;
    deliverPendingMessages();
    commands_.init();
    // Ends any files left from an earlier run; reset() opens them again.
    closeFiles();
    input_.setLineStart();
    if (revision != "r1p3" && revision != "r1p4" && revision != "r1p5" && revision != "sbsa")
        printMessage(kSeverityFatal, external_system::msg::kRevisionNotSupported,
                     zg::instancePathBelowRoot(*this).c_str(), revision.c_str(), kSupportedRevisions);

    zg::VOKABase* const view = getDebugView();
    // The trace keeps pointers to these members, so they are added once for the component's
    // lifetime even if init() is repeated.
    if (view != nullptr && !sourcesRegistered_) {
        sourcesRegistered_ = true;
        describeCharacterSource(characterIn_, "qd62_character_in", "A character was received.",
                                "The character received.");
        describeCharacterSource(characterOutSource_, "qd62_character_out",
                                "A character was written to the UART to output.", "The output character.");
        lineOut_.setName("qd62_line_buffered_out");
        lineOut_.setDescription(
            "The buffered output of character_out.  The buffer is flushed when any control character is received.  "
            "The control characters do not form part of the buffer.  The buffer's size is limited to 255 characters "
            "and truncation is indicated by an appended '...'  ");
        lineOut_.addField("tick",
                          "The count of ticks from simulation start that the UART has received at the point at which "
                          "it receives the control character that flushes the buffer.",
                          RUVO::v1::kFieldUnsigned, 8, 0);
        lineOut_.addField("buffer", "The line buffer.", RUVO::v1::kFieldString, 0, 260);
        view->getComponentTrace().addTraceSource(&characterIn_);
        view->getComponentTrace().addTraceSource(&characterOutSource_);
        view->getComponentTrace().addTraceSource(&lineOut_);
    }

    // Cleared first so that a repeated init() with another revision does not keep the restricted
    // register set.
    sbsa_ = false;
    // terminate() drops the checkpoint object, and an init() after that makes and registers a new
    // one.
    if (view != nullptr && checkpoint_ == nullptr) {
        checkpoint_ = std::make_unique<QD62_UartCP>(view, *this);
        view->registerInterface(kCheckpointInterface, 0, checkpoint_.get());
    }
    // r1p3 and r1p4 have 16-entry FIFOs, r1p5 and sbsa have 32. The identification byte changes
    // with the depth, so software that reads it sees the matching value.
    if (revision == "r1p3" || revision == "r1p4") {
        depth_ = 16;
        periphId2_ = 0x24;
    } else if (revision == "sbsa") {
        sbsa_ = true;
        depth_ = 32;
        periphId2_ = 0x34;
    } else {
        depth_ = 32;
        periphId2_ = 0x34;
    }
    // Capacity is the storage in use, limit the number of entries accepted at the moment. reset()
    // lowers the limit to 1 while the FIFOs are disabled.
    for (UartFifo* fifo : {&rxFifo_, &txFifo_}) {
        fifo->entries.fill(0);
        fifo->capacity = depth_;
        fifo->limit = depth_;
        fifo->clear();
    }
    commands_.setInstance(getTaviInstance());
    children_.init();
}

// Puts the registers into their reset state, restarts the character timer if the UART comes up
// enabled with a divisor, and reopens the files.
void Component__QD62_Uart::reset(int level)
{
    using namespace qd62_uart_detail;
    // Done first, so that the divider rate and timer set further down are applied after those
    // children have been reset.
    children_.reset(level);

    std::uint32_t const d = depth_;
    // Fill levels by 3-bit selector. A depth of 16 gives 2, 4, 8, 12 and 14, a depth of 32 gives
    // 4, 8, 16, 24 and 28; selectors 5 to 7 repeat the highest level and keep every index valid.
    triggerTable_ = {d / 8, d / 4, d / 2, 3 * d / 4, 7 * d / 8, 7 * d / 8, 7 * d / 8, 7 * d / 8};
    ris_ = 0;
    imsc_ = 0;
    lcrh_ = 0;
    fr_ = kFrCts | kFrRxfe | kFrTxfe;
    ibrd_ = 0;
    fbrd_ = 0;
    cr_ = 0x0300;
    // The sbsa variant ignores writes to the control and divisor registers, so it must come up
    // enabled with divisors already worked out from clock_rate and baud_rate.
    if (uart_enable || sbsa_) {
        cr_ = 0x0301;
        std::tie(ibrd_, fbrd_) = resetDivisors();
    }
    // 0x12 holds selector 2 in both fields, which is d / 2 in triggerTable_; the two trigger
    // levels below must agree with it.
    ifls_ = 0x0012;
    rsr_ = 0;
    wordLength_ = 8;
    stopBits_ = 1;
    rxTrigger_ = d / 2;
    txTrigger_ = d / 2;
    // Disabled FIFOs act as a single holding register, hence a limit of 1 in each direction.
    fifoEnabled_ = false;
    rxFifo_.limit = 1;
    txFifo_.limit = 1;
    // Line control writes are ignored here too, so the FIFOs are switched on directly. 0x70 is the
    // matching register value: 8-bit words and the FIFO bit.
    if (sbsa_) {
        flushFifos();
        rxFifo_.limit = d;
        txFifo_.limit = d;
        fifoEnabled_ = true;
        lcrh_ = 0x70;
    }
    overrun_ = 0;
    pendingOverrun_ = 0;
    // Cached copies of control bits; they have to be derived after cr_ has its final value.
    enabled_ = (cr_ & kCrEnable) != 0;
    txEnabled_ = (cr_ & kCrTxEnable) != 0;
    rxEnabled_ = (cr_ & kCrRxEnable) != 0;
    rts_ = true;
    interruptOut_ = false;
    // A zero integer divisor means there is no baud clock, so the timer stays stopped until
    // software writes one.
    if (ibrd_ != 0) {
        // The divider gets its rate before the timer is started on the divided clock.
        setDividerRate();
        if (enabled_)
            timerControl_.set(characterTicks());
    } else {
        timerControl_.cancel();
    }
    if (retry_ != nullptr)
        retry_->cancel();
    // Opening for writing truncates, so each reset starts the output file from empty.
    closeFiles();
    openFiles();
    configureToggle();
    tagIndex_ = 0;
    // The tag is copied and its index zeroed together, so an index into the old text is not
    // carried over to a new one.
    tagInUse_ = shutdown_tag;
    commands_.reset();
}

// The timers are stopped before the children are disconnected, so that no scheduled callback is
// left pending on them.
void Component__QD62_Uart::disconnect()
{
    timerControl_.cancel();
    if (retry_ != nullptr)
        retry_->cancel();
    children_.disconnect();
}

void Component__QD62_Uart::terminate()
{
    closeFiles();
    if (checkpoint_ != nullptr) {
        // The view was given a raw pointer to the checkpoint, so it is unregistered before the
        // object is destroyed.
        if (getDebugView() != nullptr)
            getDebugView()->unregisterInterface(qd62_uart_detail::kCheckpointInterface);
        checkpoint_.reset();
    }
    children_.terminate();
}

// Expects closeFiles() to have run: output_ is overwritten without being closed.
void Component__QD62_Uart::openFiles()
{
    namespace text = external_system::msg;
    if (!out_file.empty()) {
        // "-" borrows the process's standard output; any other name is a file created or truncated
        // in binary mode. On failure an error is printed and output_ stays null.
        output_ = out_file == "-" ? stdout : std::fopen(out_file.c_str(), "wb");
        if (output_ == nullptr)
            printMessage(kSeverityError, text::kCannotOpenOutput, getName().c_str(), out_file.c_str());
    }
    if (!in_file.empty() && !input_.open(in_file))
        printMessage(kSeverityError, text::kCannotOpenInput, getName().c_str(), in_file.c_str());
}

void Component__QD62_Uart::closeFiles()
{
    if (output_ != nullptr) {
        // Standard output belongs to the whole process, so it is flushed and not closed.
        if (output_ == stdout)
            std::fflush(stdout);
        else
            std::fclose(output_);
        // Nulling the pointer makes repeated calls harmless; init(), reset(), terminate() and the
        // destructor all come through here.
        output_ = nullptr;
    }
    input_.close();
}

void Component__QD62_Uart::configureToggle()
{
    namespace text = external_system::msg;
    std::string const path = getHierarchicalName();
    // A request for the help text prints it, asks the view to end the simulation and skips the
    // configuration, since "help" is not a token list.
    if (toggle_ruvo == "help") {
        printMessage(kSeverityInfo, text::kToggleHelp, path.c_str(), ToggleInterface::ToggleRUVOControl::helpText(),
                     path.c_str());
        if (getDebugView() != nullptr)
            getDebugView()->forwardSimShutdown();
        return;
    }
    if (toggle_ruvo.empty())
        return;
    // Stays null without a simulation context or global interface, and is passed on like that.
    zg::ComponentRegistry* registry = nullptr;
    if (getSimulationContext() != nullptr && getSimulationContext()->getGlobalInterface() != nullptr)
        registry = static_cast<zg::ComponentRegistry*>(
            getSimulationContext()->getGlobalInterface()->ObtainInterface(zg::ComponentRegistry::IFNAME(), 0, nullptr));
    // The first text holds warnings and the second errors; both may be present, and an empty one
    // prints nothing.
    std::pair<std::string, std::string> const reports = toggle_.configure(toggle_ruvo, registry);
    if (!reports.first.empty())
        printMessage(kSeverityWarning, text::kToggleWarnings, path.c_str(), reports.first.c_str());
    if (!reports.second.empty())
        printMessage(kSeverityError, text::kToggleErrors, path.c_str(), reports.second.c_str(), path.c_str());
}

// ---- Registers ----

pv::Tx_Result Component__QD62_Uart::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/, std::uint64_t& value,
                                               bool /*debug*/)
{
    // Rounds down to the containing word, so a byte read at 0xFE6 is answered from 0xFE4.
    value = registerRead(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__QD62_Uart::writeAccess(std::uint64_t offset, std::uint32_t value,
                                                pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    // Without this test the cast would drop the upper half, and a write at 0x100000040 would land
    // on offset 0x40. Such a write has no effect but still returns 1.
    if (offset <= 0xFFFFFFFFu)
        registerWrite(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

// A normal read of the data register takes a character out of the FIFO. Here the last character
// written or read is shown instead, so that looking at the register does not consume input.
std::uint32_t Component__QD62_Uart::debugReadRegister(std::uint32_t offset)
{
    return offset == qd62_uart_detail::DR ? lastData_ : registerRead(offset);
}

// Reading the data register has side effects through readData(); the other cases only report
// state. In the sbsa variant IBRD, FBRD, LCR_H, CR, IFLS and MIS read as 0, while IMSC and RIS
// keep their values.
std::uint32_t Component__QD62_Uart::registerRead(std::uint32_t offset)
{
    using namespace qd62_uart_detail;
    switch (offset) {
    case DR:
        return readData();
    case RSR:
        // The status bits of the last character read sit above its 8 data bits and are shifted
        // down. Mask 0xF7 leaves out bit 3, so that overrun is reported from overrun_ and not from
        // the character. A word of 0x0241 gives 0x02 when overrun_ is 0.
        return ((std::uint32_t{rsr_} >> 8) & 0xF7u) | (std::uint32_t{overrun_} >> 8);
    case FR:
        return fr_;
    case IBRD:
        return sbsa_ ? 0 : ibrd_;
    case FBRD:
        return sbsa_ ? 0 : fbrd_;
    case LCR_H:
        return sbsa_ ? 0 : lcrh_;
    case CR:
        // Bit 11 shows the request-to-send output, which is active low.
        return sbsa_ ? 0 : std::uint32_t{cr_} | (rts_ ? 0u : kCrRts);
    case IFLS:
        return sbsa_ ? 0 : ifls_;
    case IMSC:
        return imsc_;
    case RIS:
        return ris_;
    case MIS:
        return sbsa_ ? 0 : ris_ & imsc_;
    default:
        // For 0xFF4 the index is (0xFF4 - 0xFE0) / 4 = 5. The bounds and the multiple-of-4 test
        // keep the index within the eight entries.
        if (offset >= PeriphID0 && offset <= CellID3 && offset % 4 == 0)
            return offset == 0xFE8 ? periphId2_ : kIdentification[(offset - PeriphID0) / 4];
        return 0;
    }
}

// Offsets must match exactly. Those without a case, among them the flag, raw and masked status and
// identification registers, ignore the write.
void Component__QD62_Uart::registerWrite(std::uint32_t offset, std::uint32_t value)
{
    using namespace qd62_uart_detail;
    switch (offset) {
    case DR:
        writeData(value);
        break;
    // The value does not matter: any write clears both the character errors and the overrun.
    case RSR:
        rsr_ = 0;
        overrun_ = 0;
        break;
    case IBRD:
        if (!sbsa_) {
            ibrd_ = static_cast<std::uint16_t>(value);
            updateBaudRate();
        }
        break;
    case FBRD:
        if (!sbsa_) {
            // Eight bits are stored and read back, but setDividerRate() uses the low six.
            fbrd_ = static_cast<std::uint8_t>(value);
            updateBaudRate();
        }
        break;
    case LCR_H:
        writeLineControl(value);
        break;
    case CR:
        writeControl(value);
        break;
    case IFLS:
        if (!sbsa_) {
            ifls_ = static_cast<std::uint16_t>(value);
            // Bits 5 to 3 select the receive level and bits 2 to 0 the transmit level. With a
            // depth of 32, a value of 0x21 gives selectors 4 and 1, so 28 and 8 entries.
            rxTrigger_ = triggerTable_[(value >> 3) & 7];
            txTrigger_ = triggerTable_[value & 7];
        }
        break;
    case IMSC:
        imsc_ = value;
        // A new mask can raise the line for a status already pending, or drop it, without any
        // change in ris_.
        updateInterrupt();
        break;
    case ICR:
        // Write one to clear: with ris_ at 0x30, writing 0x10 leaves 0x20.
        ris_ &= ~value;
        updateInterrupt();
        break;
    default:
        break;
    }
}

// Queues the character if there is room and hands it to characterOut() in either case, with a flag
// telling whether the FIFO had to refuse it.
void Component__QD62_Uart::writeData(std::uint32_t value)
{
    using namespace qd62_uart_detail;
    lastData_ = value;
    // Tested before the push, as the push itself may fill the FIFO.
    bool const lost = !txFifo_.belowLimit();
    if (!lost) {
        txFifo_.push(value);
        fr_ = static_cast<std::uint16_t>((fr_ & ~kFrTxfe) | kFrBusy);
        // The transmit interrupt asks for more data, so it is withdrawn once the fill level passes
        // the trigger. At depth 16 with the reset trigger of 8, the ninth queued character does
        // it; with FIFOs disabled any character does.
        if (!fifoEnabled_ || txFifo_.count > txTrigger_) {
            ris_ &= ~kRisTx;
            updateInterrupt();
        }
        if (txFifo_.count == txFifo_.limit)
            fr_ |= kFrTxff;
    }
    characterOut(value, lost);
    // Untimed mode does the timer's work at once, after the character has been queued and passed
    // on.
    if (untimed_fifos)
        characterTick();
}

// Takes the oldest received character with its status bits. An empty FIFO gives 0 and leaves
// flags, status and interrupts alone.
std::uint32_t Component__QD62_Uart::readData()
{
    using namespace qd62_uart_detail;
    std::uint32_t result = 0;
    if (rxFifo_.count != 0) {
        result = rxFifo_.pop() & 0xFFFFu;
        // Keeps the status of this character for a following read of the receive status register.
        rsr_ = static_cast<std::uint16_t>(result);
        fr_ &= static_cast<std::uint16_t>(~kFrRxff);
        // The timeout interrupt reports characters left waiting, so it ends with the last of them.
        if (rxFifo_.count == 0) {
            ris_ &= ~kRisTimeout;
            fr_ |= kFrRxfe;
            updateInterrupt();
        }
        // The receive interrupt holds while the level is at or above the trigger: with a trigger
        // of 8, the read that leaves 7 clears it. The same point reasserts request-to-send if the
        // hardware controls it.
        if (!fifoEnabled_ || rxFifo_.count < rxTrigger_) {
            ris_ &= ~kRisRx;
            updateInterrupt();
            if ((cr_ & kCrRtsEn) != 0)
                setRts(true);
        }
    }
    lastData_ = result;
    // The result is already in a local variable, so whatever this tick moves cannot change the
    // value returned.
    if (untimed_fifos)
        characterTick();
    return result;
}

void Component__QD62_Uart::writeControl(std::uint32_t value)
{
    using namespace qd62_uart_detail;
    if (sbsa_)
        return;
    // The mask drops bits 14 and 15, so 0xC301 is stored as 0x0301. They also read back as 0, and
    // readData() then finds flow control off.
    cr_ = static_cast<std::uint16_t>(flow_ctrl_mask_en ? value & 0x3FFFu : value);
    rxEnabled_ = (cr_ & kCrRxEnable) != 0;
    txEnabled_ = (cr_ & kCrTxEnable) != 0;
    bool const enable = (cr_ & kCrEnable) != 0;
    // The timer is touched when the enable bit changes; rewriting the same value does not disturb
    // a character in progress. enabled_ must keep its old value until after this comparison.
    if (enabled_ && !enable)
        timerControl_.cancel();
    else if (!enabled_ && enable)
        timerControl_.set(characterTicks());
    enabled_ = enable;
    setRts((cr_ & kCrRtsEn) == 0);
}

void Component__QD62_Uart::writeLineControl(std::uint32_t value)
{
    if (sbsa_)
        return;
    lcrh_ = static_cast<std::uint8_t>(value);
    // Bits 6 and 5 encode 5 to 8 data bits: 0x70 holds 3 there, giving 8, with one stop bit and
    // the FIFOs enabled.
    wordLength_ = static_cast<std::uint8_t>(((value >> 5) & 3u) + 5u);
    stopBits_ = (value & 0x08u) != 0 ? 2 : 1;
    // The new word length and stop bits are in place before this call, which may restart the timer
    // with characterTicks().
    updateBaudRate();
    setFifoEnable((value & 0x10u) != 0);
}

// Applies changed divisors at once. While the UART is disabled the rate is set but the timer is
// left for writeControl() to start.
void Component__QD62_Uart::updateBaudRate()
{
    if (ibrd_ == 0) {
        timerControl_.cancel();
        return;
    }
    setDividerRate();
    if (enabled_)
        timerControl_.set(characterTicks());
}

void Component__QD62_Uart::setDividerRate()
{
    // The ratio is 64 / ((64 * integer + fraction) * 16), which keeps the fraction in 64ths exact.
    // Divisors 24 and 0 give 64 / 24576, turning 14745600 Hz into 38400 Hz, one tick per bit. The
    // largest divisors give about 67 million, which fits 32 bits.
    rate_.set(64, ((std::uint32_t{ibrd_} * 64u) + (fbrd_ & 0x3Fu)) * 16u);
}

std::pair<std::uint16_t, std::uint8_t> Component__QD62_Uart::resetDivisors() const
{
    // Avoids dividing by zero; the zero integer divisor then keeps the timer stopped in reset().
    if (baud_rate == 0)
        return {0, 0};
    std::uint64_t const clock = clock_rate;
    std::uint64_t const sixteenBaud = std::uint64_t{16} * baud_rate;
    // The remainder scaled to 128ths, one bit more than the register's 64ths, so that the return
    // line can round by adding the lowest bit. For 24000000 Hz and 115200 baud the remainder is
    // 38400, f is 2, and the divisors are 13 and 1.
    std::uint64_t const f = ((clock % sixteenBaud) * 8) / baud_rate;
    return {static_cast<std::uint16_t>(clock / sixteenBaud), static_cast<std::uint8_t>((f >> 1) + (f & 1))};
}

// Flushes on a change of mode, so writing line control again with the same FIFO bit keeps queued
// characters. The flush comes before the new limit, which could otherwise be lower than the number
// of entries held.
void Component__QD62_Uart::setFifoEnable(bool enable)
{
    if (enable && !fifoEnabled_) {
        flushFifos();
        rxFifo_.limit = depth_;
        txFifo_.limit = depth_;
    } else if (!enable && fifoEnabled_) {
        flushFifos();
        rxFifo_.limit = 1;
        txFifo_.limit = 1;
    }
    fifoEnabled_ = enable;
}

void Component__QD62_Uart::flushFifos()
{
    using namespace qd62_uart_detail;
    rxFifo_.clear();
    txFifo_.clear();
    fr_ = static_cast<std::uint16_t>((fr_ & ~(kFrBusy | kFrTxff | kFrRxff)) | kFrRxfe | kFrTxfe);
    setRts(true);
    // The receive and timeout conditions end with the data they described; the transmit status is
    // left as it was.
    ris_ &= ~(kRisRx | kRisTimeout);
    updateInterrupt();
}

// Changes one modem line and sends the rest back as the terminal reported them. rts_ is kept even
// without a terminal, as the control register shows it.
void Component__QD62_Uart::setRts(bool level)
{
    using namespace qd62_uart_detail;
    std::uint8_t const modem = modemLines();
    rts_ = level;
    if (!serial_out.signalsSet.getPeers().empty())
        serial_out.signalsSet(
            static_cast<std::uint8_t>((modem & ~kModemRequestToSend) | (level ? kModemRequestToSend : 0)));
}

// Call after changing ris_ or imsc_. The output is a level that is driven on a change alone, so
// repeated calls cost nothing: a second pending source, or clearing one of two, leaves the line
// set.
void Component__QD62_Uart::updateInterrupt()
{
    bool const pending = (ris_ & imsc_) != 0;
    if (pending == interruptOut_)
        return;
    interruptOut_ = pending;
    host_blocks::drive(intr, pending ? zg::Signal::Set : zg::Signal::Clear);
}

// Without a terminal the line accepts every character and reports nothing
// else, so that output still reaches the output file.
std::uint8_t Component__QD62_Uart::modemLines()
{
    if (serial_out.signalsGet.getPeers().empty())
        return qd62_uart_detail::kModemClearToSend;
    return serial_out.signalsGet();
}

}  // namespace Meridan_NMS
