#ifndef DEBUG_TAVI_TAVIEVENTSOURCEINFO_H
#define DEBUG_TAVI_TAVIEVENTSOURCEINFO_H

#include "debug/tavi/TaviResourceInfo.h"
#include "debug/tavi/TaviValue.h"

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
};

}  // namespace q0lyn
}  // namespace tavi

#endif
