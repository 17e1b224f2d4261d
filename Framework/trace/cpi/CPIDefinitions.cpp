/*
 * Holds the tables of instruction classes, groups, mix-ins, CPU types and CPI values, and checks
 * entries as they come in. The Add methods that take an instruction set as text parse it first;
 * classes, groups and mix-ins then go through an Insert method, which Merge uses as well. Classes,
 * groups and mix-ins share one name table, so a name is unique across the three kinds wherever
 * their scopes overlap. Conflicts between CPI values depend on the whole set, so SortAndCheck
 * looks for them and is to be called once the tables are filled.
 */
#include "Framework/trace/cpi/CPIDefinitions.h"

#include "Framework/trace/cpi/Messages.h"

#include <algorithm>
#include <cstdio>

namespace CPIPerClass {

namespace {

namespace msg = zg::msg::cpi;

// Processor model names that count as CPU types without a definition.
constexpr char const* kBuiltinCpuTypes[] = {
    "Vantel-L11", "Vantel-L13",   "Vantel-L17", "Vantel-L19", "Vantel-L23", "Vantel-L29", "Vantel-L31",
    "Vantel-H52", "Vantel-H52x4", "Vantel-H54", "Vantel-H56", "Vantel-H58", "Vantel-H62", "Vantel-H64",
    "Vantel-H66", "Vantel-M",     "Vantel-M2",  "Vantel-M4",  "Vantel-R8",
};
static_assert(sizeof(kBuiltinCpuTypes) / sizeof(kBuiltinCpuTypes[0]) == 19, "the built-in CPU type list");

// Specificity tier of a default or class CPI: 1 (any set, any CPU type) to 4
// (a named set and a named CPU type).
template <class Entry>
int tier(Entry const& e)
{
    bool const anySet = e.iset == Utils::AnyInstructSet;
    bool const anyCpu = e.cpuType == msg::kAnyCpuType;
    // A named CPU type with any set is tier 2, a named set with any CPU type is tier 3.
    if (anySet)
        return anyCpu ? 1 : 2;
    return anyCpu ? 3 : 4;
}

// The sort is stable, so entries of the same tier stay in the order they were added.
template <class Entry>
void sortByTier(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) { return tier(a) < tier(b); });
}

void flushReport()
{
    std::fflush(stderr);
}

bool isetsOverlap(EnumInstructSet a, EnumInstructSet b)
{
    return a == b || a == Utils::AnyInstructSet || b == Utils::AnyInstructSet;
}

// Returns the first record whose name is equal and whose scope overlaps in both instruction set
// and CPU type. The pointer leads into the vector and is good only until that vector changes.
template <class Record>
Record const* findInScope(std::vector<Record> const& records, std::string const& name, EnumInstructSet iset,
                          std::string const& cpuType)
{
    for (Record const& r : records)
        if (r.name == name && isetsOverlap(r.iset, iset) && CpuTypeMatches(r.cpuType, cpuType))
            return &r;
    return nullptr;
}

}  // namespace

// Order does not matter: {A, B} equals {B, A}.
bool ProhibitionsEqual(std::vector<MaskValue> const& a, std::vector<MaskValue> const& b)
{
    if (a.size() != b.size())
        return false;
    for (MaskValue const& p : a) {
        auto same = [&p](MaskValue const& q) { return q.mask == p.mask && q.value == p.value; };
        if (std::none_of(b.begin(), b.end(), same))
            return false;
    }
    return true;
}

// Compares pair by pair, mask before value, and puts a list before any longer one that begins with
// it. Unlike in ProhibitionsEqual the order counts, so {A, B} and {B, A} sort apart.
bool ProhibitionsLess(std::vector<MaskValue> const& a, std::vector<MaskValue> const& b)
{
    std::size_t const n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i].mask != b[i].mask)
            return a[i].mask < b[i].mask;
        if (a[i].value != b[i].value)
            return a[i].value < b[i].value;
    }
    return a.size() < b.size();
}

// Asks whether each prohibition in p is either impossible under mask and value or matched by one
// in q. The test runs from p to q only, so swapping the lists can change the answer.
bool ProhibitionsCompatible(std::vector<MaskValue> const& p, std::vector<MaskValue> const& q, uint32_t mask,
                            uint32_t value)
{
    for (MaskValue const& pp : p) {
        // Two prohibitions mirror each other if one's mask contains the other's and the values
        // agree on the smaller mask: mask 0xF0 value 0x30 mirrors mask 0x30 value 0x30.
        auto mirrors = [&pp](MaskValue const& qq) {
            return ((qq.mask & pp.mask) == pp.mask && (qq.value & pp.mask) == pp.value) ||
                   ((qq.mask & pp.mask) == qq.mask && (pp.value & qq.mask) == qq.value);
        };
        // Compares the bits both masks fix. Prohibition 0xF0/0x30 against mask 0xFF and value 0x12
        // gives 0x30 and 0x10, so the prohibited pattern cannot occur; with value 0x35 both give
        // 0x30 and q must hold a mirror.
        bool const cannotMeet = (pp.value & pp.mask & mask) != (value & pp.mask & mask);
        if (!cannotMeet && std::none_of(q.begin(), q.end(), mirrors))
            return false;
    }
    return true;
}

// For the chain A, B and repeated A the line names A, B and A again, showing where the cycle
// closes. A null repeated prints the chain alone.
void ReportGroupChain(char const* prefix, std::vector<std::string> const& chain, std::string const* repeated)
{
    std::string line = prefix;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (i != 0)
            line += msg::kContains;
        line += chain[i];
    }
    if (repeated) {
        line += msg::kContains;
        line += *repeated;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    flushReport();
}

bool Definitions::AddDefault(std::string const& iset, std::string const& cpuType, double cpi)
{
    EnumInstructSet const set = Utils::ParseInstructSet(iset);
    // MaxInstructSet is the parser's result for a text that names no set. The CPU type is tested
    // second, so its message appears only if the set was accepted.
    if (set == Utils::MaxInstructSet || !IsKnownCpuType(cpuType))
        return false;
    defaults.push_back(DefaultCpi{set, cpuType, cpi});
    return true;
}

// The class name is stored without looking it up, so a CPI may be given before its class is
// defined.
bool Definitions::AddClassCpi(std::string const& className, std::string const& iset, std::string const& cpuType,
                              double cpi)
{
    EnumInstructSet const set = Utils::ParseInstructSet(iset);
    if (set == Utils::MaxInstructSet || !IsKnownCpuType(cpuType))
        return false;
    classCpis.push_back(ClassCpi{className, set, cpuType, cpi});
    return true;
}

bool Definitions::AddClass(std::string const& name, uint32_t mask, uint32_t value,
                           std::vector<MaskValue> const& prohibited, std::string const& iset,
                           std::string const& cpuType, int instructionSize)
{
    EnumInstructSet const set = Utils::ParseInstructSet(iset);
    if (set == Utils::MaxInstructSet)
        return false;
    return InsertClass(InstructionClass{name, mask, value, prohibited, set, cpuType, instructionSize});
}

// The checks all come before the two push_back calls, so a rejected class leaves the tables
// unchanged.
bool Definitions::InsertClass(InstructionClass const& c)
{
    if (!IsKnownCpuType(c.cpuType))
        return false;
    // A value bit outside the mask could never match: mask 0xF0 with value 0x31 leaves 0x30 and is
    // refused.
    if ((c.mask & c.value) != c.value) {
        std::fputs(msg::kValueNotMasked, stderr);
        flushReport();
        return false;
    }
    for (MaskValue const& p : c.prohibited) {
        if ((p.mask & p.value) != p.value) {
            std::fputs(msg::kProhibitedValueNotMasked, stderr);
            flushReport();
            return false;
        }
        // The class mask already fixes its bits, so a prohibition may test only bits outside it.
        if ((c.mask & p.mask) != 0) {
            std::fputs(msg::kProhibitedMaskOverlaps, stderr);
            flushReport();
            return false;
        }
    }
    // The same name may be used twice if the scopes do not overlap, for instance for two different
    // named instruction sets.
    if (!IsNameFree(c.name, c.iset, c.cpuType)) {
        std::fprintf(stderr, msg::kSameName, c.name.c_str());
        flushReport();
        return false;
    }
    // Two classes with the same mask, value and prohibitions in overlapping scopes would match the
    // same instructions, so the second is refused even under another name.
    for (InstructionClass const& e : classes) {
        if (isetsOverlap(e.iset, c.iset) && CpuTypeMatches(e.cpuType, c.cpuType) && e.mask == c.mask &&
            e.value == c.value && ProhibitionsEqual(e.prohibited, c.prohibited)) {
            std::fprintf(stderr, msg::kSameEncoding, c.name.c_str(), e.name.c_str());
            flushReport();
            return false;
        }
    }
    classes.push_back(c);
    // Has to go along with the class: IsNameFree reads this table, not the classes.
    names.push_back(NameEntry{c.name, c.iset, c.cpuType});
    return true;
}

bool Definitions::AddGroup(std::string const& name, std::vector<std::string> const& members, std::string const& iset,
                           std::string const& cpuType, std::vector<std::string> const& mixIns)
{
    EnumInstructSet const set = Utils::ParseInstructSet(iset);
    if (set == Utils::MaxInstructSet)
        return false;
    return InsertGroup(InstructionGroup{name, members, mixIns, set, cpuType});
}

// Checks the CPU type and the name but not the members or mix-ins, so a group may name entries
// that are not defined yet.
bool Definitions::InsertGroup(InstructionGroup const& g)
{
    if (!IsKnownCpuType(g.cpuType))
        return false;
    if (!IsNameFree(g.name, g.iset, g.cpuType)) {
        std::fprintf(stderr, msg::kSameName, g.name.c_str());
        flushReport();
        return false;
    }
    groups.push_back(g);
    names.push_back(NameEntry{g.name, g.iset, g.cpuType});
    return true;
}

bool Definitions::AddMixIn(std::string const& name, uint32_t mask, uint32_t value, std::string const& suffix)
{
    return InsertMixIn(MixIn{name, suffix, mask, value});
}

bool Definitions::InsertMixIn(MixIn const& m)
{
    // A mix-in carries no scope of its own, so its name is checked and recorded for any set and
    // any CPU type.
    if (!IsNameFree(m.name, Utils::AnyInstructSet, msg::kAnyCpuType)) {
        std::fprintf(stderr, msg::kSameMixInName, m.name.c_str());
        flushReport();
        return false;
    }
    if ((m.mask & m.value) != m.value) {
        std::fputs(msg::kValueNotMasked, stderr);
        flushReport();
        return false;
    }
    mixIns.push_back(m);
    names.push_back(NameEntry{m.name, Utils::AnyInstructSet, msg::kAnyCpuType});
    return true;
}

// The definition is stored after every set has parsed, so one bad set name adds nothing. Classes,
// groups, CPI values and maps can name the type only after this call.
bool Definitions::AddCpuType(std::string const& name, std::vector<std::string> const& isets)
{
    CpuTypeDef def{name, {}};
    def.isets.reserve(isets.size());
    for (std::string const& text : isets) {
        EnumInstructSet const set = Utils::ParseInstructSet(text);
        if (set == Utils::MaxInstructSet)
            return false;
        def.isets.push_back(set);
    }
    cpuTypes.push_back(std::move(def));
    return true;
}

bool Definitions::AddCpuMap(std::string const& instanceName, std::string const& cpuType)
{
    if (!IsKnownCpuType(cpuType))
        return false;
    // IsKnownCpuType accepts the name for any CPU type, but an instance has to map to one
    // particular type, so that name is refused separately.
    if (cpuType == msg::kAnyCpuType) {
        std::fputs(msg::kMapToAnyCpu, stderr);
        flushReport();
        return false;
    }
    cpuMaps.push_back(CpuMap{instanceName, cpuType});
    return true;
}

// Prints the message for an unknown name itself, so callers just return false.
bool Definitions::IsKnownCpuType(std::string const& name) const
{
    if (name == msg::kAnyCpuType)
        return true;
    for (char const* builtin : kBuiltinCpuTypes)
        if (name == builtin)
            return true;
    for (CpuTypeDef const& def : cpuTypes)
        if (def.name == name)
            return true;
    std::fprintf(stderr, msg::kUnknownCpuType, name.c_str());
    flushReport();
    return false;
}

bool Definitions::IsNameFree(std::string const& name, EnumInstructSet iset, std::string const& cpuType) const
{
    return findInScope(names, name, iset, cpuType) == nullptr;
}

// Copies the first match into out; if there is none, out keeps its old content.
bool Definitions::FindClass(std::string const& name, EnumInstructSet iset, std::string const& cpuType,
                            InstructionClass& out) const
{
    InstructionClass const* found = findInScope(classes, name, iset, cpuType);
    if (found)
        out = *found;
    return found != nullptr;
}

bool Definitions::FindGroup(std::string const& name, EnumInstructSet iset, std::string const& cpuType,
                            InstructionGroup& out) const
{
    InstructionGroup const* found = findInScope(groups, name, iset, cpuType);
    if (found)
        out = *found;
    return found != nullptr;
}

// Stops at the first class, group or mix-in that is refused and returns false; what was added up
// to then stays in the tables.
bool Definitions::Merge(Definitions const& included)
{
    // CPU types go in first, because InsertClass and InsertGroup refuse a type that is not yet
    // known.
    cpuTypes.insert(cpuTypes.end(), included.cpuTypes.begin(), included.cpuTypes.end());
    defaults.insert(defaults.end(), included.defaults.begin(), included.defaults.end());
    for (InstructionClass const& c : included.classes)
        if (!InsertClass(c))
            return false;
    for (InstructionGroup const& g : included.groups)
        if (!InsertGroup(g))
            return false;
    for (MixIn const& m : included.mixIns)
        if (!InsertMixIn(m))
            return false;
    // Appended without a check here; conflicts with existing class CPIs are left to SortAndCheck.
    classCpis.insert(classCpis.end(), included.classCpis.begin(), included.classCpis.end());
    cpuMaps.insert(cpuMaps.end(), included.cpuMaps.begin(), included.cpuMaps.end());
    return true;
}

bool Definitions::SortAndCheck()
{
    // Sorting brings the tier 1 defaults to the front, which lets the loop below compare with
    // front() and stop at the first other tier.
    sortByTier(defaults);
    sortByTier(classCpis);

    // Every default for any set and any CPU type must agree with the first.
    for (DefaultCpi const& d : defaults) {
        if (tier(d) != 1)
            break;
        // Equal duplicates pass: 1.0 and 1.0 are accepted, 1.0 and 2.0 are not.
        if (d.cpi != defaults.front().cpi) {
            std::fputs(msg::kMoreThanOneDefault, stderr);
            flushReport();
            return false;
        }
    }

    // Both checks run before either result is tested, so the user sees the conflicts of both
    // tables in one go.
    bool const defaultsAmbiguous = CheckDefaultAmbiguity();
    bool const classCpisAmbiguous = CheckClassCpiAmbiguity();
    if (defaultsAmbiguous || classCpisAmbiguous) {
        std::fputs(msg::kAmbiguityFound, stderr);
        flushReport();
        return false;
    }
    return true;
}

bool Definitions::CheckDefaultAmbiguity() const
{
    // A default for (any set, X) and one for (Y, any CPU type) both apply to
    // set Y on X; only a default for exactly (Y, X) settles which.
    bool found = false;
    // Pairs each tier 2 default with each tier 3 one and reports every unsettled pair: two of the
    // first and three of the second with nothing to settle them give six messages. The CPI values
    // are not compared, so equal ones are reported too.
    for (DefaultCpi const& p : defaults) {
        if (tier(p) != 2)
            continue;
        for (DefaultCpi const& q : defaults) {
            if (tier(q) != 3)
                continue;
            auto settles = [&](DefaultCpi const& d) { return d.iset == q.iset && d.cpuType == p.cpuType; };
            if (std::any_of(defaults.begin(), defaults.end(), settles))
                continue;
            std::fprintf(stderr, msg::kTwoDefaults, p.cpuType.c_str(), Utils::InstructSetName(q.iset));
            found = true;
        }
    }
    flushReport();
    return found;
}

// Works like CheckDefaultAmbiguity, but within one class name: entries of different classes do not
// conflict, and an entry settles a pair only if it has the same class name. True means a conflict
// was found.
bool Definitions::CheckClassCpiAmbiguity() const
{
    bool found = false;
    for (ClassCpi const& p : classCpis) {
        if (tier(p) != 2)
            continue;
        for (ClassCpi const& q : classCpis) {
            if (tier(q) != 3 || q.className != p.className)
                continue;
            auto settles = [&](ClassCpi const& c) {
                return c.className == p.className && c.iset == q.iset && c.cpuType == p.cpuType;
            };
            if (std::any_of(classCpis.begin(), classCpis.end(), settles))
                continue;
            std::fprintf(stderr, msg::kTwoClassCpis, p.className.c_str(), p.cpuType.c_str(),
                         Utils::InstructSetName(q.iset));
            found = true;
        }
    }
    flushReport();
    return found;
}

}  // namespace CPIPerClass
