/*
 * Translates instruction set names to values and back, and decides whether an instruction takes 2
 * or 4 bytes, either from one actual word or from a class pattern with its exclusions. Small
 * helpers split and join paths and compare CPU type names. Unknown text is reported and gets a
 * fallback result, while a value outside the enumeration throws.
 */
#include "Framework/trace/cpi/CPIPerClassUtils.h"

#include "Framework/trace/cpi/Messages.h"

#include <cstdio>
#include <stdexcept>

namespace CPIPerClass {
namespace Utils {

namespace {

namespace msg = zg::msg::cpi;

// The real instruction sets, in value order; parsing searches them in this
// order.
constexpr char const* kNames[] = {msg::kInstructSetA32, msg::kInstructSetA64, msg::kInstructSetThumb,
                                  msg::kInstructSetT2EE};
// Bounds both the lookup by value and the search by name, which rely on each name's position being
// its enumeration value.
constexpr unsigned kNameCount = sizeof(kNames) / sizeof(kNames[0]);

// The top five bits of a Thumb or T2EE word that open a 32-bit instruction:
// 11101, 11110 and 11111, in the order the class size rule tries them.
constexpr uint32_t kPrefixMask = 0xF8000000u;
constexpr uint32_t kPrefixes[] = {0xE8000000u, 0xF0000000u, 0xF8000000u};
constexpr uint32_t kUpperHalf = 0xFFFF0000u;

[[noreturn]] void brokenEnum()
{
    std::fputs(msg::kUnknownEnumInstructSet, stderr);
    throw std::runtime_error(msg::kBrokenEnumInstructSet);
}

// printf takes a precision as int, and a string_view need not end in a null character, so the
// length is passed along.
int printLength(std::string_view text)
{
    return static_cast<int>(text.size());
}

}  // namespace

char const* InstructSetName(unsigned value)
{
    if (value < kNameCount)
        return kNames[value];
    if (value == AnyInstructSet)
        return msg::kInstructSetAny;
    if (value == MaxInstructSet)
        return msg::kInstructSetMax;
    brokenEnum();
}

EnumInstructSet ParseInstructSet(std::string_view text)
{
    if (text == msg::kInstructSetAny)
        return AnyInstructSet;
    for (unsigned i = 0; i < kNameCount; ++i)
        if (text == kNames[i])
            return static_cast<EnumInstructSet>(i);
    // An alias on input only: InstructSetName gives the Thumb name back for it.
    if (text == msg::kInstructSetT32)
        return Thumb;
    std::fprintf(stderr, msg::kUnknownInstructSet, printLength(text), text.data());
    return MaxInstructSet;
}

int GetInstructionSize(uint32_t word, EnumInstructSet value)
{
    switch (value) {
    case A32:
    case A64:
    case AnyInstructSet:
        return 4;
    case Thumb:
    case T2EE: {
        // For example, 0xF000F800 gives 0xF0000000 and so 4 bytes, while a 16-bit 0x00004770 gives
        // 0 and so 2.
        uint32_t const top = word & kPrefixMask;
        return (top == kPrefixes[0] || top == kPrefixes[1] || top == kPrefixes[2]) ? 4 : 2;
    }
    case MaxInstructSet:
        std::fprintf(stderr, msg::kSizeOfUnknownInstructSet, printLength(msg::kInstructSetMax), msg::kInstructSetMax);
        return 4;
    }
    // Reached only by a value that is no enumerator, as every case above returns.
    brokenEnum();
}

int GetInstructionSize(uint32_t mask, uint32_t value, std::vector<MaskValue> const& prohibited,
                       std::string_view instructSet)
{
    EnumInstructSet const set = ParseInstructSet(instructSet);
    if (set == MaxInstructSet) {
        std::fprintf(stderr, msg::kSizeOfUnknownInstructSet, printLength(instructSet), instructSet.data());
        return 4;
    }
    if (set != Thumb && set != T2EE)
        return 4;

    // A prohibited pattern that tests the upper half also marks the class as 32-bit, even when the
    // class's own mask leaves that half free.
    bool upperFixed = (mask & kUpperHalf) != 0;
    for (MaskValue const& p : prohibited)
        upperFixed = upperFixed || (p.mask & kUpperHalf) != 0;
    if (!upperFixed)
        return 2;

    for (uint32_t const prefix : kPrefixes) {
        // Compares only the prefix bits the class fixes. With mask and value both 0xE0000000 all
        // three prefixes fit; if 0xE8000000 under mask 0xF8000000 is prohibited, the first is
        // excluded, the second survives and the size is 4.
        if ((value & kPrefixMask) != (prefix & mask & kPrefixMask))
            continue;
        bool excluded = false;
        for (MaskValue const& p : prohibited) {
            // A pattern that tests none of the top five bits says nothing about the prefix;
            // without the first condition, one with those value bits zero would exclude every
            // prefix.
            if ((p.mask & kPrefixMask) != 0 && (p.mask & kPrefixMask & prefix) == (p.value & kPrefixMask)) {
                excluded = true;
                break;
            }
        }
        if (!excluded)
            return 4;
    }
    std::fputs(msg::kMisidentified32Bit, stderr);
    return 2;
}

std::string GetDirectory(std::string const& path)
{
    std::string::size_type const pos = path.find_last_of("/\\");
    if (pos == std::string::npos)
        return std::string();
    // Keep the separator of the root directory, which would otherwise read
    // as "no directory" and send a file beside it to the working directory.
    return path.substr(0, pos == 0 ? 1 : pos);
}

std::string AppendPath(std::string const& directory, std::string const& name)
{
    // Joining with a separator here would turn a relative name into one under the root; it also
    // keeps back() from being called on empty text.
    if (directory.empty())
        return name;
    char const last = directory.back();
    if (last == '/' || last == '\\')
        return directory + name;
    return directory + '/' + name;
}

}  // namespace Utils

bool CpuTypeMatches(std::string_view a, std::string_view b)
{
    // Not transitive: "*" matches two different names that do not match each other.
    return a == zg::msg::cpi::kAnyCpuType || b == zg::msg::cpi::kAnyCpuType || a == b;
}

}  // namespace CPIPerClass
