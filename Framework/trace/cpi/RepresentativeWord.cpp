#include "Framework/trace/cpi/RepresentativeWord.h"

#include "Framework/trace/cpi/CpiModel.h"
#include "Framework/trace/cpi/Messages.h"

#include <cstdio>
#include <vector>

namespace CPIPerClass {

namespace {

namespace msg = zg::msg::cpi;

/// Prohibited patterns that share mask bits, directly or through others.
using PatternGroup = std::vector<MaskValue>;

std::vector<PatternGroup> groupOverlapping(std::vector<MaskValue> const& prohibited)
{
    std::vector<PatternGroup> groups;
    std::vector<std::size_t> touching;
    for (MaskValue const& p : prohibited) {
        touching.clear();
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (MaskValue const& q : groups[g])
                if ((q.mask & p.mask) != 0) {
                    touching.push_back(g);
                    break;
                }
        if (touching.empty()) {
            groups.push_back({p});
            continue;
        }
        PatternGroup& target = groups[touching.front()];
        for (std::size_t i = 1; i < touching.size(); ++i)
            target.insert(target.end(), groups[touching[i]].begin(), groups[touching[i]].end());
        target.push_back(p);
        for (std::size_t i = touching.size(); i-- > 1;)
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(touching[i]));
    }
    return groups;
}

/// Depth-first search over the shared bits of one group, the highest bit
/// first and 0 before 1: that visits candidates in increasing order of the
/// number whose bits are deposited into the shared positions, so the first
/// candidate found is the first in that order. A pattern is tested at the
/// lowest shared bit it constrains, where it becomes fully decided; a hit
/// cuts off that subtree, which holds no usable candidate.
class GroupSearch
{
public:
    GroupSearch(PatternGroup const& group)
    {
        uint32_t once = 0;
        uint32_t twice = 0;
        for (MaskValue const& p : group) {
            twice |= once & p.mask;
            once |= p.mask;
        }
        uint32_t const unique = once & ~twice;
        shared_ = twice;
        for (MaskValue const& p : group)
            base_ |= p.mask & ~p.value & unique;

        for (MaskValue const& p : group) {
            bool const neverHit = (p.value & ~p.mask) != 0 || ((base_ ^ p.value) & p.mask & ~shared_) != 0;
            if (neverHit)
                continue;
            uint32_t const mask = p.mask & shared_;
            if (mask == 0) {
                alwaysHit_ = true;
                continue;
            }
            unsigned const lowest = static_cast<unsigned>(__builtin_ctz(mask));
            decidedAt_[lowest].push_back({mask, p.value & mask});
        }
        for (unsigned bit = 32; bit-- > 0;)
            if (shared_ & (1u << bit))
                bits_.push_back(bit);
    }

    RepresentativeWord::Outcome run(uint32_t& candidate)
    {
        if (alwaysHit_)
            return RepresentativeWord::NoWord;
        if (!descend(0, base_, candidate))
            return steps_ > kRepresentativeSearchSteps ? RepresentativeWord::GaveUp : RepresentativeWord::NoWord;
        return RepresentativeWord::Found;
    }

private:
    bool descend(std::size_t level, uint32_t partial, uint32_t& candidate)
    {
        if (level == bits_.size()) {
            candidate = partial;
            return true;
        }
        unsigned const bit = bits_[level];
        for (uint32_t const choice : {0u, 1u << bit}) {
            if (++steps_ > kRepresentativeSearchSteps)
                return false;
            uint32_t const next = partial | choice;
            bool hit = false;
            for (MaskValue const& p : decidedAt_[bit])
                hit = hit || (next & p.mask) == p.value;
            if (!hit && descend(level + 1, next, candidate))
                return true;
            if (steps_ > kRepresentativeSearchSteps)
                return false;
        }
        return false;
    }

    uint32_t shared_ = 0;
    uint32_t base_ = 0;
    bool alwaysHit_ = false;
    std::vector<MaskValue> decidedAt_[32];
    std::vector<unsigned> bits_;
    unsigned long steps_ = 0;
};

bool masksOverlap(std::vector<MaskValue> const& prohibited)
{
    uint32_t seen = 0;
    for (MaskValue const& p : prohibited) {
        if ((seen & p.mask) != 0)
            return true;
        seen |= p.mask;
    }
    return false;
}

}  // namespace

RepresentativeWord searchRepresentativeWord(InstructionClass const& c)
{
    RepresentativeWord result;
    result.word = c.value;
    if (!masksOverlap(c.prohibited)) {
        for (MaskValue const& p : c.prohibited)
            result.word |= p.mask & ~p.value;
        return result;
    }
    for (PatternGroup const& group : groupOverlapping(c.prohibited)) {
        uint32_t candidate = 0;
        result.outcome = GroupSearch(group).run(candidate);
        if (result.outcome != RepresentativeWord::Found)
            return result;
        result.word |= candidate;
    }
    return result;
}

void reportNoRepresentativeWord(RepresentativeWord const& result)
{
    if (result.outcome == RepresentativeWord::GaveUp)
        std::fprintf(stderr, msg::kRepresentativeSearchBound, kRepresentativeSearchSteps);
    else
        std::fputs(msg::kNoRepresentativeWord, stderr);
    std::fflush(stderr);
}

bool findRepresentativeWord(InstructionClass const& c, uint32_t& word)
{
    RepresentativeWord const result = searchRepresentativeWord(c);
    if (result.outcome != RepresentativeWord::Found) {
        reportNoRepresentativeWord(result);
        return false;
    }
    word = result.word;
    return true;
}

}  // namespace CPIPerClass
