#ifndef STAND_INS_ZENTRA_INPUTRECORDER_H
#define STAND_INS_ZENTRA_INPUTRECORDER_H

#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq {
class VOKAInterface;
}

namespace zentra_standin {

/// What reached one input port of a model: the last value (all ones before
/// the first call) and the number of calls. The port's behaviour is bound to
/// one of the record* members. Simulation thread; allocates nothing per call.
struct InputRecord
{
    std::string name;
    std::uint32_t bits = 32;
    std::uint64_t last = ~std::uint64_t{0};
    std::uint64_t count = 0;

    void recordSignal(zg::Signal::State state)
    {
        last = static_cast<std::uint64_t>(state);
        ++count;
    }
    void recordValue(unsigned int value)
    {
        last = value;
        ++count;
    }
    void recordValue64(unsigned long long value)
    {
        last = value;
        ++count;
    }
};

/// The input records of one model, shown on its debug view as the read-only
/// register group "Inputs": per port "<port>" (its width: 32 bits for signal
/// and value ports, 64 for 64-bit values) and "<port>.count". The group is
/// added after any other group of the view and reads through callbacks of
/// its own, so it leaves the view's hooks to the core. Elaborating thread
/// builds it; the view reads it on the simulation thread.
class InputRecorder
{
public:
    /// A new record for the port `name`, `bits` wide; stays at its address.
    InputRecord& add(std::string name, std::uint32_t bits);
    /// Adds the group to `view`; call once, after every add.
    void describe(tq::VOKAInterface& view);

    std::vector<std::unique_ptr<InputRecord>> const& records() const { return records_; }

private:
    std::vector<std::unique_ptr<InputRecord>> records_;
};

}  // namespace zentra_standin

#endif
