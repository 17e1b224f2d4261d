#ifndef MODELS_COUNTER_MODULE_MEMORYMAPPEDCOUNTERMODULEVOKA_H
#define MODELS_COUNTER_MODULE_MEMORYMAPPEDCOUNTERMODULEVOKA_H

#include "Framework/components/VOKAInterface.h"

#include <cstdint>
#include <string>

class MemoryMappedCounterModule;

/// The counter module's debug view: target "MemoryMappedCounterModule",
/// version "11.23.25", the register groups "CNTControlBase" and "CNTReadBase"
/// (the register's offset is its value for the callbacks). Reads take the
/// module's register values without sampling; writes of the control group go
/// through the module's control-register write and fail when it refuses them;
/// the read group is read-only. Answers "CheckpointInterface0" (revision 0)
/// with the checkpoint the module made at init. Owned by the module;
/// simulation thread.
class MemoryMappedCounterModuleVOKA : public tq::VOKAInterface
{
public:
    MemoryMappedCounterModuleVOKA(std::string const& instanceName, zg::ComponentBase* engine,
                                  MemoryMappedCounterModule& module);
    ~MemoryMappedCounterModuleVOKA() override;

    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actualRevision) override;
    /// Not owned; null removes it.
    void setCheckpoint(vexal::Plexon* checkpoint) { checkpoint_ = checkpoint; }

protected:
    std::uint32_t registerWriteHook(std::uint32_t value, void const* data, bool sideEffects) override;

private:
    static std::uint32_t readControl(void* module, std::uint32_t offset, void* data, std::uint32_t capacity, bool);
    static std::uint32_t readReadFrame(void* module, std::uint32_t offset, void* data, std::uint32_t capacity, bool);
    static std::uint32_t refuseWrite(void*, std::uint32_t, void const*, bool);

    MemoryMappedCounterModule* module_;
    vexal::Plexon* checkpoint_ = nullptr;
};

#endif
