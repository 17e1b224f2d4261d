#include "Framework/zg/serialization/JSONValue.h"
#include "models/counter_module/MemoryMappedCounterModule.h"
#include "models/counter_module/Messages.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace counter_checkpoint_detail {

namespace msg = MemoryMappedCounterModule_msg;

/// Moves a member that older streams lack: when reading a stream without
/// it, the value is left alone and false is returned.
bool optionalField(cp::SerializationInterface& stream, char const* name, std::uint32_t& value)
{
    try {
        stream.field(name, &value);
        return true;
    } catch (zg::JSONValue::OutOfRange const&) {
        return false;
    }
}

/// Moves an array of points. Saving writes `points`; reading replaces them
/// with the elements the stream holds, one by one, so that nothing is sized
/// from a count before its elements have been read.
void pointArray(cp::SerializationInterface& stream, char const* name, std::vector<std::uint64_t>& points)
{
    if (stream.isSaving()) {
        stream.start_array(name, nullptr);
        for (std::uint64_t point : points)
            stream.field(nullptr, &point);
        stream.end_array(name);
        return;
    }
    std::uint64_t count = 0;
    stream.start_array(name, &count);
    points.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t point = 0;
        stream.field(nullptr, &point);
        points.push_back(point);
    }
    stream.end_array(name);
}

/// Hands a timer the one text of its state that was read earlier, so that a
/// timer changes only once the whole stream has been read.
class TimerStateReplay : public cp::SerializationInterface
{
public:
    explicit TimerStateReplay(std::string text) : text_(std::move(text)) {}
    void field(char const*, std::string* value) override { *value = text_; }
    bool isSaving() override { return false; }
    // A timer's state is one text; nothing else is asked for.
    void reportMessage(char const*) override {}
    void field(char const*, bool*) override { unexpected(); }
    void field(char const*, double*) override { unexpected(); }
    void field(char const*, int64_t*) override { unexpected(); }
    void field(char const*, int32_t*) override { unexpected(); }
    void field(char const*, int16_t*) override { unexpected(); }
    void field(char const*, int8_t*) override { unexpected(); }
    void field(char const*, uint64_t*) override { unexpected(); }
    void field(char const*, uint32_t*) override { unexpected(); }
    void field(char const*, uint16_t*) override { unexpected(); }
    void field(char const*, uint8_t*) override { unexpected(); }
    void start_object(char const*) override { unexpected(); }
    void end_object(char const*) override { unexpected(); }
    void start_array(char const*, uint64_t*) override { unexpected(); }
    void end_array(char const*) override { unexpected(); }

private:
    [[noreturn]] static void unexpected() { throw zg::JSONValue::SerializationException(msg::kCpTimerState); }

    std::string text_;
};

/// Saves a timer's state at once; when reading, keeps its text for later.
void timerState(cp::SerializationInterface& stream, char const* name, zg::ClockTimer64& timer, std::string& text)
{
    if (stream.isSaving())
        timer.serialize(name, &stream);
    else
        stream.field(name, &text);
}

}  // namespace counter_checkpoint_detail

using namespace counter_checkpoint_detail;

MemoryMappedCounterModule::MemoryMappedCounterModuleCP::MemoryMappedCounterModuleCP(vexal::Plexon* debugView,
                                                                                    MemoryMappedCounterModule& module)
    : cp::BaseCheckpoint(debugView), module_(&module)
{
}

MemoryMappedCounterModule::MemoryMappedCounterModuleCP::~MemoryMappedCounterModuleCP() = default;

void MemoryMappedCounterModule::MemoryMappedCounterModuleCP::serializeComponent(cp::StreamInterface*, bool restoring)
{
    MemoryMappedCounterModule& m = *module_;
    cp::SerializationInterface& root = *openStream(msg::kCpRoot);
    // Read into copies: the module and its timers change only once the whole
    // stream has been read.
    std::uint32_t cntcr = m.CNTCR_;
    std::uint32_t cntsr = m.CNTSR_;
    std::uint32_t cntfid0 = m.CNTFID0_;
    std::uint32_t cntscr = m.CNTSCR_;
    std::uint32_t activeScale = m.activeScale_;
    std::uint64_t saved = m.savedcountvalue_;
    std::uint64_t low = m.lowwatermark_;
    std::vector<std::uint64_t> signalPoints = sortedPoints(m.signal_.points);
    std::vector<std::uint64_t> eventPoints = sortedPoints(m.event_.points);

    root.start_object(msg::kCpRegisters);
    root.field(msg::kCpCntcr, &cntcr);
    root.field(msg::kCpCntsr, &cntsr);
    root.field(msg::kCpCntfid0, &cntfid0);
    bool const hasScale = optionalField(root, msg::kCpCntscr, cntscr);
    bool const hasActiveScale = optionalField(root, msg::kCpActiveScale, activeScale);
    root.end_object(msg::kCpRegisters);

    root.start_object(msg::kCpInternal);
    root.field(msg::kCpSavedCount, &saved);
    root.field(msg::kCpLowWatermark, &low);
    std::string timers[3];
    timerState(root, msg::kCpTimer, m.timer_, timers[0]);
    timerState(root, msg::kCpSignalTimer, m.signalTimer_, timers[1]);
    timerState(root, msg::kCpEventTimer, m.eventTimer_, timers[2]);
    pointArray(root, msg::kCpSignalPoints, signalPoints);
    pointArray(root, msg::kCpEventPoints, eventPoints);
    root.end_object(msg::kCpInternal);

    if (!restoring)
        return;
    zg::ClockTimer64* const simulated[3] = {&m.timer_, &m.signalTimer_, &m.eventTimer_};
    char const* const names[3] = {msg::kCpTimer, msg::kCpSignalTimer, msg::kCpEventTimer};
    for (int i = 0; i < 3; ++i) {
        TimerStateReplay replay(timers[i]);
        simulated[i]->serialize(names[i], &replay);
    }
    m.CNTCR_ = cntcr;
    m.CNTSR_ = cntsr;
    m.CNTFID0_ = cntfid0;
    if (hasScale)
        m.CNTSCR_ = cntscr;
    m.activeScale_ = hasActiveScale ? activeScale : kScaleOne;
    m.counterEnabled_ = (cntcr & 1) != 0;
    m.savedcountvalue_ = saved;
    m.lowwatermark_ = low;
    m.sampledCount_ = 0;
    fillHeap(m.signal_.points, signalPoints);
    fillHeap(m.event_.points, eventPoints);
}
