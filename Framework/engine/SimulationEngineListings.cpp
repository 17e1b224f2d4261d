#include "Framework/engine/Messages.h"
#include "Framework/engine/SimulationEngine.h"
#include "Framework/engine/VOKAUtils.h"
#include "Framework/scheduler/systemc/ReportHandler.h"
#include "Framework/scheduler/systemc/RuntimeHooks.h"
#include "Framework/zg/interfaces/VOKA.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace qor {

namespace text = engine_msg;

namespace simulation_engine_listings_detail {

constexpr std::uint32_t kAllGroups = 0xFFFFFFFFu;
constexpr std::uint32_t kNoDwarfId = 0xFFFFFFFFu;
constexpr std::size_t kNameField = 30;

void separator(std::ostream& out)
{
    out << '#' << std::string(94, '-') << '\n';
}

char const* shownName(char const* instanceName)
{
    return instanceName[0] == '\0' ? text::kTopLevelComponent : instanceName;
}

char const* accessText(std::uint32_t attribute)
{
    switch (attribute) {
    case 1:
    case 4:
        return "RO";
    case 2:
    case 5:
        return "WO";
    default:
        return "RW";
    }
}

std::string hex(std::uint64_t value)
{
    std::ostringstream out;
    out << "0x" << std::uppercase << std::hex << value;
    return out.str();
}

/// The memory space's line after "## Memory space '".
void memorySpaceLine(std::ostream& out, vexal::VOKAMemSpaceInfo_t const& space, char const* canonical)
{
    out << "## Memory space '" << space.memSpaceName << "' (id=" << space.memSpaceId;
    if (static_cast<std::uint32_t>(space.dwarfMemSpaceId) != kNoDwarfId)
        out << " DWARF=" << static_cast<std::uint32_t>(space.dwarfMemSpaceId);
    if (canonical[0] != '\0')
        out << " canonical(" << canonical << ")=" << space.canonicalMemoryNumber;
    out << ") [" << hex(space.minAddress) << ".." << hex(space.maxAddress) << "], " << space.bitsPerMau << " bit MAU, ";
    char const* between = "";
    for (auto const& [flag, word] : {std::pair<std::uint32_t, char const*>{space.isVirtualMemory, "virtual"},
                                     {space.isProgramMemory, "program"},
                                     {space.isCache, "cache"}}) {
        if (flag == 0)
            continue;
        out << between << word;
        between = " ";
    }
    out << " , ";
    static char const* const kEndianness[] = {"arch defined", "little", "big"};
    if (space.endianness < 3)
        out << kEndianness[space.endianness];
    out << " endian, ";
    if (space.invariance == 0)
        out << "fixed";
    else
        out << static_cast<unsigned>(space.invariance) << " byte";
    out << " invariance: " << space.description << '\n';
}

}  // namespace simulation_engine_listings_detail

namespace seli = simulation_engine_listings_detail;

void SimulationEngine::setListInstances(bool enabled, std::string const& file)
{
    m_listInstances = enabled;
    m_listInstancesFile = file;
}

void SimulationEngine::setListMemory(bool enabled, std::string const& file)
{
    m_listMemory = enabled;
    m_listMemoryFile = file;
}

void SimulationEngine::setListRegisters(bool enabled, bool check, std::string const& file)
{
    m_listRegisters = enabled;
    m_checkRegisters = check;
    m_listRegistersFile = file;
}

SimulationEngine::ListingOutcome SimulationEngine::printListings()
{
    struct Listing
    {
        bool wanted;
        std::string const& file;
        char const* errorType;
        void (SimulationEngine::*print)(std::ostream&);
    };
    Listing const listings[] = {
        {m_listInstances, m_listInstancesFile, text::kListInstanceError, &SimulationEngine::listInstances},
        {m_listMemory, m_listMemoryFile, text::kListMemoryError, &SimulationEngine::listMemory},
        {m_listRegisters, m_listRegistersFile, text::kListRegisterError, &SimulationEngine::listRegisters},
    };
    // A file named by several listings is replaced once; they follow one
    // another in it.
    std::map<std::string, std::unique_ptr<std::ofstream>> files;
    bool any = false;
    bool failed = false;
    for (Listing const& listing : listings) {
        if (!listing.wanted)
            continue;
        any = true;
        if (listing.file.empty()) {
            (this->*listing.print)(std::cout);
            std::cout.flush();
            continue;
        }
        std::unique_ptr<std::ofstream>& stream = files[listing.file];
        if (!stream)
            stream = std::make_unique<std::ofstream>(listing.file, std::ios::out | std::ios::trunc);
        if (!stream->is_open()) {
            get_report_handler()->error(listing.errorType, text::kSourceEngine, __LINE__, text::kListOpenFailed,
                                        listing.file.c_str());
            failed = true;
            continue;
        }
        (this->*listing.print)(*stream);
        stream->flush();
        // A full disk or a file size limit leaves the listing cut short.
        if (!stream->good()) {
            get_report_handler()->error(listing.errorType, text::kSourceEngine, __LINE__, text::kListWriteFailed,
                                        listing.file.c_str());
            failed = true;
        }
    }
    if (failed)
        return ListingOutcome::Failed;
    return any ? ListingOutcome::Printed : ListingOutcome::None;
}

void SimulationEngine::listInstances(std::ostream& out)
{
    out << text::kListInstancesHeader;
    seli::separator(out);
    for (vexal::VOKATargetInfo_t const* record : m_targets) {
        out << "# Instance " << std::right << std::setw(2) << record->id << ": " << std::left << std::setw(32)
            << seli::shownName(record->instanceName) << " (SW: " << std::setw(3)
            << (record->executesSoftware != 0 ? "yes" : "no") << "," << std::right << record->targetName << ","
            << record->componentType << "," << record->version << ") : " << record->description << '\n';
    }
    seli::separator(out);
}

void SimulationEngine::listMemory(std::ostream& out)
{
    qor_report_handler_if* reports = get_report_handler();
    out << text::kListMemoryHeader;
    seli::separator(out);
    for (vexal::VOKATargetInfo_t const* record : m_targets) {
        vexal::VOKA* target = GetTarget(record->id);
        auto* voka = target == nullptr
                         ? nullptr
                         : static_cast<vexal::VOKA*>(target->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
        if (voka == nullptr)
            continue;
        char const* const name = record->instanceName;
        vexal::VOKATargetFeatures_t features;
        if (voka->VOKAXfaceGetFeatures(&features) != vexal::VOKA_STATUS_OK) {
            reports->error(text::kListMemoryError, text::kSourceEngine, __LINE__, text::kListMemoryInfoFailed, name);
            return;
        }
        if (features.nrMemSpaces == 0)
            continue;
        std::unique_ptr<vexal::VOKAMemSpaceInfo_t[]> spaces(
            vexal::VOKAMemSpaceInfo_t::allocateArray(features.nrMemSpaces));
        std::uint32_t delivered = 0;
        if (!spaces ||
            voka->VOKAMemGetSpaces(0, features.nrMemSpaces, &delivered, spaces.get()) != vexal::VOKA_STATUS_OK) {
            reports->error(text::kListMemoryError, text::kSourceEngine, __LINE__, text::kListMemoryInfoFailed, name);
            return;
        }
        if (delivered != features.nrMemSpaces) {
            reports->error(text::kListMemoryError, text::kSourceEngine, __LINE__, text::kListMemorySpaceCount, name,
                           delivered, features.nrMemSpaces);
            return;
        }
        out << "# Instance " << seli::shownName(name) << '\n';
        for (std::uint32_t index = 0; index < delivered; ++index)
            seli::memorySpaceLine(out, spaces[index], features.canonicalMemoryDescription);
    }
    seli::separator(out);
}

void SimulationEngine::listRegisters(std::ostream& out)
{
    qor_report_handler_if* reports = get_report_handler();
    seli::separator(out);
    for (vexal::VOKATargetInfo_t const* record : m_targets) {
        char const* const name = record->instanceName;
        out << "# Instance " << seli::shownName(name) << " (" << record->targetName << ")\n";
        vexal::VOKA* target = GetTarget(record->id);
        auto* voka = target == nullptr
                         ? nullptr
                         : static_cast<vexal::VOKA*>(target->ObtainInterface(vexal::VOKA::IFNAME(), 0, nullptr));
        if (voka == nullptr)
            continue;
        vexal::VOKATargetFeatures_t features;
        if (voka->VOKAXfaceGetFeatures(&features) != vexal::VOKA_STATUS_OK) {
            reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListRegisterInfoFailed,
                           name);
            return;
        }
        std::uint32_t const expected = features.nrRegisterGroups;
        out << "## targetFeatures.nrRegisterGroups=" << expected << '\n';
        std::vector<vexal::VOKARegGroup_t> groups(std::size_t{expected} + 1);
        std::uint32_t delivered = 0;
        if (voka->VOKARegGetGroups(0, static_cast<std::uint32_t>(groups.size()), &delivered, groups.data()) !=
            vexal::VOKA_STATUS_OK) {
            reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListGroupInfoFailed, name);
            return;
        }
        delivered = std::min<std::uint32_t>(delivered, static_cast<std::uint32_t>(groups.size()));
        if (delivered != expected)
            reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListGroupCount, name,
                           delivered, expected);
        groups.resize(delivered);
        if (m_checkRegisters) {
            for (std::uint32_t index = 0; index < delivered; ++index) {
                vexal::VOKARegGroup_t one;
                std::uint32_t got = 0;
                vexal::VOKAReturn_t const status = voka->VOKARegGetGroups(index, 1, &got, &one);
                if (status != vexal::VOKA_STATUS_OK)
                    reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListGroupFetchFailed,
                                   static_cast<int>(index), static_cast<int>(status));
                else if (compareRegGroups(one, groups[index]) != 0)
                    reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__,
                                   text::kListGroupInconsistent, static_cast<int>(index));
            }
        }
        std::uint32_t total = 0;
        for (vexal::VOKARegGroup_t const& group : groups)
            total += group.numRegsInGroup;
        out << "## All registers (groupId=VOKA_REG_ALLGROUPS, numRegs=" << total << ")\n";
        listRegisterMap(seli::kAllGroups, total, voka, name, out);
        for (vexal::VOKARegGroup_t const& group : groups) {
            out << "## Register Group '" << group.name << "' (groupID=" << group.groupID
                << ", numRegs=" << group.numRegsInGroup << ", isPseudo=" << (group.isPseudo != 0 ? 1 : 0)
                << ", description='" << group.description << "')\n";
            listRegisterMap(group.groupID, group.numRegsInGroup, voka, name, out);
        }
    }
    seli::separator(out);
}

void SimulationEngine::listRegisterMap(std::uint32_t group, std::uint32_t count, vexal::VOKA* voka,
                                       std::string const& instance, std::ostream& out)
{
    qor_report_handler_if* reports = get_report_handler();
    char const* const name = instance.c_str();
    std::vector<vexal::VOKARegInfo_t> registers(std::size_t{count} + 1);
    std::uint32_t delivered = 0;
    if (voka->VOKARegGetMap(group, 0, static_cast<std::uint32_t>(registers.size()), &delivered, registers.data()) !=
        vexal::VOKA_STATUS_OK) {
        reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListMapFailed, name);
        return;
    }
    delivered = std::min<std::uint32_t>(delivered, static_cast<std::uint32_t>(registers.size()));
    if (delivered != count)
        reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListMapCount, name, delivered,
                       count);
    registers.resize(delivered);
    if (group == seli::kAllGroups) {
        m_allRegisters = registers;
        m_compoundMembers.clear();
    }
    if (m_checkRegisters) {
        for (std::uint32_t index = 0; index < delivered; ++index) {
            vexal::VOKARegInfo_t one;
            std::uint32_t got = 0;
            vexal::VOKAReturn_t const status = voka->VOKARegGetMap(group, index, 1, &got, &one);
            if (status != vexal::VOKA_STATUS_OK)
                reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListMapFetchFailed,
                               static_cast<int>(group), static_cast<int>(index), static_cast<int>(status));
            else if (compareRegInfos(one, registers[index]) != 0)
                reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListMapInconsistent,
                               static_cast<int>(group), static_cast<int>(index));
        }
    }
    std::vector<std::uint32_t> path;
    for (vexal::VOKARegInfo_t const& reg : registers)
        printRegister(reg, std::string(), voka, instance, out, path);
}

void SimulationEngine::printRegister(vexal::VOKARegInfo_t const& reg, std::string const& indent, vexal::VOKA* voka,
                                     std::string const& instance, std::ostream& out, std::vector<std::uint32_t>& path)
{
    if (indent.empty() && m_compoundMembers.count(reg.regNumber) != 0)
        return;
    int const width = static_cast<int>(seli::kNameField) - static_cast<int>(indent.size());
    out << "## " << indent << "Register " << std::left << std::setw(std::max(width, 0)) << reg.name << " ("
        << std::right << std::setw(4) << reg.regNumber << "id, " << std::setw(3) << reg.bitsWide << "bit, "
        << seli::accessText(reg.attribute) << ", " << std::setw(3) << reg.lsbOffset << "lsb, "
        << (reg.details.type != vexal::VOKA_REGTYPE_Simple ? "Compound" : "  Simple") << ") " << reg.description
        << '\n';
    if (reg.details.type != vexal::VOKA_REGTYPE_Compound)
        return;
    // A compound that holds itself or one of the compounds it is listed
    // under would be listed without end: shown once more, without members.
    if (std::find(path.begin(), path.end(), reg.regNumber) != path.end())
        return;
    qor_report_handler_if* reports = get_report_handler();
    char const* const name = instance.c_str();
    std::uint32_t const count = reg.details.count;
    std::vector<std::uint32_t> members(std::size_t{count} + 1);
    std::uint32_t delivered = 0;
    if (voka->VOKARegGetCompound(reg.regNumber, 0, static_cast<std::uint32_t>(members.size()), &delivered,
                                 members.data()) != vexal::VOKA_STATUS_OK) {
        reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListMapFailed, name);
        return;
    }
    delivered = std::min<std::uint32_t>(delivered, static_cast<std::uint32_t>(members.size()));
    if (delivered != count)
        reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListCompoundCount, name,
                       delivered, count);
    path.push_back(reg.regNumber);
    std::string const inner = indent + "    ";
    for (std::uint32_t index = 0; index < delivered; ++index) {
        std::uint32_t const member = members[index];
        m_compoundMembers.insert(member);
        auto const found =
            std::find_if(m_allRegisters.begin(), m_allRegisters.end(),
                         [member](vexal::VOKARegInfo_t const& candidate) { return candidate.regNumber == member; });
        if (found == m_allRegisters.end()) {
            reports->error(text::kListRegisterError, text::kSourceEngine, __LINE__, text::kListCompoundMemberMissing,
                           static_cast<int>(member));
            continue;
        }
        printRegister(*found, inner, voka, instance, out, path);
    }
    path.pop_back();
}

}  // namespace qor
