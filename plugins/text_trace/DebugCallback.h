#ifndef PLUGINS_TEXT_TRACE_DEBUGCALLBACK_H
#define PLUGINS_TEXT_TRACE_DEBUGCALLBACK_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKA.h"

#include <cstdint>
#include <string>
#include <vector>

class Dorvik;

namespace dorvik {

class TraceStream;

/// The trace's debug callback: told by the debug target chosen at
/// registration when the simulation stops, runs or hits a breakpoint, it
/// writes a simulation event line ("<time> <unit> VOKA E simulation_stopped")
/// when instructions ran since the last notification and the instance's
/// simulation-event-line flag is set. Simulation thread only, no lock.
class PellamVOKACallback final : public vexal::VOKACallbackObj
{
public:
    explicit PellamVOKACallback(Dorvik& instance);
    ~PellamVOKACallback() override;
    PellamVOKACallback(PellamVOKACallback const&) = delete;
    PellamVOKACallback& operator=(PellamVOKACallback const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t appliOpen(char const* fileName, char const* mode) override;
    void appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer) override;
    void appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer) override;
    uint32_t appliClose(uint32_t streamId) override;
    void doString(char const* text) override;
    /// Stop, run and breakpoint are reported; every other mode is passed over.
    void modeChange(uint32_t newMode, uint32_t breakpoint) override;
    void reset(uint32_t level) override;
    void cycleTick() override;
    void killInterface() override;
    uint32_t bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength, char* response) override;
    uint32_t lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                          char* response) override;
    void refresh(uint32_t reason) override;

    uint32_t mode() const { return mode_; }

private:
    void reportModeChange();
    void writeEventLine(TraceStream& stream, std::string const* name, uint64_t timestamp, std::string const& unit);

    Dorvik& instance_;
    vexal::PlexonRegistry registry_{"PellamVOKACallback", true};
    std::vector<uint64_t> lastCounts_;
    uint32_t mode_ = vexal::VOKA_EXECMODE_Run;
};

}  // namespace dorvik

#endif
