#include "models/counter_module/MemoryMappedCounterModuleVOKA.h"

#include "Framework/zg/interfaces/VOKA.h"
#include "models/counter_module/MemoryMappedCounterModule.h"
#include "models/counter_module/Messages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

namespace counter_voka_detail {

namespace msg = MemoryMappedCounterModule_msg;

struct ViewRegister
{
    char const* name;
    std::uint32_t offset;
    char const* description;
    bool readOnly;
};

constexpr ViewRegister kControlRegisters[] = {
    {"CNTCR", MemoryMappedCounterModule::CNTCR, "Counter Control Register", false},
    {"CNTCV_LO", MemoryMappedCounterModule::CNTCV_LO, msg::kCntcvLoDescription, false},
    {"CNTCV_HI", MemoryMappedCounterModule::CNTCV_HI, msg::kCntcvHiDescription, false},
    {"CNTSCR", MemoryMappedCounterModule::CNTSCR, "Counter Scale Register", false},
    {"CNTID", MemoryMappedCounterModule::CNTID, "Counter Identification Register", true},
    {"CNTFID0", MemoryMappedCounterModule::CNTFID0, "Counter Frequency ID", false},
};
constexpr ViewRegister kReadRegisters[] = {
    {"CNTCV_LO", 0x000, msg::kCntcvLoDescription, true},
    {"CNTCV_HI", 0x004, msg::kCntcvHiDescription, true},
};
constexpr std::uint32_t kIdentificationCount = 12;

void addRegisters(tq::VOKAInterface& view, ViewRegister const* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        ViewRegister const& row = rows[i];
        view.addRegister(row.name, row.offset, 32, row.description,
                         row.readOnly ? vexal::VOKA_REG_READ_ONLY : vexal::VOKA_REG_READ_WRITE, false,
                         vexal::VOKA_REGTYPE_HEX, -1);
    }
    for (std::uint32_t n = 0; n < kIdentificationCount; ++n) {
        std::string const index = std::to_string(n);
        view.addRegisterStr("CounterID" + index, MemoryMappedCounterModule::CounterID0 + 4 * n, 32,
                            "Counter ID registers " + index, vexal::VOKA_REG_READ_ONLY, false, vexal::VOKA_REGTYPE_HEX,
                            -1);
    }
}

std::uint32_t answer(bool found, std::uint32_t value, void* data, std::uint32_t capacity)
{
    std::memset(data, 0, capacity);
    std::memcpy(data, &value, std::min<std::uint32_t>(capacity, sizeof value));
    return found ? 0 : 1;
}

}  // namespace counter_voka_detail

using namespace counter_voka_detail;

MemoryMappedCounterModuleVOKA::MemoryMappedCounterModuleVOKA(std::string const& instanceName, zg::ComponentBase* engine,
                                                             MemoryMappedCounterModule& module)
    : tq::VOKAInterface(instanceName, engine), module_(&module)
{
    vexal::copyVOKAText(targetFeatures().targetName, msg::kTargetName);
    vexal::copyVOKAText(targetFeatures().targetVersion, msg::kViewVersion);
    setRegisterDefaults(msg::kGroupControl, {module_, &readControl}, {this, &invokeRegisterWriteHook}, false);
    addRegisters(*this, kControlRegisters, std::size(kControlRegisters));
    setRegisterDefaults(msg::kGroupRead, {module_, &readReadFrame}, {this, &refuseWrite}, false);
    addRegisters(*this, kReadRegisters, std::size(kReadRegisters));
}

MemoryMappedCounterModuleVOKA::~MemoryMappedCounterModuleVOKA() = default;

vexal::Plexon* MemoryMappedCounterModuleVOKA::ObtainInterface(char const* name, std::uint32_t minRevision,
                                                              std::uint32_t* actualRevision)
{
    if (checkpoint_ != nullptr && name != nullptr && std::strcmp(name, msg::kCpInterfaceName) == 0 &&
        minRevision == 0) {
        if (actualRevision != nullptr)
            *actualRevision = 0;
        return checkpoint_;
    }
    return tq::VOKAInterface::ObtainInterface(name, minRevision, actualRevision);
}

std::uint32_t MemoryMappedCounterModuleVOKA::registerWriteHook(std::uint32_t value, void const* data, bool)
{
    std::uint32_t word = 0;
    std::memcpy(&word, data, sizeof word);
    return module_->writeControlRegister(value, word) ? 0 : 1;
}

std::uint32_t MemoryMappedCounterModuleVOKA::readControl(void* module, std::uint32_t offset, void* data,
                                                         std::uint32_t capacity, bool)
{
    std::uint32_t value = 0;
    bool const found = static_cast<MemoryMappedCounterModule*>(module)->readRegister32(
        MemoryMappedCounterModule::ControlFrame, offset, value);
    return answer(found, value, data, capacity);
}

std::uint32_t MemoryMappedCounterModuleVOKA::readReadFrame(void* module, std::uint32_t offset, void* data,
                                                           std::uint32_t capacity, bool)
{
    std::uint32_t value = 0;
    bool const found = static_cast<MemoryMappedCounterModule*>(module)->readRegister32(
        MemoryMappedCounterModule::ReadFrame, offset, value);
    return answer(found, value, data, capacity);
}

std::uint32_t MemoryMappedCounterModuleVOKA::refuseWrite(void*, std::uint32_t, void const*, bool)
{
    return 1;
}
