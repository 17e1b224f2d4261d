#ifndef FRAMEWORK_ENGINE_VOKACALLBACKOBJ_H
#define FRAMEWORK_ENGINE_VOKACALLBACKOBJ_H

#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKA.h"

#include <string>

namespace qor {

class SimulationEngine;

/// The callback object the engine registers on every debug target: prints
/// what the target sends with doString on standard output and traces its mode
/// changes. Called on whatever thread the target calls back on; touches
/// nothing shared but standard output.
class VOKACallbackObj : public vexal::VOKACallbackObj
{
public:
    /// engine and target are not owned; target is the interface the object
    /// is registered with.
    VOKACallbackObj(SimulationEngine* engine, vexal::VOKA* target, std::string instanceName);
    /// Removes itself from the target while the engine still holds the
    /// target's debug interface (vokaByName).
    ~VOKACallbackObj() override;
    VOKACallbackObj(VOKACallbackObj const&) = delete;
    VOKACallbackObj& operator=(VOKACallbackObj const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t appliOpen(char const* sFileName, char const* mode) override;
    void appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer) override;
    void appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer) override;
    uint32_t appliClose(uint32_t streamID) override;
    /// Writes the text unchanged, then flushes; null writes nothing.
    void doString(char const* stringArg) override;
    void modeChange(uint32_t newMode, uint32_t bptNumber) override;
    /// modeChange(5, 0).
    void reset(uint32_t resetLevel) override;
    void cycleTick() override;
    void killInterface() override;
    uint32_t bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength, char* response) override;
    uint32_t lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                          char* response) override;
    void refresh(uint32_t refreshReason) override;

    vexal::VOKA* target() const { return target_; }
    std::string const& instanceName() const { return instanceName_; }

private:
    SimulationEngine* engine_;
    vexal::VOKA* target_;
    std::string instanceName_;
    vexal::PlexonRegistry registry_;
};

}  // namespace qor

#endif
