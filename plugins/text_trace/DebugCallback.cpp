/*
 * Turns stop, run and breakpoint notifications from a debug target into event lines in the text
 * trace. modeChange() stores the mode and calls reportModeChange(), which compares the instance's
 * instruction counter with the count kept from the last notification and hands a stream to
 * writeEventLine() when enough instructions ran. The counts are kept per object when
 * traceFilePerComp is set, and in slot zero alone when one stream is shared. The remaining
 * callbacks do nothing or report zero, and interface lookups go to the registry filled in the
 * constructor.
 */
#include "plugins/text_trace/DebugCallback.h"

#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/TraceStream.h"

namespace dorvik {

PellamVOKACallback::PellamVOKACallback(Dorvik& instance) : instance_(instance)
{
    registry_.RegisterInterface(vexal::VOKACallbackObj::IFNAME(), vexal::VOKACallbackObj::IFREVISION(), this);
}

PellamVOKACallback::~PellamVOKACallback() = default;

vexal::Plexon* PellamVOKACallback::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

uint32_t PellamVOKACallback::appliOpen(char const* /*fileName*/, char const* /*mode*/)
{
    return 0;
}

void PellamVOKACallback::appliInput(uint32_t /*streamId*/, uint32_t /*count*/, uint32_t* actualCount, char* /*buffer*/)
{
    // The count pointer is optional; zero tells the caller that nothing was put into the buffer.
    if (actualCount != nullptr)
        *actualCount = 0;
}

void PellamVOKACallback::appliOutput(uint32_t /*streamId*/, uint32_t /*count*/, uint32_t* actualCount,
                                     char const* /*buffer*/)
{
    if (actualCount != nullptr)
        *actualCount = 0;
}

uint32_t PellamVOKACallback::appliClose(uint32_t /*streamId*/)
{
    return 0;
}

void PellamVOKACallback::doString(char const* /*text*/) {}

void PellamVOKACallback::modeChange(uint32_t newMode, uint32_t /*breakpoint*/)
{
    // An ignored mode returns before mode_ is touched, so mode() keeps the last reported one.
    if (newMode != vexal::VOKA_EXECMODE_Stop && newMode != vexal::VOKA_EXECMODE_Run &&
        newMode != vexal::VOKA_EXECMODE_Bpt)
        return;
    mode_ = newMode;
    reportModeChange();
}

void PellamVOKACallback::reset(uint32_t /*level*/) {}

void PellamVOKACallback::cycleTick() {}

void PellamVOKACallback::killInterface() {}

uint32_t PellamVOKACallback::bypass(uint32_t /*commandLength*/, char const* /*command*/, uint32_t /*maxResponseLength*/,
                                    char* /*response*/)
{
    return 0;
}

uint32_t PellamVOKACallback::lookupSymbol(uint32_t /*symbolLength*/, char const* /*symbol*/,
                                          uint32_t /*maxResponseLength*/, char* /*response*/)
{
    return 0;
}

void PellamVOKACallback::refresh(uint32_t /*reason*/) {}

void PellamVOKACallback::reportModeChange()
{
    auto const& objects = instance_.perComponents();
    // Objects may have been added since the last call: new slots start at zero and existing counts
    // stay.
    lastCounts_.resize(objects.size(), 0);
    if (objects.empty())
        return;
    // A notification after fewer than two counted instructions writes
    // nothing (a single step, or a stop right after a run).
    auto moved = [](uint64_t now, uint64_t last) { return now != last && now != last + 1; };
    uint64_t const count = instance_.instructionCounter();
    if (instance_.parameters().traceFilePerComp) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Dorvik::PerComponent& object = *objects[i];
            if (moved(count, lastCounts_[i]) && object.stream())
                writeEventLine(*object.stream(), &object.shortName(), instance_.currentTimestamp(),
                               instance_.timeUnit());
            // Updated even when no line was written: after a last count of 10, a notification at
            // 11 is silent, and the next one at 12 is silent too, while 13 writes.
            lastCounts_[i] = count;
        }
        return;
    }
    if (!instance_.stream())
        return;
    if (moved(count, lastCounts_[0]))
        writeEventLine(*instance_.stream(), nullptr, instance_.currentTimestamp(), instance_.timeUnit());
    lastCounts_[0] = count;
}

void PellamVOKACallback::writeEventLine(TraceStream& stream, std::string const* name, uint64_t timestamp,
                                        std::string const& unit)
{
    if (!instance_.simulationEventLines())
        return;
    // Shared by every instance of the library: one notification at a time.
    static zg::TextBuffer line(100);
    line.reset();
    if (mode_ != vexal::VOKA_EXECMODE_Run) {
        line.appendDecimal64(timestamp);
        line.appendChar(' ');
        line.append(unit);
        line.appendChar(' ');
        line.append(name != nullptr ? std::string_view(*name) : std::string_view("VOKA"));
        line.appendChar(' ');
        line.append(mode_ == vexal::VOKA_EXECMODE_Stop ? "E simulation_stopped\n" : "E simulation_breakpoint_hit\n");
    }
    // In Run mode the line is still empty here, so the call flushes the stream and writes nothing.
    stream.flush();
    if (line.size() != 0)
        stream.write(line.data(), static_cast<std::size_t>(line.size()));
}

}  // namespace dorvik
