#ifndef FRAMEWORK_TRACE_CPI_REPRESENTATIVEWORD_H
#define FRAMEWORK_TRACE_CPI_REPRESENTATIVEWORD_H

// The search for a word of a class that none of its prohibited patterns
// matches, apart from its report, so that the model can search once per class
// and report once per profile.

#include "Framework/trace/cpi/CPIDefinitions.h"

#include <cstdint>

namespace CPIPerClass {

/// Search steps (a candidate bit set either way) allowed per group of
/// overlapping prohibited patterns. Trying every candidate of a group whose
/// patterns share K bits takes fewer than 2^(K+1) steps, so up to 16 shared
/// bits the search always finishes.
constexpr unsigned long kRepresentativeSearchSteps = 1ul << 20;

struct RepresentativeWord
{
    enum Outcome
    {
        Found,
        /// Every candidate matches a prohibited pattern.
        NoWord,
        /// The step bound ran out before a candidate was found or all were
        /// ruled out.
        GaveUp
    };
    Outcome outcome = Found;
    uint32_t word = 0;
};

/// Prints nothing.
RepresentativeWord searchRepresentativeWord(InstructionClass const& c);

/// Prints why a search found no word (NoWord or GaveUp).
void reportNoRepresentativeWord(RepresentativeWord const& result);

}  // namespace CPIPerClass

#endif
