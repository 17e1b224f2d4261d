#ifndef FRAMEWORK_TRACE_CPI_CPIDEFINITIONS_H
#define FRAMEWORK_TRACE_CPI_CPIDEFINITIONS_H

// What a CPI definition file defines: instruction classes, groups, mix-ins,
// CPU types and mappings, per-class and default CPI values, and the registry
// of defined names. Filled by the file reader through the store operations,
// which check every record; read by the CPI model when it merges a file.
// Every list keeps insertion order and owns its records by value. Not
// thread-safe: one reader or one model uses a store at a time.

#include "Framework/trace/cpi/CPIPerClassUtils.h"
#include "Framework/trace/cpi/MaskValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CPIPerClass {

using Utils::EnumInstructSet;

struct DefaultCpi
{
    EnumInstructSet iset = Utils::AnyInstructSet;
    std::string cpuType;
    double cpi = 1.0;
};

struct ClassCpi
{
    /// A class or a group name; looked up only when a model is built.
    std::string className;
    EnumInstructSet iset = Utils::AnyInstructSet;
    std::string cpuType;
    double cpi = 1.0;
};

struct InstructionClass
{
    std::string name;
    uint32_t mask = 0;
    uint32_t value = 0;
    /// Patterns that a word of the class matches none of.
    std::vector<MaskValue> prohibited;
    EnumInstructSet iset = Utils::AnyInstructSet;
    std::string cpuType;
    /// Width in bytes (2 or 4) of every word of the class.
    int instructionSize = 4;
};

struct InstructionGroup
{
    std::string name;
    /// Class or group names, in file order.
    std::vector<std::string> members;
    /// Mix-in names; empty for groups that mixing made.
    std::vector<std::string> mixIns;
    EnumInstructSet iset = Utils::AnyInstructSet;
    std::string cpuType;
};

struct MixIn
{
    std::string name;
    std::string suffix;
    uint32_t mask = 0;
    uint32_t value = 0;
};

struct CpuMap
{
    /// A processor instance name or a pattern with '*'.
    std::string instanceName;
    std::string cpuType;
};

struct CpuTypeDef
{
    std::string name;
    std::vector<EnumInstructSet> isets;
};

struct NameEntry
{
    std::string name;
    EnumInstructSet iset = Utils::AnyInstructSet;
    std::string cpuType;
};

/// True when both lists are empty, or they have the same length and every
/// pattern of a occurs in b (order does not matter).
bool ProhibitionsEqual(std::vector<MaskValue> const& a, std::vector<MaskValue> const& b);

/// Lexicographic order over patterns, each compared by mask then value
/// (unsigned); a proper prefix is less.
bool ProhibitionsLess(std::vector<MaskValue> const& a, std::vector<MaskValue> const& b);

/// True when every pattern of p is mirrored by a comparable pattern of q, or
/// cannot match any word of the pattern (mask, value). An empty p is
/// compatible with anything.
bool ProhibitionsCompatible(std::vector<MaskValue> const& p, std::vector<MaskValue> const& q, uint32_t mask,
                            uint32_t value);

/// Deepest nesting of groups inside groups that mixing and expanding a group
/// follow; deeper nesting is reported as endless.
constexpr std::size_t kMaxGroupNesting = 64;

/// Reports a chain of groups each containing the next: prefix, the names
/// joined by " contains ", then " contains " and repeated when not null (the
/// name that closes a cycle), and a line feed, on the standard error stream.
void ReportGroupChain(char const* prefix, std::vector<std::string> const& chain, std::string const* repeated);

class Definitions
{
public:
    std::vector<DefaultCpi> defaults;
    std::vector<ClassCpi> classCpis;
    std::vector<InstructionClass> classes;
    std::vector<InstructionGroup> groups;
    std::vector<MixIn> mixIns;
    std::vector<CpuMap> cpuMaps;
    std::vector<CpuTypeDef> cpuTypes;
    std::vector<NameEntry> names;

    // Store operations: each checks its record, reports the first problem on
    // the standard error stream (no file or line) and returns false, or
    // stores the record and returns true. Nothing stored is ever removed.
    bool AddDefault(std::string const& iset, std::string const& cpuType, double cpi);
    bool AddClassCpi(std::string const& className, std::string const& iset, std::string const& cpuType, double cpi);
    bool AddClass(std::string const& name, uint32_t mask, uint32_t value, std::vector<MaskValue> const& prohibited,
                  std::string const& iset, std::string const& cpuType, int instructionSize);
    bool InsertClass(InstructionClass const& c);
    bool AddGroup(std::string const& name, std::vector<std::string> const& members, std::string const& iset,
                  std::string const& cpuType, std::vector<std::string> const& mixIns);
    bool InsertGroup(InstructionGroup const& g);
    bool AddMixIn(std::string const& name, uint32_t mask, uint32_t value, std::string const& suffix);
    bool InsertMixIn(MixIn const& m);
    bool AddCpuType(std::string const& name, std::vector<std::string> const& isets);
    bool AddCpuMap(std::string const& instanceName, std::string const& cpuType);

    /// True for "*", the built-in processor model names and the CPU types
    /// defined so far; reports an unknown name.
    bool IsKnownCpuType(std::string const& name) const;
    /// False when a registered name equals name in an overlapping scope.
    bool IsNameFree(std::string const& name, EnumInstructSet iset, std::string const& cpuType) const;

    /// The first class (group) in list order with the name whose instruction
    /// set equals iset (or either is AnyInstructSet) and whose CPU type
    /// matches cpuType; copied to out.
    bool FindClass(std::string const& name, EnumInstructSet iset, std::string const& cpuType,
                   InstructionClass& out) const;
    bool FindGroup(std::string const& name, EnumInstructSet iset, std::string const& cpuType,
                   InstructionGroup& out) const;

    /// Merges the definitions of an included file that loaded successfully.
    bool Merge(Definitions const& included);

    /// Orders defaults and class CPIs from the most general to the most
    /// specific scope (stable) and checks them for ambiguity.
    bool SortAndCheck();
    /// True when an ambiguity was found (and reported).
    bool CheckDefaultAmbiguity() const;
    bool CheckClassCpiAmbiguity() const;
};

}  // namespace CPIPerClass

#endif
