#ifndef FRAMEWORK_TRACE_CPI_CPIMODEL_H
#define FRAMEWORK_TRACE_CPI_CPIMODEL_H

// The CPI plug-in's runtime model: per CPU type a profile holding, per
// instruction set, a forest of instruction classes nested by encoding, each
// with its CPI. Built (and grown) from definition files; read for every
// executed instruction. Building and lookup must not overlap on one model.

#include "Framework/trace/cpi/CPIDefinitions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CPIPerClass {

struct ClassNode
{
    uint32_t mask = 0;
    uint32_t value = 0;
    std::vector<MaskValue> prohibited;
    double cpi = 1.0;
    std::string name;
    std::vector<ClassNode> children;
    int instructionSize = 4;

    /// The word has the node's encoding and matches none of its prohibited
    /// patterns.
    bool matches(uint32_t word) const;
};

class InstructionSetTable
{
public:
    std::vector<ClassNode> roots;
    /// CPI of a word that no class matches.
    double defaultCpi = 1.0;

    /// Places the node under the first sibling that subsumes it, replaces the
    /// CPI of an identical node, or makes it the parent of the siblings it
    /// subsumes.
    void insert(ClassNode node);
    /// True when a node identical to the class's pattern lies on the class's
    /// insertion path.
    bool containsClass(InstructionClass const& c) const;
    /// CPI of the word executed in the set. Allocates nothing, prints
    /// nothing.
    double lookup(uint32_t word, EnumInstructSet set) const;
};

class CoreProfile
{
public:
    /// Indexed by A32, A64, Thumb, T2EE.
    InstructionSetTable tables[4];
    std::string cpuType;

    /// False after reporting, per instruction set examined (all four for
    /// AnyInstructSet), every set in which the word reaches more than one
    /// deepest matching class.
    bool checkWord(uint32_t word, EnumInstructSet iset) const;
};

class CpiModel
{
public:
    static constexpr char const kDefaultProfileName[] = "Default Orvan Core";

    CpiModel();

    /// Merges the definitions; false after reporting what failed (what was
    /// merged before the failure stays, CPU maps are added only on success).
    bool build(Definitions const& definitions);

    /// The profile of exactly that name, else the default profile.
    CoreProfile const& findProfile(std::string const& name) const;
    /// The profile of that name, made as a copy of the default profile when
    /// there is none. Profiles never move once made: handlers keep references.
    CoreProfile& findOrCreateProfile(std::string const& name);
    /// The first CPU map (in the order added) whose pattern matches the
    /// instance name, or null.
    CpuMap const* mapInstance(std::string const& instanceName) const;

    CoreProfile& defaultProfile() { return defaultProfile_; }
    CoreProfile const& defaultProfile() const { return defaultProfile_; }
    std::vector<std::unique_ptr<CoreProfile>> const& profiles() const { return profiles_; }
    std::vector<CpuMap> const& cpuMaps() const { return cpuMaps_; }

private:
    void setDefaultCpi(CoreProfile& profile, EnumInstructSet iset, double cpi);
    bool addClassCpi(Definitions const& definitions, ClassCpi const& entry);
    bool addGroupCpi(Definitions const& definitions, ClassCpi const& entry);
    /// The profiles an entry for the CPU type reaches: the default profile and
    /// every named one for "*", else the one of that name (made if missing).
    std::vector<CoreProfile*> targetProfiles(std::string const& cpuType);
    void sortTrees();
    bool checkSizes() const;
    bool checkAmbiguity(Definitions const& definitions) const;

    std::vector<std::unique_ptr<CoreProfile>> profiles_;
    CoreProfile defaultProfile_;
    std::vector<CpuMap> cpuMaps_;
};

/// A processor instance name matched against a CPU map pattern in which '*'
/// stands for any text; the last segment is matched at its first occurrence.
bool matchInstancePattern(std::string const& pattern, std::string const& name);

/// A word that matches the class's encoding and none of its prohibited
/// patterns, or false after reporting that there is none. Where prohibited
/// patterns overlap, the search tries the candidates in a fixed order and
/// gives the first that fits; it gives up (and reports so) after a bounded
/// number of steps, which is always enough when at most 16 bits are shared.
bool findRepresentativeWord(InstructionClass const& c, uint32_t& word);

}  // namespace CPIPerClass

#endif
