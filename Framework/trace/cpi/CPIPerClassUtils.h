#ifndef FRAMEWORK_TRACE_CPI_CPIPERCLASSUTILS_H
#define FRAMEWORK_TRACE_CPI_CPIPERCLASSUTILS_H

// Instruction-set operations shared by the CPI definition reader and the CPI
// runtime model. All functions are stateless and may be called from any
// thread; diagnostics go to the standard error stream.

#include "Framework/trace/cpi/MaskValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CPIPerClass {
namespace Utils {

/// Instruction sets. A32 to T2EE index the four tables of a core profile;
/// AnyInstructSet stands for all four; MaxInstructSet is what parsing gives
/// for an unknown name and is never stored. The underlying type is fixed so
/// that a broken value from a caller is still a value of the type.
enum EnumInstructSet : unsigned
{
    A32 = 0,
    A64 = 1,
    Thumb = 2,
    T2EE = 3,
    MaxInstructSet = 4,
    AnyInstructSet = 5
};

/// Text of an instruction set value (a static string). A value outside the
/// enumeration is reported and throws std::runtime_error.
char const* InstructSetName(unsigned value);

/// Value of an instruction set text ("A32", "A64", "Thumb", "T2EE", "T32" or
/// "*", case-sensitive). Any other text is reported and gives MaxInstructSet.
EnumInstructSet ParseInstructSet(std::string_view text);

/// Size in bytes (2 or 4) of the instruction word of the set. A 32-bit Thumb
/// or T2EE instruction has its first halfword in bits 31 to 16, a 16-bit one
/// sits in bits 15 to 0. Called per executed instruction: allocates nothing.
/// A value outside the enumeration is reported and throws std::runtime_error.
int GetInstructionSize(uint32_t word, EnumInstructSet value);

/// Size in bytes (2 or 4) of every word of the class pattern (mask, value)
/// that matches none of the prohibited patterns, for the set named by the
/// text. An unknown text is reported and gives 4.
int GetInstructionSize(uint32_t mask, uint32_t value, std::vector<MaskValue> const& prohibited,
                       std::string_view instructSet);

/// Directory part of a path: the text before its last "/" or "\". A path
/// without a separator gives the empty text; a path whose only separator
/// leads it gives that separator (the root directory).
std::string GetDirectory(std::string const& path);

/// The name joined to the directory with "/"; an empty directory gives the
/// name alone, and a directory already ending in a separator gets none added.
std::string AppendPath(std::string const& directory, std::string const& name);

}  // namespace Utils

/// True when either CPU type name is "*" or both are equal (case-sensitive).
bool CpuTypeMatches(std::string_view a, std::string_view b);

}  // namespace CPIPerClass

#endif
