#ifndef FRAMEWORK_TAVI_TAVIRESOURCEINFO_H
#define FRAMEWORK_TAVI_TAVIRESOURCEINFO_H

#include "Framework/tavi/TaviValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// One symbolic value of a resource, event field or option.
struct TaviEnumElementInfo
{
    TaviValue value;  ///< a number for numeric resources, a String for string ones
    std::string symbol;
    std::string description;

    bool operator==(TaviEnumElementInfo const& o) const
    {
        return value == o.value && symbol == o.symbol && description == o.description;
    }
};

/// Parameter part of a resource. Word lists are least significant word first.
struct TaviParameterInfo
{
    std::vector<uint64_t> defaultData;
    std::string defaultString;
    std::vector<uint64_t> min;
    std::vector<uint64_t> max;
    bool initOnly = false;  ///< settable only at instantiation
    bool topology = false;  ///< changes the structure of the model

    bool operator==(TaviParameterInfo const& o) const
    {
        return defaultData == o.defaultData && defaultString == o.defaultString && min == o.min && max == o.max &&
               initOnly == o.initOnly && topology == o.topology;
    }
};

/// Register part of a resource.
struct TaviRegisterInfo
{
    uint64_t canonicalRn = 0;
    bool hasCanonicalRn = false;
    uint64_t lsbOffset = ~0ull;  ///< bit position within the parent; all ones for none
    std::vector<uint64_t> writeMask;
    std::vector<uint64_t> resetData;
    std::string resetString;
    uint64_t addressOffset = 0;
    bool hasAddressOffset = false;
    /// "r", "w", "rw", empty for none; "?" when not stated.
    std::string breakpointSupport = "?";

    bool operator==(TaviRegisterInfo const& o) const
    {
        return canonicalRn == o.canonicalRn && hasCanonicalRn == o.hasCanonicalRn && lsbOffset == o.lsbOffset &&
               writeMask == o.writeMask && resetData == o.resetData && resetString == o.resetString &&
               addressOffset == o.addressOffset && hasAddressOffset == o.hasAddressOffset &&
               breakpointSupport == o.breakpointSupport;
    }
};

/// Description of one resource (register, parameter, instantiation
/// parameter): a plain value type. All-ones ids mean "not assigned".
struct TaviResourceInfo
{
    uint64_t rscId = ~0ull;
    std::string name;
    std::string cname;
    std::string description;
    std::string format;
    uint64_t bitWidth = 0;
    /// "string", "numeric", "numericSigned", "numericFp"; empty for unsigned numeric values.
    std::string type;
    std::vector<TaviEnumElementInfo> enums;
    /// Empty for read and write, "r" read only, "w" write only.
    std::string rwMode;
    uint64_t subRscId = ~0ull;
    TaviValueMap tags;
    uint64_t parentRscId = ~0ull;
    bool isParameter = false;
    /// Left out of the resource add-on's listings.
    bool hidden = false;
    TaviParameterInfo parameterInfo;
    bool isRegister = false;
    TaviRegisterInfo registerInfo;
    /// Carried with the record, never written to the protocol.
    std::string spare1;
    std::string spare2;
    std::string spare3;

    bool operator==(TaviResourceInfo const& o) const
    {
        return rscId == o.rscId && name == o.name && cname == o.cname && description == o.description &&
               format == o.format && bitWidth == o.bitWidth && type == o.type && enums == o.enums &&
               rwMode == o.rwMode && subRscId == o.subRscId && tags == o.tags && parentRscId == o.parentRscId &&
               isParameter == o.isParameter && hidden == o.hidden && parameterInfo == o.parameterInfo &&
               isRegister == o.isRegister && registerInfo == o.registerInfo && spare1 == o.spare1 &&
               spare2 == o.spare2 && spare3 == o.spare3;
    }
};

/// The values of a resource_read, in the order of the rscIds read: the words
/// of the numeric resources, least significant word first, and the texts of
/// the string resources; undefinedBits, when not empty, as long as data, a set
/// bit marking an undefined bit of the value.
struct TaviResourceReadResult
{
    std::vector<uint64_t> data;
    std::vector<std::string> strings;
    std::vector<uint64_t> undefinedBits;
    /// Pairs of rscId and the error code of the resource that failed, sign-extended.
    std::vector<uint64_t> error;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
