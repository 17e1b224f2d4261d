#ifndef FRAMEWORK_TAVI_TAVIEVENTSOURCEINFO_H
#define FRAMEWORK_TAVI_TAVIEVENTSOURCEINFO_H

#include "Framework/tavi/TaviResourceInfo.h"
#include "Framework/tavi/TaviValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

/// An option that eventStream_create and eventStream_setOptions accept.
struct TaviEventOptionInfo
{
    std::string type;
    std::string description;
    std::vector<TaviEnumElementInfo> enums;
    bool optional = false;
    TaviValue defval;  ///< Null for none
};

/// One field of every event of a source.
struct TaviEventFieldInfo
{
    std::string name;
    std::string type;   ///< "uint", "int", "bool", "float" or "string"
    uint64_t size = 0;  ///< bytes; 0 for a variable size
    std::string description;
    std::vector<TaviEnumElementInfo> enums;

    /// Appends a symbolic value whose value is NumberU64(value).
    void addEnumElement(uint64_t value, std::string const& symbol, std::string const& description);
};

/// Description of one event source of an instance.
struct TaviEventSourceInfo
{
    std::string name;
    std::string description;
    std::string format;
    std::vector<TaviEventFieldInfo> fields;
    bool counter = false;
    bool hasSideEffects = false;
    uint64_t evSrcId = 0;
    std::map<std::string, TaviEventOptionInfo> options;

    /// Appends a field without symbolic values. The reference is valid until
    /// the next field is added.
    TaviEventFieldInfo& addField(std::string const& name, std::string const& type, uint64_t size,
                                 std::string const& description);
    /// Sets the option `name` to {type, description, no elements, optional,
    /// Boolean(defaultValue)}, overwriting an option of that name.
    void addOption(std::string const& name, std::string const& type, bool defaultValue, bool optional,
                   std::string const& description);
};

}  // namespace q0lyn
}  // namespace tavi

#endif
