#ifndef PLATFORM_BOARD_DEVICES_WATCHDOGCORE_H
#define PLATFORM_BOARD_DEVICES_WATCHDOGCORE_H

#include "Framework/components/ports/GeneratedPorts.h"

#include <cstdint>

class FennickComponent;

namespace board_devices {

/// The count, interrupt, reset side and lock that the board's and the
/// external system's watchdogs share; each keeps its own registers,
/// identification words and reset around it. The count lives in the owner's
/// clock timer, reached through `timer`; its expiry calls expire(). The
/// first expiry raises the interrupt, one while the interrupt is still raw
/// pending raises the reset side: "reset_out", or with `simhalt` a stop of
/// the simulation, asked again at every update while reset enable and
/// pending both hold. Simulation thread; allocates nothing.
class WatchdogCore
{
public:
    /// What a write to the lock register must carry to unlock, unless the
    /// owner has a setting of its own.
    static constexpr std::uint32_t kUnlockKey = 0x55AA0D70u;

    /// The references outlive the core; `simhalt` is read at every update.
    WatchdogCore(FennickComponent& owner, Meridan_NMS::Signal_63& irqOut, Meridan_NMS::Signal_63& resetOut,
                 Meridan_NMS::TimerControl_63& timer, bool const& simhalt);

    /// Load value all ones, every flag clear; the timer and outputs untouched.
    void clear();
    /// Restarts the count from the load value; a load value of 0 stops it
    /// and raises the interrupt at once.
    void restartCount();
    /// The count ran out; the ticks until the next expiry (the load value).
    std::uint32_t expire();
    void updateInterrupt();
    void updateResetSide();

    /// The load register: stores and restarts the count.
    void writeLoad(std::uint32_t value);
    /// The control register: bit 0 interrupt enable (0 stops the count, a
    /// rise restarts it), bit 1 reset enable; both outputs updated.
    void writeControl(std::uint32_t value);
    /// The interrupt clear register: raw interrupt and reset pending
    /// cleared, the count restarted while the interrupt is enabled.
    void clearInterrupt();
    /// The lock register: `key` unlocks, any other value locks.
    void writeLock(std::uint32_t value, std::uint32_t key) { locked = value != key; }

    std::uint32_t control() const { return (interruptEnable ? 1u : 0u) | (resetEnable ? 2u : 0u); }
    std::uint32_t maskedInterrupt() const { return rawInterrupt && interruptEnable ? 1u : 0u; }
    /// Ticks to the next expiry; 0 while the count is stopped.
    std::uint32_t value() { return timer_.remaining(); }

    std::uint32_t load = 0xFFFFFFFFu;
    bool rawInterrupt = false;
    bool interruptEnable = false;
    bool resetPending = false;
    bool resetEnable = false;
    bool locked = false;

private:
    FennickComponent& owner_;
    Meridan_NMS::Signal_63& irqOut_;
    Meridan_NMS::Signal_63& resetOut_;
    Meridan_NMS::TimerControl_63& timer_;
    bool const& simhalt_;
};

}  // namespace board_devices

#endif
