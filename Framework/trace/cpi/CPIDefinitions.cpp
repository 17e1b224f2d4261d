#include "Framework/trace/cpi/CPIDefinitions.h"

#include <algorithm>

namespace CPIPerClass {

namespace {

bool isetsOverlap(EnumInstructSet a, EnumInstructSet b)
{
    return a == b || a == Utils::AnyInstructSet || b == Utils::AnyInstructSet;
}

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

bool ProhibitionsCompatible(std::vector<MaskValue> const& p, std::vector<MaskValue> const& q, uint32_t mask,
                            uint32_t value)
{
    for (MaskValue const& pp : p) {
        auto mirrors = [&pp](MaskValue const& qq) {
            return ((qq.mask & pp.mask) == pp.mask && (qq.value & pp.mask) == pp.value) ||
                   ((qq.mask & pp.mask) == qq.mask && (pp.value & qq.mask) == qq.value);
        };
        bool const cannotMeet = (pp.value & pp.mask & mask) != (value & pp.mask & mask);
        if (!cannotMeet && std::none_of(q.begin(), q.end(), mirrors))
            return false;
    }
    return true;
}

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

}  // namespace CPIPerClass
