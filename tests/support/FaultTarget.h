#ifndef TESTS_SUPPORT_FAULTTARGET_H
#define TESTS_SUPPORT_FAULTTARGET_H

// A debug interface whose faults a test chooses, and a platform of such
// targets for the simulation engine.
//
// FaultTarget answers through "vexal.VOKA2" and records what it is asked:
// bypass commands, program-counter reads and writes, memory writes (space,
// address, bytes) and reads, breakpoints. Faults: a refused bypass (with an
// error text), refused features or breakpoints, reads that deliver fewer
// units than asked or none, refused writes from a given call on, short
// writes, refused single steps and instruction counts, refused register
// group or map fetches, more groups claimed than delivered, one-record
// fetches that differ from the bulk ones. Registers, groups and compounds
// are whatever a test adds, also a compound among its own members.
//
// FaultPlatform's factory describes "core0" to "core3" (executing software)
// and "mem" (not), in that order, with the top's own row first; its top
// component publishes "$control" and enters a FaultTarget per row under
// "<name>", "<name>.core0" ... "<name>.mem".

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/DependentParameterGenerator.h"
#include "Framework/zg/objects/ComponentWithPorts.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"

#include "tests/support/FakeVOKA.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FaultTarget : public FakeVOKA
{
public:
    struct Write
    {
        std::uint32_t space;
        std::uint64_t address;
        std::vector<std::uint8_t> bytes;
    };

    FaultTarget()
    {
        spaces.emplace_back("ram", "plain memory", 0, 8, 0xFFFF, 1, 0, 0, 0, 0, 0, 0, -1);
        spaces.emplace_back("code", "program memory", 7, 8, 0xFFFF, 1, 1, 0, 0, 0, 0, 0, -1);
    }

    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        if (std::strcmp(name, "ComponentTraceInterface1") == 0)
            return trace;
        return std::strcmp(name, vexal::VOKA::IFNAME()) == 0 ? this : nullptr;
    }
    R VOKAXfaceAddCallback(vexal::VOKACallbackObj*, uint8_t const*) override { return addCallbackStatus; }
    R VOKAXfaceRemoveCallback(vexal::VOKACallbackObj*) override { return addCallbackStatus; }
    R VOKAXfaceBypass(uint32_t length, char const* command, uint32_t responseSize, char* response) override
    {
        bypassCommands.emplace_back(command, length == 0 ? 0 : length - 1);
        if (failBypass)
            return bypassError;
        if (responseSize > 0)
            response[0] = '\0';
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAXfaceGetError(uint32_t size, uint32_t* needed, char* text) override
    {
        std::string const error = "bypass refused";
        *needed = static_cast<uint32_t>(error.size());
        if (size < error.size() + 1)
            return vexal::VOKA_STATUS_BufferSize;
        std::memcpy(text, error.c_str(), error.size() + 1);
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features) override
    {
        if (failFeatures)
            return vexal::VOKA_STATUS_GeneralError;
        *features = vexal::VOKATargetFeatures_t();
        features->nrMemSpaces = static_cast<uint32_t>(spaces.size());
        features->nrRegisterGroups = static_cast<uint32_t>(groups.size()) + extraGroups;
        vexal::copyVOKAText(features->canonicalMemoryDescription, canonicalMemory.c_str());
        features->nPCRegNum = kPCRegister;
        features->handledBreakpoints = vexal::VOKA_TARGET_FEATURE_BPT_PROGRAM;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKABptSet(vexal::VOKABptRequest_t const* request, uint32_t* number) override
    {
        if (failBreakpoints)
            return vexal::VOKA_STATUS_GeneralError;
        breakpoints.push_back(*request);
        *number = static_cast<uint32_t>(breakpoints.size());
        return vexal::VOKA_STATUS_OK;
    }
    R VOKARegRead(uint32_t count, vexal::VOKAReg_t* registers, uint32_t* read, bool) override
    {
        ++pcReads;
        *read = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (registers[i].regNumber != kPCRegister)
                return vexal::VOKA_STATUS_GeneralError;
            for (unsigned byte = 0; byte < 8; ++byte)
                registers[i].bytes[byte] = static_cast<uint8_t>(pc >> (8 * byte));
            ++*read;
        }
        return vexal::VOKA_STATUS_OK;
    }
    R VOKARegWrite(uint32_t count, vexal::VOKAReg_t const* registers, uint32_t* written, bool) override
    {
        *written = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (registers[i].regNumber != kPCRegister)
                return vexal::VOKA_STATUS_GeneralError;
            pc = 0;
            for (unsigned byte = 0; byte < 8; ++byte)
                pc |= static_cast<uint64_t>(registers[i].bytes[byte]) << (8 * byte);
            ++pcWrites;
            ++*written;
        }
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemGetSpaces(uint32_t start, uint32_t count, uint32_t* delivered, vexal::VOKAMemSpaceInfo_t* out) override
    {
        *delivered = 0;
        for (uint32_t i = start; i < spaces.size() && *delivered < count - dropSpaces; ++i)
            out[(*delivered)++] = spaces[i];
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemWrite(vexal::VOKAAddrComplete_t where, uint32_t units, uint32_t unitSize, uint8_t const* bytes,
                   uint32_t* written, bool) override
    {
        if (writes.size() >= failWritesFrom)
            return vexal::VOKA_STATUS_GeneralError;
        uint32_t const taken = std::min(units, shortWriteUnits);
        writes.push_back(Write{where.location.spaceId, where.location.addr,
                               std::vector<std::uint8_t>(bytes, bytes + std::size_t{taken} * unitSize)});
        *written = taken;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKAMemRead(vexal::VOKAAddrComplete_t where, uint32_t units, uint32_t unitSize, uint8_t* bytes, uint32_t* read,
                  bool) override
    {
        uint32_t const given = reads.size() >= emptyReadsFrom ? 0 : std::min(units, shortReadUnits);
        // A read is recorded with as many (zero) bytes as it delivered.
        reads.push_back(Write{where.location.spaceId, where.location.addr, std::vector<std::uint8_t>(given)});
        for (uint32_t i = 0; i < given * unitSize; ++i)
            bytes[i] = static_cast<uint8_t>(where.location.addr + i);
        *read = given;
        return vexal::VOKA_STATUS_OK;
    }

    R VOKAExecSingleStep(uint32_t count, bool stepCycle, bool stepOver) override
    {
        steps.push_back(Step{count, stepCycle, stepOver});
        return failStep ? vexal::VOKA_STATUS_GeneralError : vexal::VOKA_STATUS_OK;
    }
    R VOKAGetInstructionCount(uint64_t* count) override
    {
        if (failInstructionCount)
            return vexal::VOKA_STATUS_GeneralError;
        *count = instructions;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKARegGetGroups(uint32_t start, uint32_t count, uint32_t* delivered, vexal::VOKARegGroup_t* out) override
    {
        *delivered = 0;
        if (failGroups)
            return vexal::VOKA_STATUS_GeneralError;
        for (uint32_t i = start; i < groups.size() && *delivered < count; ++i)
            out[(*delivered)++] = groups[i];
        if (count == 1 && *delivered == 1 && alterSingleFetches)
            out[0].numRegsInGroup += 1;
        return vexal::VOKA_STATUS_OK;
    }
    /// Group 0xFFFFFFFF: every register, in the order added.
    R VOKARegGetMap(uint32_t group, uint32_t start, uint32_t count, uint32_t* delivered,
                    vexal::VOKARegInfo_t* out) override
    {
        *delivered = 0;
        if (failMap)
            return vexal::VOKA_STATUS_GeneralError;
        uint32_t index = 0;
        for (auto const& [owner, info] : registers) {
            if (group != 0xFFFFFFFFu && owner != group)
                continue;
            if (index++ < start)
                continue;
            if (*delivered == count)
                break;
            out[(*delivered)++] = info;
        }
        if (count == 1 && *delivered == 1 && alterSingleFetches)
            out[0].bitsWide += 1;
        return vexal::VOKA_STATUS_OK;
    }
    R VOKARegGetCompound(uint32_t reg, uint32_t start, uint32_t count, uint32_t* delivered, uint32_t* out) override
    {
        *delivered = 0;
        for (auto const& [compound, members] : compounds) {
            if (compound != reg)
                continue;
            for (uint32_t i = start; i < members.size() && *delivered < count; ++i)
                out[(*delivered)++] = members[i];
        }
        return vexal::VOKA_STATUS_OK;
    }

    /// Adds a register to a group (and to every register).
    void addRegister(uint32_t group, uint32_t number, char const* name, uint32_t type = 0, uint32_t members = 0,
                     uint32_t attribute = 0)
    {
        vexal::VOKARegInfo_t info;
        vexal::copyVOKAText(info.name, name);
        vexal::copyVOKAText(info.description, (std::string("the ") + name).c_str());
        info.regNumber = number;
        info.bitsWide = 32;
        info.details.type = type;
        info.details.count = members;
        info.attribute = attribute;
        registers.emplace_back(group, info);
    }

    struct Step
    {
        uint32_t count;
        bool stepCycle;
        bool stepOver;
    };

    static constexpr uint32_t kPCRegister = 15;
    static constexpr uint32_t kNever = 0xFFFFFFFFu;

    // Faults.
    bool failBypass = false;
    R addCallbackStatus = kNo;  ///< answer to adding and removing a callback object
    bool failFeatures = false;
    bool failBreakpoints = false;
    R bypassError = vexal::VOKA_STATUS_GeneralError;  ///< what a refused bypass answers
    bool failStep = false;
    bool failInstructionCount = false;
    bool failGroups = false;
    bool failMap = false;
    uint32_t extraGroups = 0;             ///< features claim this many more register groups
    bool alterSingleFetches = false;      ///< one-record group and map fetches differ from the bulk ones
    uint32_t dropSpaces = 0;              ///< VOKAMemGetSpaces delivers this many fewer
    std::size_t failWritesFrom = kNever;  ///< memory writes from this call on are refused
    uint32_t shortWriteUnits = kNever;    ///< at most this many units per write
    uint32_t shortReadUnits = kNever;     ///< at most this many units per read
    std::size_t emptyReadsFrom = kNever;  ///< reads from this call on deliver nothing

    /// Answers "ComponentTraceInterface1" when set; not owned.
    vexal::Plexon* trace = nullptr;

    // State and what was asked.
    std::vector<vexal::VOKAMemSpaceInfo_t> spaces;
    std::string canonicalMemory;
    std::vector<vexal::VOKARegGroup_t> groups;
    /// (group, register), in the order added.
    std::vector<std::pair<uint32_t, vexal::VOKARegInfo_t>> registers;
    /// (compound register number, member numbers).
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> compounds;
    uint64_t instructions = 0;
    std::vector<Step> steps;
    uint64_t pc = 0;
    int pcReads = 0;
    int pcWrites = 0;
    std::vector<std::string> bypassCommands;
    std::vector<vexal::VOKABptRequest_t> breakpoints;
    std::vector<Write> writes;
    std::vector<Write> reads;
};

namespace fault_platform {

constexpr std::size_t kTargets = 6;  ///< top, core0 to core3, mem

/// The platform's targets, shared between the test and the top component.
struct Targets
{
    std::array<FaultTarget, kTargets> target;
    FaultTarget& top() { return target[0]; }
    FaultTarget& core(std::size_t index) { return target[1 + index]; }
    FaultTarget& mem() { return target[5]; }
};

class Platform : public zg::ComponentWithPorts
{
public:
    Platform(std::string const& name, std::shared_ptr<Targets> targets)
        : zg::ComponentWithPorts(name), targets_(std::move(targets))
    {
        control.reset.bindMember<&Platform::reset>(this);
        control.populateVOKAMap.bindMember<&Platform::populateVOKAMap>(this);
        publishPort("$control", &control);
    }

    zg::ZGControlProtocol control;

private:
    void reset(int) {}
    void populateVOKAMap(zg::ZGControlProtocol::VOKAMap& map, std::string const& prefix)
    {
        std::string const base = prefix + getName();
        map.emplace(base, &targets_->top());
        for (std::size_t i = 0; i < 4; ++i)
            map.emplace(base + ".core" + std::to_string(i), &targets_->core(i));
        map.emplace(base + ".mem", &targets_->mem());
    }

    std::shared_ptr<Targets> targets_;
};

/// The factory; deleted by its last dereference. `generator`, when given,
/// decides the top row's wildcard parameter "lane$<*>.width"; without
/// `softwareCores` no row executes software.
class Factory : public zg::BasicComponentFactory
{
public:
    explicit Factory(std::shared_ptr<Targets> targets, zg::DependentParameterGenerator* generator = nullptr,
                     bool softwareCores = true)
        : targets_(std::move(targets))
    {
        core_.executesSoftware = softwareCores;
        zg::TargetInfoEntry top = entry(top_);
        top.parameterCount = generator != nullptr ? 4 : 3;
        top.parameterInfos = topParameters_;
        top.dependentParameterGenerator = generator;
        addTargetInfo(top, "");
        for (int i = 0; i < 4; ++i)
            addTargetInfo(entry(core_), "core" + std::to_string(i));
        addTargetInfo(entry(mem_), "mem");
    }

    void dereference() override { delete this; }
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext*, zg::Params const&) override
    {
        return new Platform(instanceName, targets_);
    }

private:
    static zg::TargetInfoEntry entry(vexal::VOKATargetInfo_t const& info)
    {
        zg::TargetInfoEntry result;
        result.targetInfo = &info;
        return result;
    }

    std::shared_ptr<Targets> targets_;
    vexal::VOKATargetInfo_t top_{0, "FaultTop", "", "1.0", "the top", "Fake", 3, false, 1, "", 0, "", false};
    vexal::VOKATargetInfo_t core_{0, "FaultCore", "", "1.0", "a core", "Fake", 1, true, 1, "", 0, "", false};
    vexal::VOKATargetInfo_t mem_{0, "FaultMem", "", "1.0", "a memory", "Fake", 0, false, 1, "", 0, "", false};
    vexal::VOKAParameterInfo_t topParameters_[4] = {
        {1, "wide", vexal::VOKA_PARAM_INT, "an unsigned range", 0, 0, -1, -1, ""},
        {2, "secret", vexal::VOKA_PARAM_STRING, "null", 0, 0, 0, 0, "hidden"},
        {3, "lanes", vexal::VOKA_PARAM_INT, "lanes the generator makes", 0, 0, 8, 2, ""},
        {4, "lane$<*>.width", vexal::VOKA_PARAM_INT, "a lane's width", 0, 0, 64, 8, ""},
    };
};

}  // namespace fault_platform

#endif
