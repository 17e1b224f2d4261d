#ifndef PLATFORM_BOARD_DEVICES_PS2KEYBOARD_H
#define PLATFORM_BOARD_DEVICES_PS2KEYBOARD_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "platform/board_devices/PS2Types.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace Meridan_NMS {

/// The board's PS/2 keyboard: key presses and releases from "keyboard"
/// become scan codes of the current set (1, 2 or 3), queued and delivered
/// one byte at a time to the host on "ps2" whenever the host leaves the line
/// idle, paced by the child "ps2_clocktimer" on "clk_in". Command bytes the
/// host sends are fetched and answered as a keyboard answers them; an
/// answer replaces whatever was waiting.
///
/// Built on the elaborating thread; key events, line states and timer calls
/// run on the simulation thread.
class Component__PS2Keyboard : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    /// Bytes the output ring holds; one slot stays free.
    static constexpr std::size_t kQueueSize = 128;
    /// Ticks of "clk_in" before a byte goes out on an idle line, and before
    /// a byte the host requests to send is fetched.
    static constexpr std::uint32_t kSendTicks = 8;
    static constexpr std::uint32_t kFetchTicks = 64;

    Component__PS2Keyboard(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__PS2Keyboard() override;

    ClockSignal_63 clk_in;
    PS2Data_63 ps2;
    KeyboardStatus_63 keyboard;

    void keyDown(ATKeyCode key);
    void keyUp(ATKeyCode key);
    /// The host's line state.
    void setClockData(ps2clockdata_state state);
    /// The timer's call: fetches a byte the host requested to send and sends
    /// the oldest waiting byte on an idle line; the ticks until the next call
    /// (0 for none).
    std::uint32_t timerSignal();

private:
    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void clearState();
    void buildTables();
    /// The key's code in the current set: the second byte of a two-byte
    /// code in `code`, and whether 0xE0 leads it; false for no code.
    bool codeOf(ATKeyCode key, std::uint8_t& code, bool& extended) const;
    /// Appends a group of 1 to 3 bytes whole or not at all.
    void queue(std::uint8_t const* bytes, std::size_t count);
    void queue(std::initializer_list<std::uint8_t> bytes) { queue(bytes.begin(), bytes.size()); }
    void command(std::uint8_t byte);

    CompositionChildren children_;
    TimerCallback_63 timerCallback_;
    /// Reaches the child's timer_control.
    TimerControl_63 timerControl_;

    std::uint8_t ring_[kQueueSize] = {};
    std::uint8_t count_ = 0;
    std::uint8_t writeIndex_ = 0;
    std::uint8_t readIndex_ = 0;
    bool hostRequest_ = false;
    bool idle_ = false;
    bool lineKnown_ = false;
    std::uint32_t nextInterval_ = 0;
    bool handlerRunning_ = false;
    std::uint8_t scanCodeSet_ = 2;
    std::uint8_t argumentState_ = 0;
    std::uint8_t lastCommand_ = 0;
    std::uint8_t lastSent_ = 0;
    /// Per set: the first byte of each key's code (0xE0 for a two-byte code,
    /// 0 for none) and the second byte of a two-byte code.
    std::uint8_t primary_[3][kATKeyCodeCount] = {};
    std::uint8_t second_[3][kATKeyCodeCount] = {};
};

/// Makes PS/2 keyboards; describes the keyboard and then its child
/// ps2_clocktimer.
class PS2Keyboard_ComponentFactoryClass final : public GeneratedComponentFactory<Component__PS2Keyboard>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new PS2Keyboard_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
