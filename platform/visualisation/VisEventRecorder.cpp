/*
 * Writes user input events to a file stamped with simulated ticks, and feeds such a file back at
 * the same ticks. The constructor wires a master clock through two dividers to a recording timer
 * and a playback timer. init writes the recording's header, reset reads the playback list and
 * starts the timers, and terminate writes the end record. Recording goes from putEvent through
 * currentRecordingTime to appendToFile. Playback goes from playbackTimerCallback to the window's
 * processEvents, with getEvent handing out what currentStamp_ and nextIndex_ say is due. A file
 * error switches recording_ or playback_ off.
 */
#include "platform/visualisation/VisEventRecorder.h"

#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/ClockTimer.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/scheduler/components/ClockDividerRateFilter.h"
#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "Framework/zg/support/OSFile.h"
#include "platform/visualisation/Messages.h"
#include "platform/visualisation/VisualisationProperties.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <iterator>
#include <limits>
#include <string>
#include <sys/stat.h>

namespace vis_event_recorder_detail {

using Recorder = Meridan_NMS::Component__VisEventRecorder;

constexpr char const kDescription[] = "Event recorder component for visualisation component (allows to playback and "
                                      "record interactive GUI sessions).";

constexpr Meridan_NMS::VisualisationProperties kProperties =
    Meridan_NMS::makeVisualisationProperties("VisEventRecorder", kDescription, "11.23.25");

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kDefaultTimeBase = 100000000;

constexpr char const kTimeBaseDescription[] =
    "timebase in 1/s (relative to the master clock (e.g. 100000000 means 10 nanoseconds resolution simulated time "
    "for a 1Hz master clock)) to be used for recording (higher values -> higher time resolution, playback time base "
    "is always taken from the playback file)";

// Keeps the playback divider's own multiplier at 1, so that its rate comes from rate_ alone. The
// null pair ends the list.
Meridan_NMS::ForcedParameter const kUnitMultiplier[] = {{"mul", "1"}, {nullptr, nullptr}};

// The recordingDivider row's forced "mul" is the instance's own
// recordingTimeBase; the constructor puts it in its copy of the rows.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"playbackTimer", &Meridan_NMS::makeFactory<Meridan_NMS::ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
    {"playbackDivider", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>,
     &Meridan_NMS::makeParameterFilter<
         Meridan_NMS::ParameterFilter_playbackDivider_of_ClockDivider_to_VisEventRecorder>,
     nullptr, kUnitMultiplier},
    {"recordingTimer", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::ClockTimer>>, nullptr, nullptr,
     nullptr},
    {"recordingDivider", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>,
     &Meridan_NMS::makeParameterFilter<
         Meridan_NMS::ParameterFilter_recordingDivider_of_ClockDivider_to_VisEventRecorder>,
     nullptr, nullptr},
    {"masterClock", &Meridan_NMS::makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr,
     nullptr},
};
// Positions in kChildren, used for the child lookups and for the forced row. They must follow the
// order of the rows there.
constexpr std::size_t kPlaybackTimer = 0;
constexpr std::size_t kPlaybackDivider = 1;
constexpr std::size_t kRecordingTimer = 2;
constexpr std::size_t kRecordingDivider = 3;
constexpr std::size_t kMasterClock = 4;

/// recordingTimeBase as the recording divider's "mul" takes it.
std::string recordingMultiplier(FennickComponent& recorder)
{
    std::int64_t const base = recorder.getIntParameter("recordingTimeBase", kDefaultTimeBase, kMin64, kMax64);
    return std::to_string(Meridan_NMS::Component__VisEventRecorder::recordingRate(base));
}

// Copies the shared rows so that one instance can force its own multiplier without touching the
// others. The array holds exactly the five rows of kChildren: a sixth row needs a larger size here
// and in rows_, or the copy runs past the end. The caller keeps recordingMul alive, as the row
// stores just the pointer.
std::array<Meridan_NMS::CompositionChildRow, 5> instanceRows(Meridan_NMS::ForcedParameter const* recordingMul)
{
    std::array<Meridan_NMS::CompositionChildRow, 5> rows{};
    std::copy(std::begin(kChildren), std::end(kChildren), rows.begin());
    rows[kRecordingDivider].forced = recordingMul;
    return rows;
}

// Joins two child ports, or does nothing when either child is null.
void connect(zg::ComponentBase* from, char const* fromPort, zg::ComponentBase* to, char const* toPort)
{
    if (from != nullptr && to != nullptr)
        zg::Port::connectToWithResult(from->getPort(fromPort), to->getPort(toPort));
}

/// Whether two names reach one file: the same text, or the same existing
/// file under two names.
bool sameFile(std::string const& a, std::string const& b)
{
    if (a == b)
        return true;
    // stat follows symbolic links, so a link and its target compare equal, as do two hard links.
    // Device and inode are both compared because inode numbers repeat across file systems. A name
    // that does not exist yet makes stat fail and counts as a different file.
    struct stat first
    {};
    struct stat second
    {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace vis_event_recorder_detail

namespace Meridan_NMS {

// The default of recordingTimeBase stands here as a number and as text, and again in the field's
// initialiser, so a change has to reach them together. Its range is the whole signed 64-bit span;
// recordingRate does the limiting.
GeneratedParameterRow const kVisEventRecorderParameters[] = {
    {0x100000dbu, "recordingFileName", "recording filename (empty string disables recording)", 0, 0, 0, "", false,
     &generatedParameterField<&Component__VisEventRecorder::recordingFileName>},
    {0x100000dcu, "playbackFileName", "playback filename (empty string disables playback)", 0, 0, 0, "", false,
     &generatedParameterField<&Component__VisEventRecorder::playbackFileName>},
    {0x100000ddu, "recordingTimeBase", vis_event_recorder_detail::kTimeBaseDescription,
     vis_event_recorder_detail::kMin64, vis_event_recorder_detail::kMax64, vis_event_recorder_detail::kDefaultTimeBase,
     "100000000", false, &generatedParameterField<&Component__VisEventRecorder::recordingTimeBase>},
    {0x100000deu, "verbose", "enable verbose messages (1=normal, 2=even more)", vis_event_recorder_detail::kMin64,
     vis_event_recorder_detail::kMax64, 0, "0", true, &generatedParameterField<&Component__VisEventRecorder::verbose>},
    {0x100000dfu, "checkInstructionCount",
     "check instruction count in recording file against actual instruction count during playback", 0, 1, 1, "true",
     true, &generatedParameterField<&Component__VisEventRecorder::checkInstructionCount>},
};

GeneratedTypeDescription const Component__VisEventRecorder::kType = {
    ComponentType::VisEventRecorder,
    "11.23.25",
    vis_event_recorder_detail::kDescription,
    "Peripheral",
    vis_event_recorder_detail::kProperties.entries,
    kVisEventRecorderParameters,
    std::size(kVisEventRecorderParameters),
    vis_event_recorder_detail::kChildren,
    std::size(vis_event_recorder_detail::kChildren),
    nullptr,
};

// Puts the filter's own entry under "mul", replacing one already there. Its default of 1 is given
// as a number and as text, which must agree.
DividerMultiplierFilter::DividerMultiplierFilter()
{
    findOrAddOverride(overrides, "mul") = vexal::VOKAParameterInfo_t(
        0x90000010u, "mul", vexal::VOKA_PARAM_INT,
        "Clock Rate Multiplier. This parameter is not exposed via VOKA and can only be set in Quenta", 0,
        vis_event_recorder_detail::kMin64, vis_event_recorder_detail::kMax64, 1, "1");
}

DividerMultiplierFilter::~DividerMultiplierFilter() = default;

// The initialiser list depends on the order in which the header declares the members:
// recordingMul_ holds the text, recordingForced_ points into it, rows_ points to recordingForced_,
// and children_ is built from rows_. Reordering those fields would make a later one read an
// unbuilt one. The base class comes first, so its parameters can already be asked for the time
// base.
Component__VisEventRecorder::Component__VisEventRecorder(std::string const& instancePath,
                                                         zg::SimulationContext* context, zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      recordingMul_(vis_event_recorder_detail::recordingMultiplier(*this)), recordingForced_{{"mul",
                                                                                              recordingMul_.c_str()},
                                                                                             {nullptr, nullptr}},
      rows_(vis_event_recorder_detail::instanceRows(recordingForced_)), children_(*this, rows_.data(), rows_.size())
{
    namespace detail = vis_event_recorder_detail;
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__VisEventRecorder::configure>(this);
    controlPort().init.bindMember<&Component__VisEventRecorder::init>(this);
    controlPort().reset.bindMember<&Component__VisEventRecorder::reset>(this);
    controlPort().terminate.bindMember<&Component__VisEventRecorder::terminate>(this);
    children_.bindLifecycle();
    control.getEvent.bindMember<&Component__VisEventRecorder::getEvent>(this);
    control.putEvent.bindMember<&Component__VisEventRecorder::putEvent>(this);
    control.registerVisRegion.bindMember<&Component__VisEventRecorder::registerVisRegion>(this);
    playbackCallback_.signal.bindMember<&Component__VisEventRecorder::playbackTimerCallback>(this);
    recordingCallback_.signal.bindMember<&Component__VisEventRecorder::recordingTimerCallback>(this);

    // These two ports are published; the callback, control and rate ports are wired below to the
    // recorder's own children.
    publishPorts(*this, {{"ticks", &ticks}, {"control", &control}});

    zg::ComponentBase* const playbackTimer = children_.child(detail::kPlaybackTimer);
    zg::ComponentBase* const playbackDivider = children_.child(detail::kPlaybackDivider);
    zg::ComponentBase* const recordingTimer = children_.child(detail::kRecordingTimer);
    zg::ComponentBase* const recordingDivider = children_.child(detail::kRecordingDivider);
    zg::ComponentBase* const masterClock = children_.child(detail::kMasterClock);
    // There is one divider for each direction, so a recording can run at one tick rate while a
    // file made at another is played.
    detail::connect(masterClock, "clk_out", playbackDivider, "clk_in");
    detail::connect(playbackDivider, "clk_out", playbackTimer, "clk_in");
    detail::connect(masterClock, "clk_out", recordingDivider, "clk_in");
    detail::connect(recordingDivider, "clk_out", recordingTimer, "clk_in");
    // The two links run in opposite directions: the timer calls the recorder through
    // timer_callback, and the recorder sets, cancels and queries the timer through timer_control.
    if (playbackTimer != nullptr) {
        zg::Port::connectToWithResult(playbackTimer->getPort("timer_callback"), &playbackCallback_);
        zg::Port::connectToWithResult(&playbackControl_, playbackTimer->getPort("timer_control"));
    }
    if (recordingTimer != nullptr) {
        zg::Port::connectToWithResult(recordingTimer->getPort("timer_callback"), &recordingCallback_);
        zg::Port::connectToWithResult(&recordingControl_, recordingTimer->getPort("timer_control"));
    }
    if (playbackDivider != nullptr)
        zg::Port::connectToWithResult(&rate_, playbackDivider->getPort("rate"));
    bindGeneratedBehaviours(this);
}

Component__VisEventRecorder::~Component__VisEventRecorder() = default;

// The result is cached at the first call, so a call before the recorder has its parent would keep
// the short path for good.
std::string const& Component__VisEventRecorder::path()
{
    // From the root through the parents: the hierarchical name holds only
    // the parent's own name ("vis_dashboard.recorder" below the top). Asked
    // first at init, after the parent adopted the recorder.
    if (path_.empty()) {
        std::string const full = zg::pathFromRoot(*this);
        // Drops the top component's name: "top.board.recorder" gives "board.recorder". A path
        // without a point is kept whole.
        std::size_t const point = full.find('.');
        path_ = point == std::string::npos ? full : full.substr(point + 1);
    }
    return path_;
}

void Component__VisEventRecorder::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

// Runs the one-time part: the recording file is started here and not in reset, so later resets go
// on appending to the same recording.
void Component__VisEventRecorder::init()
{
    children_.init();
    maxInterval_ = kMaxTimerInterval;
    initRecording();
    // Gives the null region a name in both maps, so that an event without a region can be written
    // as "NULL" and found again as null on playback.
    regionsByName_["NULL"] = nullptr;
    namesByRegion_[nullptr] = "NULL";
    // Set back here but not in reset, so differences already reported stay quiet when the file is
    // played again after a reset.
    lowestDiff_ = -kTolerance;
    highestDiff_ = kTolerance;
}

// Starts the recording with two comment lines, the header record and the time base record. The
// first append empties the file and the others add to it; if one fails, it clears recording_ and
// the rest do nothing.
void Component__VisEventRecorder::initRecording()
{
    accumulatedTicks_ = 0;
    lastStamp_ = 0;
    recording_ = !recordingFileName.empty();
    if (!recording_)
        return;
    // Writing the header would empty the file that reset is about to play.
    if (!playbackFileName.empty() && vis_event_recorder_detail::sameFile(recordingFileName, playbackFileName)) {
        printMessage(kSeverityError, visrec::msg::kRecordingIsPlayback, path().c_str(), recordingFileName.c_str());
        recording_ = false;
        return;
    }
    printMessage(kSeverityInfo, visrec::msg::kRecordingEnabled, path().c_str(), recordingFileName.c_str());
    std::time_t const now = std::time(nullptr);
    char date[64] = {};
    // ctime_r needs room for 26 characters. When it fails, the date is left empty and the header
    // is still written.
    if (ctime_r(&now, date) == nullptr)
        date[0] = '\0';
    appendToFile(visrec::msg::kCommentLine1, true);
    appendToFile(visrec::msg::kCommentLine2, false);
    appendToFile(visrec::formatHeaderRecord(path(), date, recordingFileName), false);
    // States the limited rate, the same one the divider was given, and not the raw parameter.
    // Otherwise playback would run at another speed than the stamps were taken at.
    appendToFile(visrec::formatTimeBaseRecord(recordingRate(static_cast<std::int64_t>(recordingTimeBase))), false);
}

// Starts playback again from the top of the file, while a recording carries on with its tick
// count. The recording timer is started before any event is played, so that an event recorded
// during this call finds it running.
void Component__VisEventRecorder::reset(int level)
{
    children_.reset(level);
    // A timer left running from an earlier reset would deliver into the new
    // list at the old list's times.
    if (playbackControl_.isSet())
        playbackControl_.cancel();
    initPlayback();
    if (recording_) {
        // The ticks of the running period count, so that the stamps after
        // this reset continue from the last one.
        if (recordingControl_.isSet())
            accumulatedTicks_ += static_cast<std::uint32_t>(maxInterval_ - recordingControl_.remaining());
        recordingControl_.set(maxInterval_);
    }
    if (!playback_)
        return;
    std::uint32_t interval = scheduleNextPlayback();
    // An interval of 0 with playback still on means that the first entry has stamp 0. It is due
    // now, so the callback is run directly instead of through the timer, and its result is the
    // wait for the next entry.
    if (interval == 0 && playback_) {
        interval = playbackTimerCallback();
        if (interval == 0)
            return;
    }
    // An empty list ends here: scheduleNextPlayback has already turned playback off.
    if (!playback_)
        return;
    if (verboseAtLeast(2))
        printMessage(kSeverityInfo, visrec::msg::kStartingPlaybackTimer, path().c_str(), interval);
    playbackControl_.set(interval);
}

void Component__VisEventRecorder::terminate()
{
    children_.terminateChildren();
    if (recording_) {
        // Must come before recording_ is cleared, since appendToFile writes nothing once the flag
        // is false.
        appendToFile(visrec::formatEndRecord(currentRecordingTime()), false);
        recording_ = false;  // the recording is closed: one Z however often terminate comes
    }
    children_.releaseViews();
}

// The negative test comes first because the cast would turn -1 into a huge value. A negative
// parameter held in the unsigned field turns negative again when initRecording casts it back, so
// the divider and the T record both get 1000000000000. A value of 0 is passed on unchanged.
std::uint64_t Component__VisEventRecorder::recordingRate(std::int64_t timeBase)
{
    return timeBase < 0 || static_cast<std::uint64_t>(timeBase) > kMaxRecordingRate
               ? kMaxRecordingRate
               : static_cast<std::uint64_t>(timeBase);
}

// Loads the whole file into entries_ and sets the position back to the start. Without a file name
// it just turns playback off and leaves the old list in place, which getEvent then ignores.
void Component__VisEventRecorder::initPlayback()
{
    playback_ = !playbackFileName.empty();
    if (!playback_)
        return;
    printMessage(kSeverityInfo, visrec::msg::kPlaybackEnabled, path().c_str(), playbackFileName.c_str());
    entries_.clear();
    nextIndex_ = 0;
    currentStamp_ = 0;
    // Waits are counted from the previous target, so 0 makes the first entry's stamp its distance
    // from this reset.
    targetStamp_ = 0;
    remainingWait_ = 0;
    // A file without a time base plays at 1 tick per second, whatever an
    // earlier file set.
    rate_.set(1, 1);
    visrec::RecordingReader reader(*this, playbackFileName, entries_);
    if (!reader.readFile()) {
        printMessage(kSeverityError, visrec::msg::kReaderOpenFailed, path().c_str(), playbackFileName.c_str());
        playback_ = false;
        return;
    }
    if (!verboseAtLeast(2))
        return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        visrec::PlaybackEntry const& entry = entries_[i];
        printMessage(kSeverityInfo, visrec::msg::kPlayInit, path().c_str(), static_cast<int>(i),
                     describe(entry.stamp, entry.instructions, entry.event).c_str());
    }
}

// Adds the finished periods to the part of the running one. With accumulatedTicks_ at 0x40000000
// and 0x3FFFFF00 ticks remaining, 0x100 have elapsed and the stamp is 0x40000100.
std::uint64_t Component__VisEventRecorder::currentRecordingTime()
{
    // Before the first reset no period runs and no tick has passed. The
    // stamp is the elapsed ticks themselves: an event played back at its
    // stamp and recorded again keeps that stamp.
    std::uint32_t elapsed = 0;
    if (recordingControl_.isSet())
        elapsed = maxInterval_ - recordingControl_.remaining();
    std::uint64_t const stamp = accumulatedTicks_ + elapsed;
    // The message is the sole reaction: the smaller stamp is still returned and becomes the new
    // reference.
    if (stamp < lastStamp_)
        printMessage(kSeverityError, visrec::msg::kReverseTimeflow, path().c_str(),
                     static_cast<unsigned long long>(stamp), static_cast<unsigned long long>(lastStamp_));
    lastStamp_ = stamp;
    return stamp;
}

// Counts the period that has just run out and asks for another of the same length, so the timer
// keeps going while nothing is recorded.
std::uint32_t Component__VisEventRecorder::recordingTimerCallback()
{
    accumulatedTicks_ += maxInterval_;
    return maxInterval_;
}

// Works out the wait from the last target to the next entry and moves the target there. A wait
// above maxInterval_ is split: the first part is returned and the rest goes to remainingWait_. At
// the end of the list it turns playback off and returns 0, which stops the timer.
std::uint32_t Component__VisEventRecorder::scheduleNextPlayback()
{
    if (nextIndex_ >= entries_.size()) {
        playback_ = false;
        return 0;
    }
    std::uint64_t const stamp = entries_[nextIndex_].stamp;
    // The subtraction is unsigned, so it counts on entries_ being in ascending order of stamp.
    std::uint64_t const distance = stamp - targetStamp_;
    targetStamp_ = stamp;
    if (distance > maxInterval_) {
        remainingWait_ = distance - maxInterval_;
        return maxInterval_;
    }
    remainingWait_ = 0;
    return static_cast<std::uint32_t>(distance);
}

// Uses up a long wait before it plays anything. For a distance of 0xA0000000, scheduleNextPlayback
// returns 0x40000000 and leaves 0x60000000; the first call here returns 0x40000000, the second
// 0x20000000, and the third emits the events.
std::uint32_t Component__VisEventRecorder::playbackTimerCallback()
{
    if (remainingWait_ != 0) {
        auto const interval = static_cast<std::uint32_t>(std::min<std::uint64_t>(remainingWait_, maxInterval_));
        remainingWait_ -= interval;
        if (verboseAtLeast(2))
            printMessage(kSeverityInfo, visrec::msg::kLongWait, path().c_str(), interval);
        return interval;
    }
    // Opens getEvent for entries with this stamp. It must be set before processEvents, during
    // which the window fetches them.
    currentStamp_ = targetStamp_;
    if (verboseAtLeast(2))
        printMessage(kSeverityInfo, visrec::msg::kEmitting, path().c_str(),
                     static_cast<unsigned long long>(currentStamp_));
    control.processEvents();
    // Closes getEvent again until the next callback, so a call in between does not take an entry
    // ahead of its time.
    currentStamp_ = std::numeric_limits<std::uint64_t>::max();
    // Comes after processEvents because it reads nextIndex_, which getEvent moves on, and because
    // it may clear playback_, which would hide the last events.
    std::uint32_t const interval = scheduleNextPlayback();
    if (verboseAtLeast(2))
        printMessage(kSeverityInfo, visrec::msg::kRestarting, path().c_str(), interval);
    return interval;
}

// Hands out one entry per call and steps on. With stamps 10, 10 and 25 and the current stamp at
// 10, two calls return true and the third returns false, leaving the entry at 25 for a later
// callback.
bool Component__VisEventRecorder::getEvent(VisEvent* event)
{
    if (event == nullptr)
        return false;
    *event = VisEvent{};
    if (!playback_ || nextIndex_ >= entries_.size() || entries_[nextIndex_].stamp != currentStamp_)
        return false;
    visrec::PlaybackEntry const& entry = entries_[nextIndex_];
    *event = entry.event;
    int const index = static_cast<int>(nextIndex_);
    if (verboseAtLeast(1) || checkInstructionCount) {
        std::uint64_t const now = ticks.getValue();
        if (verboseAtLeast(1))
            printMessage(kSeverityInfo, visrec::msg::kPlay, path().c_str(), index, static_cast<unsigned long long>(now),
                         describe(currentStamp_, entry.instructions, entry.event).c_str());
        if (checkInstructionCount) {
            // The unsigned subtraction read as signed gives a negative number when this run has
            // executed more instructions than the recording had.
            auto const diff = static_cast<std::int64_t>(entry.instructions - now);
            if (diff < lowestDiff_ || diff > highestDiff_) {
                printMessage(kSeverityInfo, visrec::msg::kCountsDiffer, path().c_str(), index,
                             static_cast<long long>(diff), static_cast<unsigned long long>(now),
                             describe(currentStamp_, entry.instructions, entry.event).c_str());
                // Widens the quiet range to the value just reported, so a steady offset gives one
                // message. After a difference of 500, one of 450 passes silently and 501 is
                // reported. The event is played in either case.
                lowestDiff_ = std::min(lowestDiff_, diff);
                highestDiff_ = std::max(highestDiff_, diff);
            }
        }
    }
    ++nextIndex_;
    return true;
}

// The stamp and the instruction count are taken together, at the moment the event arrives, since
// playback uses the first for timing and the second for its check.
void Component__VisEventRecorder::putEvent(VisEvent const* event)
{
    if (!recording_ || event == nullptr || event->eventType == VisEventNone)
        return;
    std::uint64_t const stamp = currentRecordingTime();
    std::uint64_t const instructions = ticks.getValue();
    // An unknown type is reported but still recorded.
    if (visEventTypeName(event->eventType) == nullptr)
        printMessage(kSeverityError, visrec::msg::kUnknownType, path().c_str(), static_cast<int>(event->eventType));
    visrec::formatEventRecord(line_, stamp, instructions, *event, regionName(event->region), "\n");
    appendToFile(line_, false);
}

// A region registered again under a second name is recorded with the new name, while the first
// name still finds it on playback.
void Component__VisEventRecorder::registerVisRegion(VisRegion* region, char const* name)
{
    if (name == nullptr)
        return;
    regionsByName_[name] = region;
    namesByRegion_[region] = name;
}

// A region that was not registered is written as "NULL", and so comes back as the null region on
// playback.
char const* Component__VisEventRecorder::regionName(VisRegion* region) const
{
    auto const found = namesByRegion_.find(region);
    return found != namesByRegion_.end() ? found->second.c_str() : "NULL";
}

// Returns a reference to a shared buffer, which the next call overwrites; use the text before
// calling again.
std::string const& Component__VisEventRecorder::describe(std::uint64_t stamp, std::uint64_t instructions,
                                                         VisEvent const& event)
{
    visrec::formatEventRecord(described_, stamp, instructions, event, regionName(event.region), "");
    return described_;
}

// Opens, writes and closes the file for one piece of text. With truncate the old content is
// dropped, otherwise the text goes to the end.
void Component__VisEventRecorder::appendToFile(std::string const& text, bool truncate)
{
    // After the first failure nothing more is tried: one message, and no
    // record after a gap.
    if (!recording_)
        return;
    int fd = -1;
    int const error =
        truncate ? os_open_private_file(recordingFileName, &fd) : os_open_private_file_append(recordingFileName, &fd);
    if (error != 0) {
        printMessage(kSeverityError, visrec::msg::kAppendFailed, path().c_str(), recordingFileName.c_str(),
                     truncate ? "wb" : "ab");
        recording_ = false;
        return;
    }
    bool const written = os_write_file(fd, text.data(), text.size());
    // Closed before the result is looked at, so a failed write does not leave the descriptor open.
    os_close_file(fd);
    // A full file system or a file size limit: the recording ends with the
    // record the file took only part of, and the run goes on without it.
    if (!written) {
        printMessage(kSeverityError, visrec::msg::kWriteFailed, path().c_str(), recordingFileName.c_str());
        recording_ = false;
        return;
    }
    if (verboseAtLeast(1))
        printMessage(kSeverityInfo, visrec::msg::kRec, path().c_str(), text.c_str());
}

void Component__VisEventRecorder::readerMessage(std::string const& text, std::int32_t severity)
{
    message(text, severity);
}

// The return value tells an unknown name from "NULL", which is found and has a null region. When
// the name is unknown, region is left as it was.
bool Component__VisEventRecorder::findRegion(std::string const& name, VisRegion*& region)
{
    auto const found = regionsByName_.find(name);
    if (found == regionsByName_.end())
        return false;
    region = found->second;
    return true;
}

// The master clock runs at 1 Hz and the playback multiplier is 1, so the ratio over 1 is the tick
// rate itself. The narrower call takes 32 bits: 100000000 fits, while 1000000000000 would be cut
// and needs set64.
void Component__VisEventRecorder::setTimeBase(std::uint64_t ticksPerSecond)
{
    if (ticksPerSecond > std::numeric_limits<std::uint32_t>::max())
        rate_.set64(ticksPerSecond, 1);
    else
        rate_.set(static_cast<std::uint32_t>(ticksPerSecond), 1);
}

}  // namespace Meridan_NMS
