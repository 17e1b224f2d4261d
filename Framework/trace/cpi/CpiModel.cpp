/*
 * Keeps, for a default profile and for named CPU types, trees of encoding patterns that give an
 * instruction word its CPI. build applies the default CPIs, then the entries for single classes,
 * then the group entries expanded to class names; after that it sorts the trees, checks them and,
 * on success, adds the CPU maps. Insertion nests a pattern below a more general one, so lookup can
 * walk from a matching root through matching children and take the CPI where the walk ends. Errors
 * go to stderr and reach the caller as false.
 */
#include "Framework/trace/cpi/CpiModel.h"

#include "Framework/trace/cpi/Messages.h"
#include "Framework/trace/cpi/RepresentativeWord.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <utility>

namespace CPIPerClass {

namespace {

namespace msg = zg::msg::cpi;

// setsOf indexes this array with the set's own value, so the order here must follow the values of
// EnumInstructSet.
constexpr EnumInstructSet kAllSets[] = {Utils::A32, Utils::A64, Utils::Thumb, Utils::T2EE};

// Deepest nesting of groups inside groups that an expansion follows.
constexpr int kMaxGroupDepth = 64;

/// The instruction sets an entry for iset reaches: all four for
/// AnyInstructSet, else iset alone. A value that is not a set reaches none,
/// so that a broken record can never index outside a profile's tables.
struct SetRange
{
    EnumInstructSet const* first;
    EnumInstructSet const* last;
    EnumInstructSet const* begin() const { return first; }
    EnumInstructSet const* end() const { return last; }
};

SetRange setsOf(EnumInstructSet iset)
{
    if (iset == Utils::AnyInstructSet)
        return {std::begin(kAllSets), std::end(kAllSets)};
    // A one-element range: the value 2 gives the range from &kAllSets[2] up to &kAllSets[3], which
    // holds Thumb alone.
    if (iset < Utils::MaxInstructSet)
        return {&kAllSets[iset], &kAllSets[iset] + 1};
    return {nullptr, nullptr};
}

void report(char const* format, ...) __attribute__((format(printf, 1, 2)));

void report(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

void reportChain(char const* prefix, std::vector<std::string> const& chain, std::string const* last)
{
    std::string line = prefix;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (i != 0)
            line += msg::kContains;
        line += chain[i];
    }
    if (last) {
        line += msg::kContains;
        line += *last;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// Name, CPI and instruction size play no part here: two classes with the same mask, value and
// prohibitions count as one node.
bool identical(uint32_t mask, uint32_t value, std::vector<MaskValue> const& prohibited, ClassNode const& a)
{
    return a.mask == mask && a.value == value && ProhibitionsEqual(a.prohibited, prohibited);
}

// True when a is the strictly more general pattern: its fixed bits are also fixed in the other,
// with the same values. With a at mask 0x0F000000, value 0x0A000000, the pattern with mask
// 0x0FF00000, value 0x0A500000 lies below it, since 0x0A500000 & 0x0F000000 is 0x0A000000.
// Identical patterns are excluded, so a node never becomes its own child, and sizes must agree, so
// nesting does not mix 16-bit and 32-bit instructions.
bool subsumes(ClassNode const& a, uint32_t mask, uint32_t value, std::vector<MaskValue> const& prohibited, int size)
{
    return (a.mask & mask) == a.mask && (value & a.mask) == a.value &&
           ProhibitionsCompatible(a.prohibited, prohibited, mask, value) && !identical(mask, value, prohibited, a) &&
           a.instructionSize == size;
}

bool subsumes(ClassNode const& a, ClassNode const& n)
{
    return subsumes(a, n.mask, n.value, n.prohibited, n.instructionSize);
}

// Descends through the first sibling that subsumes the node, until a list has none. There the node
// either updates an identical sibling or joins the list, taking over the siblings it subsumes.
void insertInto(std::vector<ClassNode>& list, ClassNode node)
{
    for (ClassNode& a : list) {
        if (subsumes(a, node)) {
            insertInto(a.children, std::move(node));
            return;
        }
        // Only the CPI is replaced; the existing node keeps its name and its children. This is how
        // a later entry for the same class overrides an earlier one.
        if (identical(node.mask, node.value, node.prohibited, a)) {
            a.cpi = node.cpi;
            return;
        }
    }
    // The list is rebuilt with an empty first slot reserved for the new node. The node can be
    // moved there only after the loop, because until then it is still collecting children.
    std::vector<ClassNode> rest;
    rest.reserve(list.size() + 1);
    rest.emplace_back();
    for (ClassNode& a : list) {
        if (subsumes(node, a))
            insertInto(node.children, std::move(a));
        else
            rest.push_back(std::move(a));
    }
    rest.front() = std::move(node);
    list = std::move(rest);
}

bool siblingLess(ClassNode const& a, ClassNode const& b)
{
    if (a.mask != b.mask)
        return a.mask < b.mask;
    if (a.value != b.value)
        return a.value < b.value;
    return ProhibitionsLess(a.prohibited, b.prohibited);
}

// The tree walks take the first matching sibling, so this order decides between siblings that
// overlap: the smaller mask comes first, then the smaller value.
void sortList(std::vector<ClassNode>& list)
{
    std::sort(list.begin(), list.end(), siblingLess);
    for (ClassNode& n : list)
        sortList(n.children);
}

// Compares the descendants with the root, not with their direct parent. Below a mismatched node
// the check does not go on, but its siblings are still examined, so one run can report several
// mismatches.
bool checkBelow(ClassNode const& root, ClassNode const& node)
{
    bool ok = true;
    for (ClassNode const& child : node.children) {
        if (child.instructionSize != root.instructionSize) {
            report(msg::kNodeSizeMismatch, child.name.c_str(), child.instructionSize, root.name.c_str(),
                   root.instructionSize);
            ok = false;
        } else if (!checkBelow(root, child)) {
            ok = false;
        }
    }
    return ok;
}

/// Number of deepest classes under (and including) the node that the word
/// matches; their names are appended to names in tree order.
unsigned countDeepest(ClassNode const& node, uint32_t word, std::vector<std::string const*>& names)
{
    if (!node.matches(word))
        return 0;
    unsigned count = 0;
    for (ClassNode const& child : node.children)
        count += countDeepest(child, word, names);
    // A node counts itself only when no child matched. A matching node with two matching children
    // gives 2, one with no matching child gives 1.
    if (count != 0)
        return count;
    names.push_back(&node.name);
    return 1;
}

/// Expands groups into class names; one per build entry, profile and set.
class GroupExpansion
{
public:
    GroupExpansion(Definitions const& definitions, EnumInstructSet iset, std::string const& cpuType)
        : definitions_(definitions), iset_(iset), cpuType_(cpuType)
    {
    }

    bool expand(std::string const& group, std::vector<std::string>& classNames)
    {
        InstructionGroup found;
        if (!definitions_.FindGroup(group, iset_, cpuType_, found)) {
            report(msg::kNoGroupDefinition, group.c_str());
            return false;
        }
        // Resetting the chain here also clears names left behind by an expansion that failed part
        // way.
        chain_.assign(1, group);
        return expandMembers(found.members, 0, classNames);
    }

private:
    bool expandMembers(std::vector<std::string> const& members, int depth, std::vector<std::string>& out)
    {
        // The depth is one less than the number of names in the chain, so 65 nested groups are
        // accepted and the 66th is refused. This bounds the recursion for long nesting that
        // repeats no name.
        if (depth > kMaxGroupDepth) {
            reportChain(msg::kEndlessGroupIndirection, chain_, nullptr);
            return false;
        }
        for (std::string const& member : members) {
            InstructionGroup group;
            // A member that is not a group is taken to be a class name; whether such a class
            // exists is checked later, in addGroupCpi.
            if (!definitions_.FindGroup(member, iset_, cpuType_, group)) {
                out.push_back(member);
                continue;
            }
            // Only groups still being expanded are in the chain. If A contains B and C, and both
            // contain D, that is no cycle: D is popped after B and expanded again under C, so its
            // class names appear twice in the output.
            if (std::find(chain_.begin(), chain_.end(), member) != chain_.end()) {
                reportChain(msg::kCircularDependency, chain_, &member);
                return false;
            }
            chain_.push_back(member);
            if (!expandMembers(group.members, depth + 1, out))
                return false;
            chain_.pop_back();
        }
        return true;
    }

    Definitions const& definitions_;
    EnumInstructSet const iset_;
    std::string const& cpuType_;
    std::vector<std::string> chain_;
};

ClassNode makeNode(InstructionClass const& c, ClassCpi const& entry)
{
    ClassNode node;
    node.mask = c.mask;
    node.value = c.value;
    node.prohibited = c.prohibited;
    node.cpi = entry.cpi;
    node.name = c.name;
    node.instructionSize = c.instructionSize;
    return node;
}

}  // namespace

bool ClassNode::matches(uint32_t word) const
{
    if ((word & mask) != value)
        return false;
    for (MaskValue const& p : prohibited)
        if (p.matches(word))
            return false;
    return true;
}

void InstructionSetTable::insert(ClassNode node)
{
    insertInto(roots, std::move(node));
}

// Follows the same path as insertInto, going down through the first sibling that subsumes the
// class. Both must choose alike, or a class already in the table could be missed and inserted
// again.
bool InstructionSetTable::containsClass(InstructionClass const& c) const
{
    std::vector<ClassNode> const* level = &roots;
    for (;;) {
        std::vector<ClassNode> const* next = nullptr;
        for (ClassNode const& a : *level) {
            if (identical(c.mask, c.value, c.prohibited, a))
                return true;
            if (subsumes(a, c.mask, c.value, c.prohibited, c.instructionSize)) {
                next = &a.children;
                break;
            }
        }
        if (!next)
            return false;
        level = next;
    }
}

double InstructionSetTable::lookup(uint32_t word, EnumInstructSet set) const
{
    int const size = Utils::GetInstructionSize(word, set);
    for (ClassNode const& root : roots) {
        // Only the roots need the size test, since insertion nests equal sizes only and checkSizes
        // verifies it.
        if (root.instructionSize != size || !root.matches(word))
            continue;
        ClassNode const* current = &root;
        for (;;) {
            ClassNode const* next = nullptr;
            for (ClassNode const& child : current->children) {
                if (child.matches(word)) {
                    next = &child;
                    break;
                }
            }
            // The walk never backs up: once a child matches, its siblings are not tried, and the
            // CPI comes from the last node that matched.
            if (!next)
                return current->cpi;
            current = next;
        }
    }
    return defaultCpi;
}

bool CoreProfile::checkWord(uint32_t word, EnumInstructSet iset) const
{
    bool ok = true;
    std::vector<std::string const*> names;
    for (EnumInstructSet const set : setsOf(iset)) {
        int const size = Utils::GetInstructionSize(word, set);
        names.clear();
        unsigned total = 0;
        for (ClassNode const& root : tables[set].roots)
            if (root.instructionSize == size)
                total += countDeepest(root, word, names);
        // No match at all is acceptable, because lookup then gives the set's default CPI.
        if (total <= 1)
            continue;
        ok = false;
        std::string line;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i != 0)
                line += msg::kNameSeparator;
            line += '"';
            line += *names[i];
            line += '"';
        }
        report(msg::kMultipleClasses, static_cast<unsigned>(word), Utils::InstructSetName(set));
        // The class names are passed as an argument, not as the format, so a percent sign in a
        // name is printed as it is.
        report("%s%s", line.c_str(), msg::kMultipleClassesEnd);
    }
    return ok;
}

CpiModel::CpiModel()
{
    defaultProfile_.cpuType = kDefaultProfileName;
}

CoreProfile const& CpiModel::findProfile(std::string const& name) const
{
    for (auto const& p : profiles_)
        if (p->cpuType == name)
            return *p;
    return defaultProfile_;
}

CoreProfile& CpiModel::findOrCreateProfile(std::string const& name)
{
    for (auto const& p : profiles_)
        if (p->cpuType == name)
            return *p;
    // The copy takes over the default CPIs and trees merged so far. Entries for "*" that come
    // later reach it through targetProfiles, so named profiles follow such entries whether they
    // are made before or after them.
    profiles_.push_back(std::make_unique<CoreProfile>(defaultProfile_));
    profiles_.back()->cpuType = name;
    return *profiles_.back();
}

// The result points into cpuMaps_, which a later successful build may reallocate, so it should not
// be kept across one.
CpuMap const* CpiModel::mapInstance(std::string const& instanceName) const
{
    for (CpuMap const& m : cpuMaps_)
        if (matchInstancePattern(m.instanceName, instanceName))
            return &m;
    return nullptr;
}

void CpiModel::setDefaultCpi(CoreProfile& profile, EnumInstructSet iset, double cpi)
{
    for (EnumInstructSet const set : setsOf(iset))
        profile.tables[set].defaultCpi = cpi;
}

std::vector<CoreProfile*> CpiModel::targetProfiles(std::string const& cpuType)
{
    std::vector<CoreProfile*> targets;
    // The pointers stay valid while entries are added, because named profiles are allocated
    // separately and the default profile is a member.
    if (cpuType == msg::kAnyCpuType) {
        targets.push_back(&defaultProfile_);
        for (auto const& p : profiles_)
            targets.push_back(p.get());
    } else {
        targets.push_back(&findOrCreateProfile(cpuType));
    }
    return targets;
}

bool CpiModel::addClassCpi(Definitions const& definitions, ClassCpi const& entry)
{
    for (CoreProfile* profile : targetProfiles(entry.cpuType)) {
        // An entry for AnyInstructSet needs a definition to be found for all four sets; the first
        // set without one ends the merge, and nodes inserted before it stay.
        for (EnumInstructSet const set : setsOf(entry.iset)) {
            InstructionClass c;
            if (!definitions.FindClass(entry.className, set, profile->cpuType, c)) {
                report(msg::kNoClassOrGroupDefinition, entry.className.c_str(), Utils::InstructSetName(set),
                       profile->cpuType.c_str());
                return false;
            }
            profile->tables[set].insert(makeNode(c, entry));
        }
    }
    return true;
}

bool CpiModel::addGroupCpi(Definitions const& definitions, ClassCpi const& entry)
{
    std::vector<std::string> classNames;
    for (CoreProfile* profile : targetProfiles(entry.cpuType)) {
        for (EnumInstructSet const set : setsOf(entry.iset)) {
            classNames.clear();
            GroupExpansion expansion(definitions, set, profile->cpuType);
            if (!expansion.expand(entry.className, classNames)) {
                report(msg::kGroupNotExpanded, entry.className.c_str(), Utils::InstructSetName(set),
                       profile->cpuType.c_str());
                return false;
            }
            InstructionSetTable& table = profile->tables[set];
            for (std::string const& name : classNames) {
                InstructionClass c;
                if (!definitions.FindClass(name, set, profile->cpuType, c)) {
                    report(msg::kNoGroupMemberDefinition, name.c_str(), Utils::InstructSetName(set),
                           profile->cpuType.c_str());
                    return false;
                }
                // A class already in the table keeps its CPI. If a class entry gave 2.0 and a
                // group containing that class gives 1.0, the class stays at 2.0; between two
                // groups sharing a class, the one merged first wins. The test also drops names
                // that the expansion listed twice.
                if (!table.containsClass(c))
                    table.insert(makeNode(c, entry));
            }
        }
    }
    return true;
}

void CpiModel::sortTrees()
{
    for (InstructionSetTable& t : defaultProfile_.tables)
        sortList(t.roots);
    for (auto const& p : profiles_)
        for (InstructionSetTable& t : p->tables)
            sortList(t.roots);
}

bool CpiModel::checkSizes() const
{
    bool ok = true;
    // The loops do not stop at the first failure, so mismatches in all profiles are reported in
    // one run.
    auto checkProfile = [&ok](CoreProfile const& profile) {
        for (InstructionSetTable const& t : profile.tables)
            for (ClassNode const& root : t.roots)
                if (!checkBelow(root, root))
                    ok = false;
    };
    checkProfile(defaultProfile_);
    for (auto const& p : profiles_)
        checkProfile(*p);
    return ok;
}

bool CpiModel::checkAmbiguity(Definitions const& definitions) const
{
    // Each class's word is searched once; a class without one fails, and is
    // reported, in every profile.
    std::vector<RepresentativeWord> words;
    words.reserve(definitions.classes.size());
    for (InstructionClass const& c : definitions.classes)
        words.push_back(searchRepresentativeWord(c));
    bool ok = true;
    auto checkProfile = [&](CoreProfile const& profile) {
        // words[i] belongs to definitions.classes[i], whose instruction set selects the tables to
        // search. Only classes of the definitions passed in are tried, but against the whole
        // model, including what earlier builds merged.
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i].outcome != RepresentativeWord::Found) {
                reportNoRepresentativeWord(words[i]);
                ok = false;
            } else if (!profile.checkWord(words[i].word, definitions.classes[i].iset)) {
                ok = false;
            }
        }
    };
    checkProfile(defaultProfile_);
    for (auto const& p : profiles_)
        checkProfile(*p);
    return ok;
}

bool CpiModel::build(Definitions const& definitions)
{
    for (DefaultCpi const& d : definitions.defaults)
        for (CoreProfile* profile : targetProfiles(d.cpuType))
            setDefaultCpi(*profile, d.iset, d.cpi);

    // Group entries wait until the class entries are in, since addGroupCpi leaves existing classes
    // alone. Merged in file order, a group could set the CPI of a class before its own entry was
    // seen. The pointers refer to definitions, which outlives this call.
    std::vector<ClassCpi const*> groupEntries;
    for (ClassCpi const& entry : definitions.classCpis) {
        InstructionGroup group;
        if (definitions.FindGroup(entry.className, entry.iset, entry.cpuType, group))
            groupEntries.push_back(&entry);
        else if (!addClassCpi(definitions, entry))
            return false;
    }
    for (ClassCpi const* entry : groupEntries)
        if (!addGroupCpi(definitions, *entry))
            return false;

    // Sorting comes after the last insertion, so that the trees are checked in the order lookup
    // will use.
    sortTrees();
    if (!checkSizes() || !checkAmbiguity(definitions))
        return false;
    // Maps are appended, and mapInstance takes the first match, so maps from earlier builds take
    // precedence over new ones.
    cpuMaps_.insert(cpuMaps_.end(), definitions.cpuMaps.begin(), definitions.cpuMaps.end());
    return true;
}

bool matchInstancePattern(std::string const& pattern, std::string const& name)
{
    std::string::size_type star = pattern.find('*');
    if (star == std::string::npos)
        return pattern == name;
    if (name.size() < star || name.compare(0, star, pattern, 0, star) != 0)
        return false;
    // Everything before position is already matched. Each round looks for the text between two
    // stars from there on, and position never exceeds the name's length, so the subtraction below
    // cannot wrap.
    std::string::size_type position = star;
    for (;;) {
        std::string::size_type const begin = star + 1;
        std::string::size_type const next = pattern.find('*', begin);
        std::string::size_type const length = (next == std::string::npos ? pattern.size() : next) - begin;
        if (name.size() - position < length)
            return false;
        std::string::size_type const found = name.find(pattern.data() + begin, position, length);
        if (found == std::string::npos)
            return false;
        position = found + length;
        // After the last star the text must end the name, unless the pattern ends with the star.
        // For "a*b", the name "a_b" matches: b is found at 2 and position becomes 3, the length.
        // In "ab_b" b is found at 1, position becomes 2 of 4, and the result is false.
        if (next == std::string::npos)
            return length == 0 || position == name.size();
        star = next;
    }
}

}  // namespace CPIPerClass
