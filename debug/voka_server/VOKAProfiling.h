#ifndef DEBUG_VOKA_SERVER_VOKAPROFILING_H
#define DEBUG_VOKA_SERVER_VOKAPROFILING_H

// The optional profiling interface of a target ("vexal.VOKAProfiling2") and
// the callbacks through which it reports ("vexal.VOKAProfilingCallbacks2").
// No component of the platform offers it; the remote server passes its calls
// through for targets that do. Slot order is the declaration order.

#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "debug/voka_server/VOKAProfilingRecords.h"

#include <cstdint>

namespace vexal {

/// A register hazard as a profiling target reports it.
struct VOKAProfileHazardEntry_t
{
    uint32_t kind;
    char first[VOKA_TEXT_SIZE];
    char second[VOKA_TEXT_SIZE];
    uint64_t cycles;
};

class VOKAProfilingCallbacks : public Plexon
{
public:
    static char const* IFNAME() { return "vexal.VOKAProfilingCallbacks2"; }
    static uint32_t IFREVISION() { return 0; }

    VOKAProfilingCallbacks() = default;
    VOKAProfilingCallbacks(VOKAProfilingCallbacks const&) = default;
    VOKAProfilingCallbacks(VOKAProfilingCallbacks&&) = default;
    VOKAProfilingCallbacks& operator=(VOKAProfilingCallbacks const&) { return *this; }
    VOKAProfilingCallbacks& operator=(VOKAProfilingCallbacks&&) noexcept { return *this; }
    ~VOKAProfilingCallbacks() override = default;

    virtual void profileResourceAccess(char const* name, uint32_t value) = 0;
    virtual void profileRegisterHazard(VOKAProfileHazardEntry_t const& entry) = 0;
};

class VOKAProfiling : public Plexon
{
public:
    static char const* IFNAME() { return "vexal.VOKAProfiling2"; }
    static uint32_t IFREVISION() { return 0; }

    VOKAProfiling() = default;
    VOKAProfiling(VOKAProfiling const&) = default;
    VOKAProfiling(VOKAProfiling&&) = default;
    VOKAProfiling& operator=(VOKAProfiling const&) { return *this; }
    VOKAProfiling& operator=(VOKAProfiling&&) noexcept { return *this; }
    ~VOKAProfiling() override = default;

    virtual VOKAReturn_t VOKAProfileSetup(uint32_t value, uint32_t count, VOKAProfileSetupEntry_t const* entries) = 0;
    virtual VOKAReturn_t VOKAProfileControl(uint32_t value) = 0;
    virtual VOKAReturn_t VOKAProfileTraceControl(uint32_t a, uint32_t b, uint32_t c) = 0;
    virtual VOKAReturn_t VOKAProfileGetExecution(uint32_t* result, uint32_t value, uint32_t desired, uint32_t* actual,
                                                 uint64_t* values) = 0;
    virtual VOKAReturn_t VOKAProfileGetMemory(uint32_t* result, uint32_t value, uint32_t desired, uint32_t* actual,
                                              uint64_t* values) = 0;
    virtual VOKAReturn_t VOKAProfileGetTrace(uint32_t value, uint32_t desired, uint32_t* actual,
                                             VOKAProfileTraceEntry_t* entries) = 0;
    virtual VOKAReturn_t VOKAProfileGetRegAccesses(uint32_t value, uint32_t count, VOKAProfileRegAccessEntry_t* entries,
                                                   uint32_t* actual) = 0;
    virtual VOKAReturn_t VOKAProfileSetRegAccesses(uint32_t value, uint32_t count,
                                                   VOKAProfileRegAccessEntry_t const* entries, uint32_t* result) = 0;
    virtual VOKAReturn_t VOKAProfileGetMemAccesses(VOKAAddrComplete_t address, uint32_t count,
                                                   VOKAProfileMemAccessEntry_t* entries, uint32_t* actual) = 0;
    virtual VOKAReturn_t VOKAProfileSetMemAccesses(VOKAAddrComplete_t address, uint32_t count,
                                                   VOKAProfileMemAccessEntry_t const* entries, uint32_t* result) = 0;
    virtual VOKAReturn_t VOKAProfileGetAddrExecutionFrequency(uint64_t address, uint32_t count, uint64_t* values,
                                                              uint32_t* actual) = 0;
    virtual VOKAReturn_t VOKAProfileSetAddrExecutionFrequency(uint64_t address, uint32_t count, uint64_t const* values,
                                                              uint32_t* result) = 0;
    virtual VOKAReturn_t VOKAGetNumberOfInstructions(uint32_t* count) = 0;
    virtual VOKAReturn_t VOKAProfileInitInstructionResultArray(uint32_t count, VOKAProfileInstructionEntry_t* entries,
                                                               uint32_t* actual) = 0;
    virtual VOKAReturn_t VOKAProfileGetInstructionExecutionFrequency(uint32_t count,
                                                                     VOKAProfileInstructionEntry_t* entries,
                                                                     uint32_t* actual) = 0;
    virtual VOKAReturn_t VOKAProfileSetInstructionExecutionFrequency(uint32_t count,
                                                                     VOKAProfileInstructionEntry_t const* entries,
                                                                     uint32_t* result) = 0;
    virtual VOKAReturn_t VOKARegisterProfileResourceAccess(char const* name, uint32_t value) = 0;
    virtual VOKAReturn_t VOKAUnregisterProfileResourceAccess(char const* name) = 0;
    virtual VOKAReturn_t VOKAProfileRegisterCallBack(VOKAProfilingCallbacks* callbacks) = 0;
    virtual VOKAReturn_t VOKAProfileUnregisterCallBack(VOKAProfilingCallbacks* callbacks) = 0;
};

}  // namespace vexal

#endif
