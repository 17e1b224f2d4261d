#ifndef PLATFORM_VISUALISATION_VISEVENTRECORDER_H
#define PLATFORM_VISUALISATION_VISEVENTRECORDER_H

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "platform/display/VisEvent.h"
#include "platform/visualisation/VisRecordingFile.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Meridan_NMS {

/// Records the user's input events at the display window into a recording
/// file and plays a recording back in a later run at the simulated times it
/// was made. Recording ("recordingFileName") and playback
/// ("playbackFileName") are independent; an empty name turns either off.
///
/// Time comes from the recorder's own 1 Hz master clock: the recording clock
/// runs at "recordingTimeBase" ticks per second (at most kMaxRecordingRate), the playback clock at the
/// rate of the playback file's T record. Timers run at most
/// kMaxTimerInterval ticks at a time; a longer gap takes several periods.
///
/// Every record is one open-append-close of the file (created 0600, never
/// through a link), so a recording is complete up to the last event however
/// the run ends. The playback file is read whole at each reset.
///
/// All behaviours run on the simulation thread, one at a time; the playback
/// timer's callback on its scheduler thread under the scheduler. No locks.
class Component__VisEventRecorder : public FennickComponent, private visrec::ReaderClient
{
public:
    static GeneratedTypeDescription const kType;
    /// The longest timer period, in ticks.
    static constexpr std::uint32_t kMaxTimerInterval = 0x40000000u;
    /// The instruction-count differences that pass without a message.
    static constexpr std::int64_t kTolerance = 300;
    /// The fastest recording clock: one tick per picosecond, the finest step
    /// of simulated time. A faster one would only run the recording timer
    /// millions of times per simulated millisecond, stalling the run.
    static constexpr std::uint64_t kMaxRecordingRate = 1000000000000ull;

    /// The recording clock's rate for a recordingTimeBase: the value itself,
    /// or kMaxRecordingRate for a negative or larger one. The T record
    /// states it, so that playback keeps to the recorded times.
    static std::uint64_t recordingRate(std::int64_t timeBase);

    Component__VisEventRecorder(std::string const& instancePath, zg::SimulationContext* context,
                                zg::Params const& params);
    ~Component__VisEventRecorder() override;

    /// The instruction counter of the processor the events are checked
    /// against.
    InstructionCount_63 ticks;
    /// getEvent, putEvent and registerVisRegion here; processEvents on the
    /// window component.
    VisEventRecorderProtocol_63 control;

    // Parameters.
    std::string recordingFileName;
    std::string playbackFileName;
    std::uint64_t recordingTimeBase = 100000000;
    std::uint32_t verbose = 0;
    bool checkInstructionCount = true;

    /// Fills `event` with the next played-back event due now; false, with
    /// the event zero-filled, when playback is off or nothing is due.
    bool getEvent(VisEvent* event);
    /// Records one event; null and "None" events are ignored.
    void putEvent(VisEvent const* event);
    /// Pairs `name` and `region` both ways, replacing earlier pairings.
    void registerVisRegion(VisRegion* region, char const* name);

    /// The timers' callbacks: the next interval in ticks (0: stopped).
    std::uint32_t playbackTimerCallback();
    std::uint32_t recordingTimerCallback();

    /// Read-only views for tests and tools.
    bool recordingOn() const { return recording_; }
    bool playbackOn() const { return playback_; }
    std::vector<visrec::PlaybackEntry> const& playbackList() const { return entries_; }

private:
    void configure(zg::Params const& params);
    void init();
    void reset(int level);
    void terminate();

    void initRecording();
    void initPlayback();
    std::uint64_t currentRecordingTime();
    std::uint32_t scheduleNextPlayback();
    /// One open-write-close; turns recording off, with its message, when the
    /// file will not open or not take the whole text.
    void appendToFile(std::string const& text, bool truncate);
    /// The E record of an entry for a message: no line feed.
    std::string const& describe(std::uint64_t stamp, std::uint64_t instructions, VisEvent const& event);
    char const* regionName(VisRegion* region) const;
    bool verboseAtLeast(std::uint32_t level) const { return verbose >= level; }
    /// The recorder's path below the top component, as its messages and
    /// the H record name it.
    std::string const& path();

    // visrec::ReaderClient
    void readerMessage(std::string const& text, std::int32_t severity) override;
    bool findRegion(std::string const& name, VisRegion*& region) override;
    void setTimeBase(std::uint64_t ticksPerSecond) override;
    bool wantsNotes() const override { return verbose != 0; }

    /// recordingDivider's mul, as the child's parameters take it.
    std::string recordingMul_;
    ForcedParameter recordingForced_[2];
    std::array<CompositionChildRow, 5> rows_;
    CompositionChildren children_;

    TimerCallback_63 playbackCallback_;
    TimerControl_63 playbackControl_;
    TimerCallback_63 recordingCallback_;
    TimerControl_63 recordingControl_;
    ClockRateControl_63 rate_;

    bool recording_ = false;
    bool playback_ = false;
    std::uint32_t maxInterval_ = kMaxTimerInterval;
    std::uint64_t accumulatedTicks_ = 0;
    std::uint64_t lastStamp_ = 0;

    std::map<std::string, VisRegion*> regionsByName_;
    std::map<VisRegion*, std::string> namesByRegion_;

    std::vector<visrec::PlaybackEntry> entries_;
    std::uint32_t nextIndex_ = 0;
    std::uint64_t currentStamp_ = 0;
    std::uint64_t targetStamp_ = 0;
    std::uint64_t remainingWait_ = 0;
    std::int64_t lowestDiff_ = -kTolerance;
    std::int64_t highestDiff_ = kTolerance;

    std::string path_;
    std::string line_;
    std::string described_;
};

/// Makes event recorders; describes the recorder and then its five clock
/// children (the dividers' "mul" hidden).
class VisEventRecorder_ComponentFactoryClass final : public GeneratedComponentFactory<Component__VisEventRecorder>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new VisEventRecorder_ComponentFactoryClass; }
};

/// What the recorder shows of a clock divider child whose "mul" it sets
/// itself: "mul" hidden, the rest as the divider publishes it. The two named
/// filters derive from it and add nothing.
class DividerMultiplierFilter : public ParameterFilter
{
public:
    DividerMultiplierFilter();
    ~DividerMultiplierFilter() override;
};

class ParameterFilter_playbackDivider_of_ClockDivider_to_VisEventRecorder final : public DividerMultiplierFilter
{};

class ParameterFilter_recordingDivider_of_ClockDivider_to_VisEventRecorder final : public DividerMultiplierFilter
{};

}  // namespace Meridan_NMS

#endif
